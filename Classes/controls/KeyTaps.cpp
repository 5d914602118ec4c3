/*
 * Queues a key press as a Began and Ended pair under one touch id. tapOn first climbs the parent
 * chain, because a node whose own flag is visible still does not show under a hidden ancestor.
 */
#include "controls/KeyTaps.h"

#include "engine/director.h"
#include "engine/node.h"

namespace KeyTaps {

void tapAt(const engine::Point& location) {
    const engine::TouchPoint tap{kTouchId, location};
    engine::Director::instance().queueTouches(engine::TouchPhase::Began, {tap});
    engine::Director::instance().queueTouches(engine::TouchPhase::Ended, {tap});
}

bool tapOn(const engine::Node* node) {
    for (const engine::Node* n = node; n; n = n->parent())
        if (!n->isVisible()) return false;
    if (!node) return false;
    const engine::Rect box = node->worldBoundingBox();
    tapAt(engine::Point(box.origin.x + box.size.width / 2, box.origin.y + box.size.height / 2));
    return true;
}

}  // namespace KeyTaps
