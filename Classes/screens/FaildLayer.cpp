/*
 * Asks the player, over a dimmed level, whether to revive or give up. An unrolling scroll plays
 * first, and update polls it and builds the text and both buttons only when it has stopped. A
 * release on "yes" takes the layer off the tree and then calls the callback set by the level,
 * while "no" replaces the scene. The layer keeps counted references to the scroll and buttons,
 * which onExit releases.
 */
#include "screens/FaildLayer.h"
#include "app/Navigator.h"

#include <algorithm>
#include <cmath>

#include "state/Data.h"
#include "app/Texts.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/texture.h"
#include "engine/transition.h"

namespace {

// The buttons do not exist until the scroll has stopped, so a null button counts as not hit and
// early touches do nothing.
bool hits(const engine::Sprite* button, const engine::Point& p) {
    return button && button->worldBoundingBox().containsPoint(p);
}
}  // namespace

const std::string& FaildLayer::failText(bool timeOut) {
    return Texts::get(timeOut ? "failure.time_out" : "failure.dead");
}

bool FaildLayer::init() {
    const engine::Size win = engine::Director::instance().visibleSize();
    if (!LayerColor::init(engine::Color4B{0, 0, 0, 128}, win.width, win.height)) return false;
    setTouchEnabled(true);

    scroll = ActionManager::create("juanzhou.ani", engine::TextureCache::load("juanzhou.png"), kScrollAction);
    scroll->setLoops(1);
    scroll->setPosition(win.width / 2, win.height / 2);
    addChild(scroll);

    // Paused as soon as the layer is built, before it is shown.
    engine::Audio::instance().pauseMusic();
    return true;
}

void FaildLayer::onEnterTransitionFinished() {
    LayerColor::onEnterTransitionFinished();
    // The action is started before update is scheduled, so the first poll does not mistake a
    // scroll that has yet to start for one that has finished.
    if (scroll) scroll->playActionIndex(kScrollAction, 1, 1);
    scheduleUpdate();
}

void FaildLayer::onExit() {
    LayerColor::onExit();
    scroll.reset();
    yesBtn.reset();
    noBtn.reset();
    text = nullptr;
}

void FaildLayer::registerTouchReceivers() { engine::touchDispatcher().addTargeted(this, kTouchPriority, true); }

void FaildLayer::update(float) {
    if (!scroll || scroll->getActionIndex() != kScrollAction || scroll->getIsPlay()) return;
    // Stopped before the widgets are made, so the text and buttons are created only once.
    unscheduleUpdate();
    const engine::Size win = engine::Director::instance().visibleSize();

    text = engine::Label::create(failText(Data::shareData()->isTimeOut), "arial", kTextSize);
    text->setTextColor(engine::colors::black);
    text->setPosition(win.width / 2, win.height / 2);
    addChild(text, 1);

    yesBtn = engine::Sprite::createWithFile("shi_1.png");
    yesBtn->setPosition(0.4f * win.width, 0.2f * win.height);
    addChild(yesBtn, 1);
    noBtn = engine::Sprite::createWithFile("fou_2.png");
    noBtn->setPosition(0.6f * win.width, 0.2f * win.height);
    addChild(noBtn, 1);
}

bool FaildLayer::onTouchBegan(engine::Touch& touch) {
    const engine::Point p = touch.location;
    if (hits(yesBtn, p))
        yesBtn->setTextureFile("shi_2.png");
    else if (hits(noBtn, p))
        noBtn->setTextureFile("fou_3.png");
    // Claimed and swallowed either way: the level beneath never sees it.
    return true;
}

void FaildLayer::onTouchEnded(engine::Touch& touch) {
    const engine::Point p = touch.location;
    if (hits(yesBtn, p)) {
        // Held across the removal, which releases the layer's own references.
        engine::RefPtr<FaildLayer> self(this);
        // A local reference, because onExit resets yesBtn during the removal and the picture is
        // still changed afterwards.
        engine::RefPtr<engine::Sprite> button = yesBtn;
        // With no revive in stock the layer stays up and the button just gets its normal picture
        // back. The stock is only read here, not reduced.
        if (Data::shareData()->relive > 0) {
            removeFromParent(true);
            buttonCallback(this);
        }
        button->setTextureFile("shi_1.png");
    } else if (hits(noBtn, p)) {
        engine::RefPtr<engine::Sprite> button = noBtn;
        goChooseScene();
        button->setTextureFile("fou_2.png");
    }
}

void FaildLayer::buttonCallback(engine::Node* sender) {
    if (target_ && operation_) operation_(sender);
}

void FaildLayer::goChooseScene() {
    // A second release during the fade must not start another scene change.
    if (leaving_) return;
    leaving_ = true;
    engine::Director::instance().replaceScene(engine::FadeTransition::create(kLeaveFade, Navigator::levelSelect()));
}
