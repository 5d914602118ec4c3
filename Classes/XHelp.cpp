/*
 * Shows the help text on a scroll once the scroll has finished unrolling. init creates the scroll
 * and schedules update, onEnterTransitionFinished plays the unroll action, and update waits for
 * isPlay to drop before it adds the labels. The labels are children of the scroll, so their
 * positions are relative to it.
 */
#include "XHelp.h"

#include "Data.h"
#include "DesktopTexts.h"
#include "PopupScroll.h"
#include "engine/director.h"
#include "engine/steering.h"

namespace {
constexpr int kScrollAction = 1;
}

const char* const XHelp::kText =
    "1、\t游戏中准确击杀目标、没有被保镖发现、在规定时间内迅速通关都可\n获得高评价。\n"
    "2、不要轻易走入保镖或监视器的视线范围，被发现了后果会很严重呦。\n"
    "3、使用加速道具提升角色移动速度，配合时间差，可在保镖发现之前\n迅速通过。\n"
    "4、使用隐身道具，即使暴露在保镖视野下也不会被发现呦。\n"
    "5、被保镖围攻了怎么办，不用担心，使用护盾可吸收伤害。\n"
    "6、被发现了？对方火力太猛？有办法，使用雷劫道具，可让保镖在一定\n时间内眩晕，无法攻击，趁这个时候赶紧逃脱吧。\n"
    "7、目标离你太远，周围警戒太强，使用飞镖吧,可远距离射杀目标呦。";

bool XHelp::init() {
    if (!LayerColor::init(engine::Color4B{0, 0, 0, 128}, 800, 480)) return false;
    // The callback captures this, so the scroll must not call it after the pop-up is gone.
    scroll_ = addPopupScroll(this, kScrollAction, [this] { tuichu(); });
    setKeypadEnabled(true);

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
    // Both pointers are non-owning and are cleared before the children go. The scroll is created
    // in init alone, so showing the help again takes a new XHelp.
    scroll_ = nullptr;
    text_ = nullptr;
    removeAllChildren();
    engine::Director::instance().purgeCachedData();
}

void XHelp::update(float) {
    if (!scroll_ || scroll_->getIsPlay()) return;
    // Unscheduling first makes this a one-time step; otherwise each later tick would add another
    // set of labels.
    unscheduleUpdate();
    // With a keyboard the tips close up a little to leave room for the key list below them.
    const bool keys = engine::keyboardPresent();
    text_ = engine::Label::create(kText, "", keys ? 17 : 20, engine::TextAlignment::Left);
    text_->setTextColor(engine::colors::black);
    text_->setPosition(8, keys ? 32 : -40);
    scroll_->addChild(text_, 1);
    if (keys) addKeyList();
}

void XHelp::addKeyList() {
    engine::Label* keys = engine::Label::create(std::string(DesktopTexts::kHelpKeysTitle) + "\n" + DesktopTexts::kHelpKeys,
                                                "", 14, engine::TextAlignment::Left);
    keys->setTextColor(engine::Color3B{90, 40, 20});
    keys->setPosition(8, -110);
    keys->setTag(kTagKeyList);
    scroll_->addChild(keys, 1);
}

bool XHelp::onTouchBegan(engine::Touch&) { return true; }

void XHelp::tuichu() {
    // menuPopup is reset before the removal because removeFromParent may release this object;
    // touch no members after it.
    Data::shareData()->menuPopup = 0;
    removeFromParent();
}
