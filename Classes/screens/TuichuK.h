// The exit confirmation over the main menu: a scroll unrolls, then asks "是否确定退出?" with a
// confirm button (ends the application) and a cancel button (closes the pop-up).
#pragma once

#include "controls/KeyTaps.h"

#include "animation/ActionManager.h"
#include "engine/label.h"
#include "engine/layer.h"
#include "engine/scene.h"

class TuichuK : public engine::Layer {
public:
    static engine::Scene* scene();
    ENGINE_CREATE(TuichuK)
    bool init() override;
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    std::string className() const override { return "TuichuK"; }

    bool onTouchBegan(engine::Touch& touch) override;
    void onTouchEnded(engine::Touch& touch) override;
    // Enter and Space tap the confirm button; the other desktop keys stop here, as taps do.
    bool keyConfirmClicked() override {
        if (confirm_) KeyTaps::tapOn(confirm_);
        return true;
    }
    bool keyPauseClicked() override { return true; }
    bool keyStartClicked() override { return true; }

    ActionManager* scroll() const { return scroll_; }
    engine::Sprite* confirmButton() const { return confirm_; }
    engine::Sprite* cancelButton() const { return cancel_; }

private:
    static bool hits(const engine::Sprite* button, const engine::Point& p);

    ActionManager* scroll_ = nullptr;
    engine::Label* question_ = nullptr;
    engine::Sprite* confirm_ = nullptr;
    engine::Sprite* cancel_ = nullptr;
};
