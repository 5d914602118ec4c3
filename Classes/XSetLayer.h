// The settings pop-up over the main menu: control mode (tap-to-move or joystick) and sound (on or
// off), each a pair of exclusive option animations. Sound is stored and applied at once; the
// control mode is written with the whole record when the pop-up leaves.
#pragma once

#include "ActionManager.h"
#include "engine/layer.h"

class XSetLayer : public engine::LayerColor {
public:
    ENGINE_CREATE(XSetLayer)
    using engine::LayerColor::init;
    bool init() override;
    void onEnter() override;
    void onEnterTransitionFinished() override;
    void onExit() override;
    void update(float dt) override;
    std::string className() const override { return "XSetLayer"; }

    bool onTouchBegan(engine::Touch& touch) override;

    // Closes the pop-up.
    void tuichu();

    ActionManager* scroll() const { return scroll_; }
    ActionManager* tapOption() const { return dianji_; }
    ActionManager* joystickOption() const { return yaogan_; }
    ActionManager* soundOnOption() const { return kaiyin_; }
    ActionManager* soundOffOption() const { return guanyin_; }

private:
    // An option figure at a point; the chosen one loops its chosen look at 0.1 s.
    ActionManager* addOption(const char* name, float x, float y, bool chosen);
    static bool hits(const ActionManager* option, const engine::Point& p);
    void soundOn();
    void soundOff();

    ActionManager* scroll_ = nullptr;
    ActionManager* dianji_ = nullptr;   // tap-to-move
    ActionManager* yaogan_ = nullptr;   // joystick
    ActionManager* kaiyin_ = nullptr;   // sound on
    ActionManager* guanyin_ = nullptr;  // sound off
};
