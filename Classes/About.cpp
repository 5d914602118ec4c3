/*
 * Runs a pop-up whose text appears once its scroll action has ended. init builds the scroll and
 * starts update; onEnterTransitionFinished plays the action for one pass, and update polls until
 * it stops, then unschedules itself and adds the label. Touch registration lasts from onEnter to
 * onExit.
 */
#include "About.h"

#include "Data.h"
#include "PopupScroll.h"
#include "engine/director.h"

namespace {
constexpr int kScrollAction = 7;
}

const char* const About::kText =
    "游戏名称：无声花瓣\n"
    "游戏类型：潜行刺杀\n"
    "版本号：1.0\n"
    "开发团队：花影工作室\n"
    "化身忍者潜入深宅，避开保镖与机关，\n"
    "在无声之中完成刺杀。";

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
    // Both pointers are cleared before the children are removed, so the accessors and update's
    // first test see null rather than a node that has gone.
    scroll_ = nullptr;
    info_ = nullptr;
    removeAllChildren();
    engine::Director::instance().purgeCachedData();
}

void About::update(float) {
    if (!scroll_ || scroll_->getActionIndex() != kScrollAction || scroll_->getIsPlay()) return;
    unscheduleUpdate();
    info_ = engine::Label::create(kText, "", 28, engine::TextAlignment::Left);
    info_->setTextColor(engine::colors::black);
    info_->setPosition(8, -40);
    scroll_->addChild(info_, 1);
}

bool About::onTouchBegan(engine::Touch&) { return true; }

void About::tuichu() {
    Data::shareData()->menuPopup = 0;
    removeFromParent();
}
