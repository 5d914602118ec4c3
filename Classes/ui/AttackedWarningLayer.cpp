/*
 * Builds the pulsing frame and switches it on and off for a level. The static functions keep no
 * pointer: addTo hangs the layer on the level under kTag, and show and hide look it up there on
 * each call. They therefore have an effect only after addTo, and nothing is left dangling when the
 * level goes.
 */
#include "ui/AttackedWarningLayer.h"

#include "engine/actions.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/sprite.h"
#include "engine/texture.h"

namespace {

// The picture is drawn for the upper-right quarter; the others mirror it.
struct Corner {
    bool flipX;
    bool flipY;
    float x;  // fractions of the window
    float y;
};
// Positions are fractions so that the frame follows the window size: at 800 by 480 the first copy
// goes to (600, 360) and the last, flipped both ways, to (200, 120).
constexpr Corner kCorners[] = {
    {false, false, 0.75f, 0.75f},
    {true, false, 0.25f, 0.75f},
    {false, true, 0.75f, 0.25f},
    {true, true, 0.25f, 0.25f},
};

}  // namespace

bool AttackedWarningLayer::init() {
    if (!Layer::init()) return false;
    const engine::Size window = engine::Director::instance().visibleSize();
    engine::Texture* picture = engine::TextureCache::load("xueshan.png");
    if (!picture) engine::log("AttackedWarningLayer: no \"xueshan.png\"; the warning shows nothing");
    for (const Corner& corner : kCorners) {
        engine::Sprite* sprite = engine::Sprite::createWithTexture(picture);
        // A copy that could not be made is left out and init still succeeds, so the level gets its
        // layer even when there is nothing to draw.
        if (!sprite) continue;
        sprite->setFlipX(corner.flipX);
        sprite->setFlipY(corner.flipY);
        sprite->setPosition(window.width * corner.x, window.height * corner.y);
        addChild(sprite);
    }
    for (engine::Node* child : children()) {
        // Each copy gets its own action, with equal timings so that the four pulse together.
        child->runAction(engine::RepeatForever::create(engine::Sequence::create(
            {engine::FadeTo::create(kHalfPulse, kFaintOpacity), engine::FadeTo::create(kHalfPulse, 255)})));
    }
    return true;
}

AttackedWarningLayer* AttackedWarningLayer::addTo(engine::Node* level) {
    if (!level) {
        engine::log("addWarningLayer: no level layer");
        return nullptr;
    }
    AttackedWarningLayer* warning = create();
    if (!warning) return nullptr;
    level->addChild(warning, kZOrder, kTag);
    warning->setVisible(false);
    return warning;
}

void AttackedWarningLayer::show(engine::Node* level) {
    if (!level) return;
    if (engine::Node* warning = level->childByTag(kTag)) {
        // Calling show again while the warning is visible changes nothing.
        if (!warning->isVisible()) warning->setVisible(true);
    }
}

void AttackedWarningLayer::hide(engine::Node* level) {
    if (!level) return;
    if (engine::Node* warning = level->childByTag(kTag)) warning->setVisible(false);
}
