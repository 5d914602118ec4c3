// The intro comic shown on the very first start: three actions of "CG.ani" over the 21 pages,
// a skip button that appears after 1.5 s, then the loading scene of the first tutorial stage.
#pragma once

#include "animation/ActionManager.h"
#include "engine/layer.h"
#include "engine/scene.h"

class CGLayer : public engine::LayerColor {
public:
    static constexpr float kSkipDelay = 1.5f;

    static engine::Scene* createCGScene();
    ENGINE_CREATE(CGLayer)
    using engine::LayerColor::init;
    bool init() override;
    void onEnter() override;
    void onEnterTransitionFinished() override;
    void onExit() override;
    void update(float dt) override;
    std::string className() const override { return "CGLayer"; }

    bool onTouchBegan(engine::Touch& touch) override;
    void onTouchEnded(engine::Touch& touch) override;

    // Shows the skip button and enables skipping (scheduled once, 1.5 s after entry).
    void addbtn(float dt = 0);
    // Leaves the comic for the loading scene.
    void btnCallback();

    ActionManager* comic() const { return comic_; }
    engine::Sprite* skipButton() const { return skipButton_; }
    bool canSkip() const { return canSkip_; }

private:
    ActionManager* comic_ = nullptr;
    engine::Sprite* skipButton_ = nullptr;
    bool canSkip_ = false;
    // The end of the comic and a skip in the same frame leave once.
    bool leaving_ = false;
};
