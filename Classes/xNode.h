// One step of a path search: a tile, its cost so far, its estimate to the target and the step it
// was reached from.
#pragma once

#include "engine/geometry.h"
#include "engine/ref.h"

class xNode : public engine::Ref {
public:
    // Both scores 0, no parent; autoreleased like every `create` object.
    static xNode* createWithPosition(engine::Point position);

    explicit xNode(engine::Point tile = {}) : position(tile) {}

    int getFscore() const { return gScore + hScore; }

    engine::Point position;  // tile (column, row), whole numbers
    int gScore = 0;          // cost from the start
    int hScore = 0;          // estimate to the target
    // Not owned: the path-finder keeps the steps of its last result alive until its next search.
    xNode* parent = nullptr;
};
