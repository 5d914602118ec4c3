/*
 * Hands out autoreleased path steps; a caller keeping one must retain it.
 */
#include "xNode.h"

xNode* xNode::createWithPosition(engine::Point position) {
    auto* node = new xNode(position);
    node->autorelease();
    return node;
}
