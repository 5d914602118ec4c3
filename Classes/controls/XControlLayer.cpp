/*
 * Places the level's buttons for the current control mode and turns touches on them into delegate
 * calls. init builds the buttons, holds references to them and then records their boxes;
 * onTouchesBegan tests touches against those boxes and onTouchesEnded puts the normal pictures
 * back. Keys take the same road: followSkillKeys and keyPauseClicked queue touches on a button,
 * which come back through onTouchesBegan later. Opacity is the signal from the level, since
 * pressSkill refuses a dimmed button.
 */
#include "controls/XControlLayer.h"
#include "state/ControlMode.h"

#include "state/Data.h"
#include "app/DesktopTexts.h"
#include "controls/KeyTaps.h"
#include "screens/PauseLayer.h"
#include "app/SkillKeys.h"
#include "engine/actions.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/log.h"
#include "engine/steering.h"

using engine::Point;
using engine::Sprite;

namespace {

const char* const kButtonSound = "btn.mp3";

struct SkillImages {
    const char* normal;
    const char* pressed;
};
constexpr SkillImages kCanying{"14.png", "15.png"};
constexpr SkillImages kYinshen{"18.png", "19.png"};
constexpr SkillImages kHudun{"16.png", "17.png"};
constexpr SkillImages kFeibiao{"12.png", "13.png"};
constexpr SkillImages kBisha{"20.png", "21.png"};

// Button centres for a W x H window. Joystick mode keeps the skills in the bottom-right corner
// under the thumb; tap mode lines them up along the bottom edge.
struct Layout {
    // layoutFor fills these by position, so a new order here must be made in both of its return
    // lists too.
    Point canying, yinshen, hudun, feibiao, bisha, renshu;
};

// Offsets in points keep a fixed distance from an edge, while factors move with the window. At 800
// x 480 the joystick layout gives canying (765, 144) and hudun (656, 50). Whatever is not
// kJoystickMode gets the bottom row.
Layout layoutFor(int controlModel, float w, float h) {
    if (controlModel == kJoystickMode) {
        return {Point(w - 35, h * 0.3f), Point(w - 120, h * 0.25f), Point(w * 0.82f, 50), Point(w - 50, 50),
                Point(w * 0.45f, 35), Point(w * 0.65f, 35)};
    }
    return {Point(w * 0.2f, 30), Point(w * 0.35f, 30), Point(w * 0.65f, 30), Point(w * 0.8f, 30),
            Point(w * 0.5f, 35), Point(45, 35)};
}

Sprite* makeButton(const char* image, Point at) {
    Sprite* button = Sprite::createWithFile(image);
    button->setPosition(at);
    return button;
}

}  // namespace

XControlLayer::~XControlLayer() { releaseButtons(); }

bool XControlLayer::init() {
    if (!Layer::init()) return false;
    const Data& data = *Data::shareData();
    size = engine::Director::instance().winSize();
    setTouchEnabled(true);

    const Layout at = layoutFor(data.controlModel, size.width, size.height);
    canyingBtn = makeButton(kCanying.normal, at.canying);
    yinshenBtn = makeButton(kYinshen.normal, at.yinshen);
    hudunBtn = makeButton(kHudun.normal, at.hudun);
    feibiaoBtn = makeButton(kFeibiao.normal, at.feibiao);
    bishaBtn = makeButton(kBisha.normal, at.bisha);
    renshuBtn = makeButton("renshu.png", at.renshu);
    if (!data.isJiaoxue) {
        shopBtn = makeButton("22.png", Point(size.width - 50, size.height - 50));
        // One beat lasts 0.45 s: down to 0.8 of the size, then back to 1. The box changes with it,
        // so onTouchesBegan reads the shop's box at the moment of the touch and not a stored one.
        shopBtn->runAction(engine::RepeatForever::create(
            engine::Sequence::create({engine::ScaleTo::create(0.3f, 0.8f), engine::ScaleTo::create(0.15f, 1.0f)})));
    }
    pauseBtn = makeButton("02.png", Point(45, size.height - 35));

    for (Sprite* button : {canyingBtn, yinshenBtn, hudunBtn, feibiaoBtn, bishaBtn, renshuBtn, pauseBtn})
        addChild(button);
    if (shopBtn) addChild(shopBtn, kZShop);
    if (engine::keyboardPresent()) addKeyBadges();
    setKeypadEnabled(true);
    holdButtons();

    canyingRect = canyingBtn->boundingBox();
    yinshenRect = yinshenBtn->boundingBox();
    hudunRect = hudunBtn->boundingBox();
    feibiaoRect = feibiaoBtn->boundingBox();
    bishaRect = bishaBtn->boundingBox();
    pauseRect = pauseBtn->boundingBox();
    return true;
}

