/*
 * Asks whether to end the application. update waits until the scroll stops playing, then builds
 * the question and both buttons once; until then touches are claimed but do nothing. The buttons
 * are plain sprites: a press only enlarges one, and the choice is made on release.
 */
#include "screens/TuichuK.h"

#include "state/Data.h"
#include "app/Texts.h"
#include "engine/director.h"
#include "engine/texture.h"

namespace {
constexpr int kScrollAction = 2;
}

engine::Scene* TuichuK::scene() {
    engine::Scene* scene = engine::Scene::create();
    if (TuichuK* layer = TuichuK::create()) scene->addChild(layer);
    return scene;
}

bool TuichuK::init() {
    if (!Layer::init()) return false;
    scroll_ = ActionManager::create("juanzhou.ani", engine::TextureCache::load("juanzhou.png"), kScrollAction);
    scroll_->setPosition(400, 240);
    scroll_->setScaleY(0.9f);
    addChild(scroll_);
    scheduleUpdate();
    setKeypadEnabled(true);
    return true;
}

void TuichuK::onEnter() {
    Layer::onEnter();
    engine::touchDispatcher().addTargeted(this, 0, true);
}

void TuichuK::onExit() {
    engine::touchDispatcher().remove(this);
    Layer::onExit();
    // These point at children, so they are cleared together with removeAllChildren; update and
    // hits both accept null.
    scroll_ = nullptr;
    question_ = nullptr;
    confirm_ = cancel_ = nullptr;
    removeAllChildren();
    engine::Director::instance().purgeCachedData();
}

void TuichuK::update(float) {
    if (!scroll_ || scroll_->getActionIndex() != kScrollAction || scroll_->getIsPlay()) return;
    // Without this the next frame would stack a second question and pair of buttons on the first.
    unscheduleUpdate();
    question_ = engine::Label::create(Texts::get("exit.confirm"), "", 35);
    question_->setTextColor(engine::colors::black);
    question_->setPosition(400, 250);
    addChild(question_, 1);

    confirm_ = engine::Sprite::createWithFile("qd_1.png");
    confirm_->setPosition(310, 160);
    addChild(confirm_, 1);

    cancel_ = engine::Sprite::createWithFile("qx_1.png");
    cancel_->setPosition(490, 160);
    addChild(cancel_, 1);
}

bool TuichuK::hits(const engine::Sprite* button, const engine::Point& p) {
    // Buttons are null until the scroll has opened, and a null button counts as not hit.
    return button && button->boundingBox().containsPoint(p);
}

bool TuichuK::onTouchBegan(engine::Touch& touch) {
    if (hits(cancel_, touch.location)) {
        cancel_->setScale(1.2f);
    } else if (hits(confirm_, touch.location)) {
        confirm_->setScale(1.2f);
    }
    return true;
}

void TuichuK::onTouchEnded(engine::Touch& touch) {
    // Hit-tested at the pressed size, then every button is back to its size.
    const bool cancelHit = hits(cancel_, touch.location);
    // Only the release point decides: a press on confirm that slides to cancel closes the pop-up.
    // Cancel is tested first, so at most one of the two is true.
    const bool confirmHit = !cancelHit && hits(confirm_, touch.location);
    if (cancel_) cancel_->setScale(1.0f);
    if (confirm_) confirm_->setScale(1.0f);
    if (cancelHit) {
        Data::shareData()->menuPopup = 0;
        removeFromParent();
    } else if (confirmHit) {
        // The layer may be gone after this, so no member is used below.
        removeFromParent();
        engine::Director& director = engine::Director::instance();
        director.removeAllTextures();
        director.end();
    }
}
