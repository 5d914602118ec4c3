// The failure screen, added by the level over itself after a death or a time-out: the scroll
// unrolls, the text says why the mission failed, "yes" hands back to the level's revive (when a
// revive is in stock) and "no" abandons the level for the level select. It swallows every touch
// so nothing beneath it reacts while it is shown.
#pragma once

#include <functional>
#include <string>

#include "animation/ActionManager.h"
#include "engine/label.h"
#include "engine/layer.h"
#include "engine/ref.h"
#include "engine/sprite.h"

class FaildLayer : public engine::LayerColor {
public:
    static constexpr int kTouchPriority = -128;  // ahead of the level and its controls
    static constexpr int kScrollAction = 4;
    static constexpr float kLeaveFade = 0.8f;
    static constexpr int kTextSize = 28;

    ENGINE_CREATE(FaildLayer)
    using engine::LayerColor::init;
    bool init() override;
    void onEnterTransitionFinished() override;
    void onExit() override;
    void update(float dt) override;
    std::string className() const override { return "FaildLayer"; }

    void registerTouchReceivers() override;
    bool onTouchBegan(engine::Touch& touch) override;
    void onTouchEnded(engine::Touch& touch) override;

    // The revive hand-off: `target->*operation(sender)`, called after the layer has removed itself.
    // The target is not retained (the level owns this layer and outlives it).
    template <class T>
    void setCallbackFunc(T* target, void (T::*operation)(engine::Node*)) {
        target_ = target;
        operation_ = nullptr;
        if (target && operation) operation_ = [target, operation](engine::Node* sender) { (target->*operation)(sender); };
    }
    // Runs the hand-off when both target and operation are set; otherwise does nothing.
    void buttonCallback(engine::Node* sender);
    void goChooseScene();

    // The three-line question for a time-out or a death.
    static const std::string& failText(bool timeOut);

    engine::RefPtr<ActionManager> scroll;
    engine::RefPtr<engine::Sprite> yesBtn;  // absent until the scroll has unrolled
    engine::RefPtr<engine::Sprite> noBtn;
    engine::Label* text = nullptr;  // owned by the tree

private:
    const void* target_ = nullptr;
    std::function<void(engine::Node*)> operation_;
    bool leaving_ = false;
};
