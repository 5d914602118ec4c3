// The danger signal over the level: four copies of one corner picture, mirrored so that they frame
// the screen, each pulsing from full opacity to 50 and back every 0.4 s for as long as the layer
// lives, shown or not. The level keeps it as its child kTagWarningLayer, hidden, and shows or hides it.
#pragma once

#include <string>

#include "level/LevelTags.h"
#include "engine/layer.h"
#include "engine/node.h"

class AttackedWarningLayer : public engine::Layer {
public:
    static constexpr int kTag = LevelTags::kTagWarningLayer;
    static constexpr int kZOrder = 50;
    static constexpr int kFaintOpacity = 50;
    static constexpr float kHalfPulse = 0.2f;

    ENGINE_CREATE(AttackedWarningLayer)
    bool init() override;
    std::string className() const override { return "AttackedWarningLayer"; }

    // Game::addWarningLayer: a new layer on `level` at z 50 with tag kTag, hidden. Null without a
    // level layer.
    static AttackedWarningLayer* addTo(engine::Node* level);
    // Shows or hides the level's warning (child kTag); nothing when it has none.
    static void show(engine::Node* level);
    static void hide(engine::Node* level);
};
