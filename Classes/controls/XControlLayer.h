// The level's on-screen buttons: five skills, the revive pack, the shop (outside the tutorial) and
// pause. Touches on them become calls of XControlLayerDelegate; the pause button also opens the
// pause layer through pauseGame().
//
// Touches: a multi-touch receiver at priority 1 (registered while the layer runs with its touch
// flag on), so it never swallows and the joystick under it still sees every touch. The skill and
// pause hit areas are the buttons' boxes taken once at creation; the level dims a button (opacity
// below 250) to make it ignore touches.
//
// The dialogue layer builds a throw-away instance only to read where the buttons stand for the
// current control mode; it never enters the scene.
#pragma once

#include <string>
#include <vector>

#include "controls/XControlLayerDelegate.h"
#include "engine/geometry.h"
#include "engine/layer.h"
#include "engine/ref.h"
#include "engine/sprite.h"
#include "engine/touch.h"

class XControlLayer : public engine::Layer {
public:
    static constexpr int kTouchPriority = 1;
    static constexpr int kZShop = 50;
    // Below this opacity a button counts as cooling down or used up.
    static constexpr int kUsableOpacity = 250;
    static constexpr float kRenshuPressedScale = 1.2f;
    // With a keyboard: the key of each skill in a small badge at its button's top-right corner.
    static constexpr int kTagKeyBadge = 7;  // on a dark square, a child of the skill button
    static constexpr int kKeyBadgeSize = 16;

    ENGINE_CREATE(XControlLayer)
    ~XControlLayer() override;
    bool init() override;
    std::string className() const override { return "XControlLayer"; }

    void setControlDelegate(XControlLayerDelegate* delegate) { controlDelegate = delegate; }
    XControlLayerDelegate* getControlDelegate() const { return controlDelegate; }

    // Logs "游戏暂停", pauses the level through the delegate and puts the pause layer up.
    void pauseGame();

    void onEnter() override;
    void onExit() override;
    void registerTouchReceivers() override;
    // Desktop keys 1-5 (afterimage, stealth, shield, dart, thunder strike): each press becomes a
    // tap on that button's centre, so masks, dialogues and dimmed buttons treat it as a finger.
    void followSkillKeys(float dt);
    void onTouchesBegan(const std::vector<engine::Touch*>& touches) override;
    // The pause key (P) taps the pause button while the buttons take taps.
    bool keyPauseClicked() override;
    void onTouchesEnded(const std::vector<engine::Touch*>& touches) override;

    engine::Size size;  // window size at creation
    engine::Sprite* canyingBtn = nullptr;
    engine::Sprite* yinshenBtn = nullptr;
    engine::Sprite* hudunBtn = nullptr;
    engine::Sprite* feibiaoBtn = nullptr;
    engine::Sprite* bishaBtn = nullptr;
    engine::Sprite* renshuBtn = nullptr;
    engine::Sprite* shopBtn = nullptr;  // null in the tutorial
    engine::Sprite* pauseBtn = nullptr;
    // Taken when the buttons are placed; later moves or scales of the buttons do not change them.
    engine::Rect canyingRect, yinshenRect, hudunRect, feibiaoRect, bishaRect, pauseRect;
    XControlLayerDelegate* controlDelegate = nullptr;  // not owned

private:
    // The buttons are kept in members, so the layer holds a reference to each while it is built or
    // on screen; leaving the scene (or dying without ever entering) lets them go.
    void holdButtons();
    void addKeyBadges();
    void releaseButtons();
    // True when the event must stop here (a dimmed button was hit).
    using Operation = void (XControlLayerDelegate::*)();
    bool pressSkill(engine::Sprite* button, const char* pressedImage, Operation operation, const char* name);
    XControlLayerDelegate* delegateFor(const char* operation) const;

    engine::RefVector<engine::Sprite> heldButtons_;
};
