// One step of a path search: a tile, its cost so far, its estimate to the target and the step it
// was reached from.
#pragma once

#include <cstddef>

#include "engine/geometry.h"
#include "engine/ref.h"

class xNode : public engine::Ref {
public:
    // Both scores 0, no parent; autoreleased like every `create` object.
    static xNode* createWithPosition(engine::Point position);

    explicit xNode(engine::Point tile = {}) : position(tile) {}

    int getFscore() const { return gScore + hScore; }

    // Every guard builds and drops paths all the time: node memory is recycled per thread.
    static void* operator new(std::size_t size);
    static void operator delete(void* memory, std::size_t size) noexcept;

    engine::Point position;  // tile (column, row), whole numbers
    int gScore = 0;          // cost from the start
    int hScore = 0;          // estimate to the target
    // Not owned: the path-finder keeps the steps of its last result alive until its next search.
    xNode* parent = nullptr;
};
