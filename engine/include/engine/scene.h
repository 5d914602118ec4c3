// A scene: the root of a node tree, the size of the window (800 x 480), anchor (0, 0).
#pragma once

#include "engine/node.h"

namespace engine {

class Scene : public Node {
public:
    ENGINE_CREATE(Scene)
    Scene();
    bool init() override;
    // Transitions answer true; the director treats them specially (director.h).
    virtual bool isTransition() const { return false; }
};

}  // namespace engine
