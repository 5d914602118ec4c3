// The daily-login reward: a dimmed layer with the five-day strip and a collect button that pays the
// day's inner force once, stamps the day and closes itself. Shown over the level select and, in the
// tutorial, over the level.
#pragma once

#include "animation/ActionManager.h"
#include "engine/label.h"
#include "engine/layer.h"
#include "engine/sprite.h"

class AwardsLayer : public engine::LayerColor {
public:
    // Ahead of the screen beneath (the level select takes touches at 0, the level's controls lower).
    static constexpr int kTouchPriority = -2;
    static constexpr float kCloseDelay = 0.8f;

    ENGINE_CREATE(AwardsLayer)
    using engine::LayerColor::init;
    bool init() override;
    void registerTouchReceivers() override;
    std::string className() const override { return "AwardsLayer"; }

    bool onTouchBegan(engine::Touch& touch) override;
    // Enter and Space tap the collect button; the other desktop keys stop here, as taps do.
    bool keyConfirmClicked() override;
    bool keyPauseClicked() override { return true; }
    bool keyStartClicked() override { return true; }

    void getPrize();
    void backToGame();

    // Inner force paid for a counted day (0 outside 1..5) and where its stamp lands.
    static int prizeFor(int day);
    static engine::Point stampPosition(int day);

    int day = 0;
    engine::Sprite* collectButton = nullptr;
    ActionManager* dayStrip = nullptr;
    engine::Label* title = nullptr;
    bool canCollect = true;
};