void XControlLayer::addKeyBadges() {
    // In the order of the skill keys 1 to 5.
    engine::Sprite* const buttons[] = {canyingBtn, yinshenBtn, hudunBtn, feibiaoBtn, bishaBtn};
    // The side is 16 + 4 = 20, so on a 90 x 90 picture the plate goes to (70, 70) and ends at the
    // button's corner, with the digit at (10, 10) inside it.
    constexpr float kSide = kKeyBadgeSize + 4;
    for (int i = 0; i < 5; ++i) {
        // A dark square under the digit keeps it readable on every button picture.
        const engine::Size box = buttons[i]->contentSize();
        engine::LayerColor* plate = engine::LayerColor::create(engine::Color4B{20, 20, 30, 200}, kSide, kSide);
        plate->setPosition(box.width - kSide, box.height - kSide);
        buttons[i]->addChild(plate, 1);
        engine::Label* badge = engine::Label::create(DesktopTexts::kSkillKeyBadges[i], "", kKeyBadgeSize);
        badge->setTextColor(engine::colors::white);
        badge->setPosition(kSide / 2, kSide / 2);
        badge->setTag(kTagKeyBadge);
        plate->addChild(badge);
    }
}

bool XControlLayer::keyPauseClicked() {
    // The result tells whether a tap was queued, not whether the game is paused: pauseGame runs
    // when the touch reaches onTouchesBegan.
    if (!isTouchEnabled()) return false;
    return KeyTaps::tapOn(pauseBtn);
}

void XControlLayer::holdButtons() {
    // init and onEnter both call this, so a filled list means the buttons are held already;
    // without the test the first entry would add them a second time.
    if (!heldButtons_.empty()) return;
    for (Sprite* button : {canyingBtn, yinshenBtn, hudunBtn, feibiaoBtn, bishaBtn, renshuBtn, shopBtn, pauseBtn})
        heldButtons_.pushBack(button);  // the shop button is null in the tutorial and skipped
}

void XControlLayer::releaseButtons() { heldButtons_.clear(); }

void XControlLayer::onEnter() {
    Layer::onEnter();
    holdButtons();  // a layer that left and came back holds them again
    schedule(ENGINE_METHOD(XControlLayer, followSkillKeys), 0);
}

void XControlLayer::followSkillKeys(float) {
    constexpr int kFirstKeyTouchId = 90;  // clear of the mouse (0) and the fingers (1, 2, ...)
    // The loop relies on take() giving 1 to 5 while presses wait and 0 when none is left. Number 3
    // picks buttons[2], which is hudunBtn, and taps it with touch id 93.
    while (const int number = SkillKeys::take()) {
        engine::Sprite* const buttons[] = {canyingBtn, yinshenBtn, hudunBtn, feibiaoBtn, bishaBtn};
        engine::Sprite* button = buttons[number - 1];
        // The press has been taken by now, so one made while touches are off is dropped and does
        // not fire later.
        if (!button || !isTouchEnabled()) continue;
        const engine::TouchPoint tap{kFirstKeyTouchId + number, button->position()};
        engine::Director::instance().queueTouches(engine::TouchPhase::Began, {tap});
        engine::Director::instance().queueTouches(engine::TouchPhase::Ended, {tap});
    }
}

