/*
 * Sizes a scene to the director's window, with its anchor ignored for positioning.
 */
#include "engine/scene.h"

#include "engine/director.h"

namespace engine {

Scene::Scene() { ignoresAnchorForPosition_ = true; }

bool Scene::init() {
    setContentSize(Director::instance().winSize());
    return true;
}

}  // namespace engine
