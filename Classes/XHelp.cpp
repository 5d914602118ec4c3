#include "XHelp.h"

#include "Data.h"
#include "PopupScroll.h"
#include "Texts.h"
#include "engine/director.h"

namespace {
constexpr int kScrollAction = 1;
}


bool XHelp::init() {
    if (!LayerColor::init(engine::Color4B{0, 0, 0, 128}, 800, 480)) return false;
    scroll_ = addPopupScroll(this, kScrollAction, [this] { tuichu(); });

    scheduleUpdate();
    return true;
}

void XHelp::onEnter() {
    LayerColor::onEnter();
    engine::touchDispatcher().addTargeted(this, 0, true);
}

void XHelp::onEnterTransitionFinished() {
    LayerColor::onEnterTransitionFinished();
    if (scroll_) scroll_->playActionIndex(kScrollAction, 1, 1);
}

void XHelp::onExit() {
    engine::touchDispatcher().remove(this);
    LayerColor::onExit();
    scroll_ = nullptr;
    text_ = nullptr;
    removeAllChildren();
    engine::Director::instance().purgeCachedData();
}

void XHelp::update(float) {
    if (!scroll_ || scroll_->getIsPlay()) return;
    unscheduleUpdate();
    text_ = engine::Label::create(Texts::get("help.text"), "", 20, engine::TextAlignment::Left);
    text_->setTextColor(engine::colors::black);
    text_->setPosition(8, -40);
    scroll_->addChild(text_, 1);
}

bool XHelp::onTouchBegan(engine::Touch&) { return true; }

void XHelp::tuichu() {
    Data::shareData()->menuPopup = 0;
    removeFromParent();
}
