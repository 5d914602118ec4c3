// The about pop-up over the main menu: a scroll unrolls and shows the product information.
#pragma once

#include "animation/ActionManager.h"
#include "engine/label.h"
#include "engine/layer.h"
#include "engine/scene.h"

class About : public engine::Layer {
public:
    static engine::Scene* scene();
    ENGINE_CREATE(About)
    bool init() override;
    void onEnter() override;
    void onEnterTransitionFinished() override;
    void onExit() override;
    void update(float dt) override;
    std::string className() const override { return "About"; }

    // Every touch stops here: the menu under the pop-up gets none.
    bool onTouchBegan(engine::Touch& touch) override;

    // Closes the pop-up.
    void tuichu();

    ActionManager* scroll() const { return scroll_; }
    engine::Label* infoLabel() const { return info_; }

private:
    ActionManager* scroll_ = nullptr;
    engine::Label* info_ = nullptr;
};