void XControlLayer::onExit() {
    releaseButtons();
    Layer::onExit();
}

void XControlLayer::registerTouchReceivers() { engine::touchDispatcher().addMulti(this, kTouchPriority); }

// The operation's name goes to the log only. Callers test the result, so a layer without a
// delegate still shows presses but calls nobody.
XControlLayerDelegate* XControlLayer::delegateFor(const char* operation) const {
    if (!controlDelegate) engine::log("XControlLayer: no delegate for %s", operation);
    return controlDelegate;
}

void XControlLayer::pauseGame() {
    engine::log("游戏暂停");
    if (XControlLayerDelegate* target = delegateFor("paseGame")) target->paseGame();
    PauseLayer* pause = PauseLayer::create();
    if (!pause) return;
    pause->setDelegate(controlDelegate);
    addChild(pause);
}

bool XControlLayer::pressSkill(Sprite* button, const char* pressedImage, Operation operation, const char* name) {
    // Opacity 249 is refused and 250 goes through. False is returned even without a delegate, so
    // the remaining touches of the event are still looked at.
    if (button->opacity() < kUsableOpacity) return true;
    button->setTextureFile(pressedImage);
    if (XControlLayerDelegate* target = delegateFor(name)) (target->*operation)();
    return false;
}

void XControlLayer::onTouchesBegan(const std::vector<engine::Touch*>& touches) {
    // Each touch in turn; the first matching button wins. A dimmed skill button ends the whole
    // event, so a second finger landing with it is not looked at.
    for (const engine::Touch* touch : touches) {
        const Point p = touch->location;
        if (canyingRect.containsPoint(p)) {
            if (pressSkill(canyingBtn, kCanying.pressed, &XControlLayerDelegate::playCanying, "playCanying")) return;
        } else if (yinshenRect.containsPoint(p)) {
            if (pressSkill(yinshenBtn, kYinshen.pressed, &XControlLayerDelegate::playYinshen, "playYinshen")) return;
        } else if (hudunRect.containsPoint(p)) {
            if (pressSkill(hudunBtn, kHudun.pressed, &XControlLayerDelegate::playHudun, "playHudun")) return;
        } else if (bishaRect.containsPoint(p)) {
            if (pressSkill(bishaBtn, kBisha.pressed, &XControlLayerDelegate::playBisha, "playBisha")) return;
        } else if (feibiaoRect.containsPoint(p)) {
            if (pressSkill(feibiaoBtn, kFeibiao.pressed, &XControlLayerDelegate::prePlayFeibiao, "prePlayFeibiao")) return;
        } else if (shopBtn && shopBtn->boundingBox().containsPoint(p)) {
            engine::Audio::instance().playEffect(kButtonSound);
            if (XControlLayerDelegate* target = delegateFor("gotoShaop")) target->gotoShaop();
        } else if (pauseRect.containsPoint(p)) {
            engine::Audio::instance().playEffect(kButtonSound);
            pauseGame();
        } else if (renshuBtn->boundingBox().containsPoint(p)) {
            renshuBtn->setScale(kRenshuPressedScale);
            if (XControlLayerDelegate* target = delegateFor("relifecallback")) target->relifecallback();
        }
    }
}

void XControlLayer::onTouchesEnded(const std::vector<engine::Touch*>& touches) {
    // The lifted finger is not matched to a button: any release resets all the pictures and the
    // revive button's scale, so no record of what was pressed is needed.
    canyingBtn->setTextureFile(kCanying.normal);
    yinshenBtn->setTextureFile(kYinshen.normal);
    hudunBtn->setTextureFile(kHudun.normal);
    bishaBtn->setTextureFile(kBisha.normal);
    feibiaoBtn->setTextureFile(kFeibiao.normal);
    renshuBtn->setScale(1.0f);
    // Letting go over the dart button keeps the dart aimed; anywhere else she stands again.
    if (touches.empty() || feibiaoRect.containsPoint(touches.front()->location)) return;
    if (XControlLayerDelegate* target = delegateFor("huifu")) target->huifu();
}
