/*
 * Shows the login reward for the current day count and pays it out once. init draws the streak,
 * the button and the day strip; a touch on the button then pays the prize through getPrize, stamps
 * the day and schedules backToGame, which clears the shared "shown" flag, resumes a paused
 * director and removes the layer. canCollect guards the payment.
 */
#include "screens/AwardsLayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "state/Data.h"
#include "controls/KeyTaps.h"
#include "state/LoginDays.h"
#include "state/StockCount.h"
#include "ui/TextPlate.h"
#include "app/Texts.h"
#include "engine/actions.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/texture.h"

namespace {
constexpr int kPrizes[LoginDays::kRewardedDays] = {50, 100, 200, 300, 500};
}  // namespace

// Days count from 1, the table from 0: day 3 reads kPrizes[2] and gives 200. Any day outside 1 to
// 5 gives 0, so the table is never read out of range.
int AwardsLayer::prizeFor(int day) {
    return day >= 1 && day <= LoginDays::kRewardedDays ? kPrizes[day - 1] : 0;
}

// Stamps stand 105 apart in one row: day 1 at x = 190, day 5 at x = 610.
engine::Point AwardsLayer::stampPosition(int day) { return engine::Point(105.0f * day + 85, 240); }

bool AwardsLayer::init() {
    const engine::Size win = engine::Director::instance().visibleSize();
    if (!LayerColor::init(engine::Color4B{0, 0, 0, 128}, win.width, win.height)) return false;
    day = Data::shareData()->loginDays;

    title = engine::Label::create(Texts::withNumber("login.streak", day), "arial", 30);
    title->setPosition(400, 160);
    TextPlate::under(title);
    addChild(title, 1);

    collectButton = engine::Sprite::createWithFile("dlhuoqu_1.png");
    collectButton->setPosition(win.width / 2, 80);
    addChild(collectButton, 1);

    // The strip has one highlighted cell per rewarded day; any other count shows day 1's cell
    // rather than asking for an action the file does not have.
    int action = day - 1;
    // Day 0 gives action -1 and day 6 gives action 5; both are outside 0 to 4 and fall back to 0.
    if (action < 0 || action >= LoginDays::kRewardedDays) {
        engine::log("AwardsLayer: no day cell for day %d, showing day 1", day);
        action = 0;
    }
    dayStrip = ActionManager::create("ui_denglu.ani", engine::TextureCache::load("UI_denglu.png"), action);
    dayStrip->setLoops(-1);
    dayStrip->setPosition(win.width / 2, win.height / 2);
    addChild(dayStrip);

    setTouchEnabled(true);
    setKeypadEnabled(true);
    return true;
}

void AwardsLayer::registerTouchReceivers() { engine::touchDispatcher().addTargeted(this, kTouchPriority, true); }

bool AwardsLayer::keyConfirmClicked() {
    if (canCollect) KeyTaps::tapOn(collectButton);
    return true;
}

bool AwardsLayer::onTouchBegan(engine::Touch& touch) {
    if (canCollect && collectButton->worldBoundingBox().containsPoint(touch.location)) {
        // Cleared before paying: the layer stays up for kCloseDelay, and a second touch or confirm
        // key in that time must not pay again.
        canCollect = false;
        collectButton->setTextureFile("dlhuoqu_2.png");
        getPrize();
        scheduleOnce("AwardsLayer::backToGame", [this](float) { backToGame(); }, kCloseDelay);
    }
    // Claimed and swallowed either way: nothing beneath reacts while the reward is shown.
    return true;
}

void AwardsLayer::getPrize() {
    Data* data = Data::shareData();
    const int prize = prizeFor(data->loginDays);
    data->neili = StockCount::add(data->neili, prize);
    engine::log("AwardsLayer: day %d pays %d neili", data->loginDays, prize);

    engine::Sprite* stamp = engine::Sprite::createWithFile("ylq.png");
    stamp->setPosition(stampPosition(data->loginDays));
    // Starts at double size, and the action below brings it down to normal size in 0.15 seconds.
    stamp->setScale(2.0f);
    stamp->runAction(engine::EaseBounceIn::create(engine::ScaleTo::create(0.15f, 1.0f)));
    addChild(stamp, 1);
}

void AwardsLayer::backToGame() {
    Data::shareData()->isAwardsShow = false;
    engine::Director& director = engine::Director::instance();
    if (director.isPaused()) director.resume();
    // Last: the layer may be freed once it is out of the tree.
    removeFromParent(true);
}
