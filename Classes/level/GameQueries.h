// Small questions the level's files all ask: the figure behind a node, and which tutorial stage
// (if any) is being played.
#pragma once

#include "animation/ActionManager.h"
#include "state/Data.h"
#include "engine/node.h"

namespace game_queries {

// The node as an animated figure, or null.
inline ActionManager* figure(engine::Node* node) { return dynamic_cast<ActionManager*>(node); }

// The tutorial stage being played, 0 outside the tutorial.
inline int tutorialStage() {
    const Data& data = *Data::shareData();
    return data.isJiaoxue ? data.jiaoxueStep : 0;
}

// A tutorial stage (1 to 3) is being played.
inline bool tutorialRunning() {
    const Data& data = *Data::shareData();
    return data.isJiaoxue && data.jiaoxueStep < 4;
}

}  // namespace game_queries
