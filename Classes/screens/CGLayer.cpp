/*
 * Plays a three-part comic and then moves on to the loading scene. The layer starts two timers
 * when it is built: a per-frame update that polls the animation and starts the next part when one
 * stops, and a one-shot that brings in the skip button. The end of the last part and a release on
 * the button both lead to btnCallback, which lets only the first of them change the scene.
 */
#include "screens/CGLayer.h"
#include "app/Navigator.h"

#include <cstdio>

#include "engine/audio.h"
#include "engine/director.h"
#include "engine/texture.h"
#include "engine/transition.h"

namespace {
constexpr int kPageCount = 21;
}

engine::Scene* CGLayer::createCGScene() {
    engine::Scene* scene = engine::Scene::create();
    if (CGLayer* layer = CGLayer::create()) scene->addChild(layer);
    return scene;
}

bool CGLayer::init() {
    if (!LayerColor::init(engine::Color4B{0, 0, 0, 255}, 800, 480)) return false;
    engine::RefVector<engine::Texture> pages;
    for (int i = 1; i <= kPageCount; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "GS1_%d.png", i);
        pages.pushBack(engine::TextureCache::load(name));
    }
    comic_ = ActionManager::create("CG.ani", pages, 0);
    comic_->setPosition(400, 240);
    addChild(comic_);
    canSkip_ = false;
    scheduleOnce(ENGINE_METHOD(CGLayer, addbtn), kSkipDelay);
    scheduleUpdate();
    return true;
}

void CGLayer::onEnter() {
    LayerColor::onEnter();
    comic_->setActionSpeed(0.8f);
    comic_->playActionIndex(0, 1, 1);
}

// Touches are registered only when the incoming transition is over; onExit takes the registration
// back.
void CGLayer::onEnterTransitionFinished() {
    LayerColor::onEnterTransitionFinished();
    engine::touchDispatcher().addTargeted(this, 0, true);
}

void CGLayer::onExit() {
    engine::touchDispatcher().remove(this);
    LayerColor::onExit();
    // Both pointers refer to children removed just below, and update and the touch handlers test
    // them for null.
    skipButton_ = nullptr;
    comic_ = nullptr;
    removeAllChildren();
    engine::Director::instance().purgeCachedData();
}

void CGLayer::update(float) {
    if (!comic_ || comic_->getIsPlay()) return;
    switch (comic_->getActionIndex()) {
        case 0:
            comic_->setActionSpeed(0.05f);
            comic_->playActionIndex(1, 1, 1);
            break;
        case 1:
            comic_->setActionSpeed(0.8f);
            comic_->playActionIndex(2, 1, 1);
            break;
        case 2:
            // Polling stops first: the action index stays at 2, so further frames would land here
            // again.
            unscheduleUpdate();
            btnCallback();
            break;
        default:
            break;
    }
}

void CGLayer::addbtn(float) {
    if (skipButton_) return;
    skipButton_ = engine::Sprite::createWithFile("tiaoguo.png");
    skipButton_->setPosition(750, 430);
    addChild(skipButton_, 2);
    canSkip_ = true;
}

bool CGLayer::onTouchBegan(engine::Touch& touch) {
    if (!canSkip_) return false;
    if (skipButton_ && skipButton_->boundingBox().containsPoint(touch.location)) {
        skipButton_->setTextureFile("tiaoguo_2.png");
        engine::Audio::instance().playEffect("btn.mp3");
    }
    // Claimed wherever the finger lands, because onTouchEnded decides by where it lifts.
    return true;
}

void CGLayer::onTouchEnded(engine::Touch& touch) {
    if (!skipButton_ || !skipButton_->boundingBox().containsPoint(touch.location)) return;
    skipButton_->setTextureFile("tiaoguo.png");
    btnCallback();
}

void CGLayer::btnCallback() {
    if (leaving_) return;
    leaving_ = true;
    engine::Director::instance().replaceScene(engine::TileFadeTransition::create(0.1f, Navigator::loading()));
}
