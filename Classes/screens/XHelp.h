// The help pop-up over the main menu: a scroll unrolls over a dimmed screen and shows the tips.
#pragma once

#include "animation/ActionManager.h"
#include "engine/label.h"
#include "engine/layer.h"

class XHelp : public engine::LayerColor {
public:
    ENGINE_CREATE(XHelp)
    using engine::LayerColor::init;
    bool init() override;
    void onEnter() override;
    void onEnterTransitionFinished() override;
    void onExit() override;
    void update(float dt) override;
    std::string className() const override { return "XHelp"; }

    // Every touch stops here: the menu under the pop-up gets none.
    bool onTouchBegan(engine::Touch& touch) override;
    // Enter and Space close it, as its close button does; the other desktop keys stop here.
    bool keyConfirmClicked() override {
        tuichu();
        return true;
    }
    bool keyPauseClicked() override { return true; }
    bool keyStartClicked() override { return true; }
    // With a keyboard: the list of keys below the tips (tag on the scroll).
    static constexpr int kTagKeyList = 9;

    // Closes the pop-up.
    void tuichu();

    ActionManager* scroll() const { return scroll_; }
    engine::Label* helpLabel() const { return text_; }

private:
    void addKeyList();

    ActionManager* scroll_ = nullptr;
    engine::Label* text_ = nullptr;
};
