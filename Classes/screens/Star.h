// The star mark beside an achievement row of the success screen: a sprite that flies in from above
// the screen to its row and pulses once.
#pragma once

#include <string>

#include "engine/geometry.h"
#include "engine/sprite.h"

class Star : public engine::Sprite {
public:
    // A new star showing the picture, or null when the picture cannot be loaded.
    static Star* createStar(const std::string& image);
    using engine::Sprite::init;
    bool init(const std::string& image);
    std::string className() const override { return "Star"; }

    // Puts the star above the screen, then after `delay` moves it to `target` and pulses it.
    void setStarPosition(engine::Point target, float delay);

    static constexpr float kStartX = 580;
    static constexpr float kAboveTop = 30;
    static constexpr float kFlyTime = 0.1f;
    static constexpr float kPulseScale = 1.5f;
    static constexpr float kGrowTime = 0.3f;
    static constexpr float kShrinkTime = 0.2f;
};
