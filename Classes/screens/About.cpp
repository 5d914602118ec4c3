/*
 * Runs a pop-up in steps: init builds the scroll and starts the polling, the end of the enter
 * transition plays the scroll's action, and update adds the text once that action has stopped.
 * Closing resets the menu's pop-up state, then takes the layer out of the tree.
 */
#include "screens/About.h"

#include "state/Data.h"
#include "ui/PopupScroll.h"
#include "app/Texts.h"
#include "engine/director.h"

namespace {
constexpr int kScrollAction = 7;
}


engine::Scene* About::scene() {
    engine::Scene* scene = engine::Scene::create();
    if (About* layer = About::create()) scene->addChild(layer);
    return scene;
}

bool About::init() {
    if (!Layer::init()) return false;
    scroll_ = addPopupScroll(this, kScrollAction, [this] { tuichu(); });

    scheduleUpdate();
    return true;
}

void About::onEnter() {
    Layer::onEnter();
    engine::touchDispatcher().addTargeted(this, 0, true);
}

void About::onEnterTransitionFinished() {
    Layer::onEnterTransitionFinished();
    if (scroll_) scroll_->playActionIndex(kScrollAction, 1, 1);
}

void About::onExit() {
    engine::touchDispatcher().remove(this);
    Layer::onExit();
    // Both point to children that removeAllChildren drops below; update and
    // onEnterTransitionFinished test scroll_ for null.
    scroll_ = nullptr;
    info_ = nullptr;
    removeAllChildren();
    engine::Director::instance().purgeCachedData();
}

void About::update(float) {
    if (!scroll_ || scroll_->getActionIndex() != kScrollAction || scroll_->getIsPlay()) return;
    // Polling ends here, so the label is created only once.
    unscheduleUpdate();
    info_ = engine::Label::create(Texts::get("about.text"), "", 28, engine::TextAlignment::Left);
    info_->setTextColor(engine::colors::black);
    info_->setPosition(8, -40);
    scroll_->addChild(info_, 1);
}

bool About::onTouchBegan(engine::Touch&) { return true; }

void About::tuichu() {
    Data::shareData()->menuPopup = 0;
    removeFromParent();
}
