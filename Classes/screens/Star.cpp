/*
 * A sprite that loads its picture through the texture cache and then drives itself: one call
 * places it and queues its whole entrance as a single action sequence.
 */
#include "screens/Star.h"

#include "engine/actions.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/texture.h"

Star* Star::createStar(const std::string& image) { return engine::createNode<Star>(image); }

bool Star::init(const std::string& image) {
    engine::Texture* texture = engine::TextureCache::load(image);
    if (!texture) {
        engine::log("Star: no picture \"%s\", no star", image.c_str());
        return false;
    }
    return initWithTexture(texture);
}

void Star::setStarPosition(engine::Point target, float delay) {
    const engine::Size win = engine::Director::instance().visibleSize();
    // Set before the sequence runs, so the star waits out `delay` 30 units above the top edge.
    setPosition(kStartX, win.height + kAboveTop);
    runAction(engine::Sequence::create({engine::DelayTime::create(delay), engine::MoveTo::create(kFlyTime, target),
                                        engine::ScaleTo::create(kGrowTime, kPulseScale),
                                        engine::ScaleTo::create(kShrinkTime, 1.0f)}));
}
