// The pause layer over a stopped level: the screen dims, "zanting.ani" plays once, then four buttons
// appear in a row at y 227: continue (280), music on/off (361), control mode (441), quit (519).
//
// Touches: from its enter-transition-finished on, a targeted receiver at priority -1 that claims
// and swallows every touch, so nothing of the level reacts while it is up; touches before the
// buttons exist are claimed and ignored. Buttons act on release.
//
// The level is stopped and restarted through the control delegate (paseGame before the layer
// opens, resumeGame on continue). A control mode changed here takes effect in resumeGame.
#pragma once

#include <string>

#include "animation/ActionManager.h"
#include "controls/XControlLayerDelegate.h"
#include "engine/layer.h"
#include "engine/ref.h"
#include "engine/sprite.h"
#include "engine/touch.h"

class PauseLayer : public engine::LayerColor {
public:
    static constexpr int kTouchPriority = -1;
    static constexpr float kAnimationInterval = 0.04f;
    static constexpr float kQuitFade = 1.0f;
    static constexpr float kPressedScale = 1.2f;
    static constexpr float kMusicVolume = 0.7f;
    static constexpr float kEffectsVolume = 1.0f;
    static constexpr const char* kMusicKey = "musicOnFlag";

    ENGINE_CREATE(PauseLayer)
    using engine::LayerColor::init;
    bool init() override;
    std::string className() const override { return "PauseLayer"; }

    void setDelegate(XControlLayerDelegate* delegate) { delegate_ = delegate; }
    XControlLayerDelegate* getDelegate() const { return delegate_; }

    void onEnter() override;
    void onEnterTransitionFinished() override;
    void onExit() override;
    // Waits for the animation to end, then adds the buttons once.
    void update(float dt) override;
    bool onTouchBegan(engine::Touch& touch) override;
    void onTouchEnded(engine::Touch& touch) override;
    // P, Enter and Space tap the continue button; every desktop key stops here, as every tap does.
    bool keyPauseClicked() override { return tapContinue(); }
    bool keyConfirmClicked() override { return tapContinue(); }
    bool keyStartClicked() override { return true; }

    bool hasButtons() const { return tuichuBtn && jixuBtn && yinyueBtn && caozuoBtn; }

    ActionManager* zantingAni = nullptr;  // children, held while on screen
    engine::Sprite* tuichuBtn = nullptr;
    engine::Sprite* jixuBtn = nullptr;
    engine::Sprite* yinyueBtn = nullptr;
    engine::Sprite* caozuoBtn = nullptr;

private:
    void addButtons();
    bool tapContinue();
    void quit();
    void resume();
    void toggleMusic();
    void toggleControlMode();
    void hold();

    XControlLayerDelegate* delegate_ = nullptr;  // not owned
    engine::RefVector<engine::Node> held_;
    bool leaving_ = false;  // one scene change, however many releases land on quit
};
