/*
 * Shows the help text on a scroll over a half-transparent black layer. The scroll is started again
 * once the scene transition is over, and update waits for it to stop before adding the text, plus
 * the key list if there is a keyboard. Both the close button and the confirm key end in tuichu.
 */
#include "screens/XHelp.h"

#include "state/Data.h"
#include "ui/PopupScroll.h"
#include "app/Texts.h"
#include "engine/director.h"
#include "engine/steering.h"

namespace {
constexpr int kScrollAction = 1;
}


bool XHelp::init() {
    if (!LayerColor::init(engine::Color4B{0, 0, 0, 128}, 800, 480)) return false;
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
    scroll_ = nullptr;
    text_ = nullptr;
    removeAllChildren();
    engine::Director::instance().purgeCachedData();
}

void XHelp::update(float) {
    if (!scroll_ || scroll_->getIsPlay()) return;
    // The text is built once; a further pass would add another label on top.
    unscheduleUpdate();
    // With a keyboard the tips close up a little to leave room for the key list below them.
    const bool keys = engine::keyboardPresent();
    text_ = engine::Label::create(Texts::get("help.text"), "", keys ? 17 : 20, engine::TextAlignment::Left);
    text_->setTextColor(engine::colors::black);
    // Positions are relative to the scroll, as the labels are its children. With a keyboard the
    // text is smaller (17, not 20) and moves from -40 up to 32, which frees the place around -110
    // for the key list.
    text_->setPosition(8, keys ? 32 : -40);
    scroll_->addChild(text_, 1);
    if (keys) addKeyList();
}

void XHelp::addKeyList() {
    engine::Label* keys = engine::Label::create(Texts::get("help.keys_title") + "\n" + Texts::get("help.keys"),
                                                "", 14, engine::TextAlignment::Left);
    keys->setTextColor(engine::Color3B{90, 40, 20});
    keys->setPosition(8, -110);
    keys->setTag(kTagKeyList);
    scroll_->addChild(keys, 1);
}

bool XHelp::onTouchBegan(engine::Touch&) { return true; }

void XHelp::tuichu() {
    Data::shareData()->menuPopup = 0;
    removeFromParent();
}
