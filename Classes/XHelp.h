// The help pop-up over the main menu: a scroll unrolls over a dimmed screen and shows the tips.
#pragma once

#include "ActionManager.h"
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

    // Closes the pop-up.
    void tuichu();

    ActionManager* scroll() const { return scroll_; }
    engine::Label* helpLabel() const { return text_; }

private:
    ActionManager* scroll_ = nullptr;
    engine::Label* text_ = nullptr;
};
