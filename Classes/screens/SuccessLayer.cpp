/*
 * Rates a won level, runs one lottery draw and moves the player's record on. Static rules work on
 * the record; the screen methods call them in a fixed order. Once the scroll has played,
 * buildScreen stores the rating, makes the first-upgrade grant and picks the prize, so the spin
 * only reveals a result already held in `prizeIndex`. huoquBtnSelect takes the price and starts
 * the spin, choujiangEnd pays the prize, and backToXuanguan settles the level and changes scene.
 * `canChoujiang` and `leaving_` keep the draw and the departure from happening twice.
 */
#include "screens/SuccessLayer.h"
#include "app/Navigator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "state/Data.h"
#include "state/StockCount.h"
#include "app/Texts.h"
#include "tables/LevelTable.h"
#include "engine/actions.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/kvstore.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/texture.h"
#include "engine/transition.h"

namespace {
// The draw timers are cancelled by these names, which spell the methods handed to ENGINE_METHOD;
// rename a method and its string together.
const char* const kSpinTimer = "SuccessLayer::updatejingling";
const char* const kEndTimer = "SuccessLayer::choujiangEnd";

// Seal red: on the prize panel's parchment it reads at better than 4.5:1 (the old gold did not).
const engine::Color3B kPrizeColor{140, 26, 18};
constexpr int kPrizeFont = 28;
constexpr float kBannerX = 380;
constexpr float kBannerStartX = 1000;
constexpr float kBannerMove = 0.1f;
constexpr float kStarX = 530;

// One achievement: the flag in the record that decides it, the banner pictures for met and missed,
// and the timing. Each star starts as its banner arrives: the second banner waits 0.8 s and moves
// for 0.1 s, so its star delay is 0.9 s. A star's flight and pulse take 0.6 s, so a row is
// finished before the next begins.
struct AchievementRow {
    bool Data::*flag;
    const char* met;
    const char* missed;
    float y;
    float bannerWait;
    float starDelay;
};
constexpr std::array<AchievementRow, 3> kRows = {{
    {&Data::starDone, "chengjiu1.png", "chengjiu2.png", 310, 0.0f, 0.1f},
    {&Data::starUnseen, "chengjiu3.png", "chengjiu4.png", 262, 0.8f, 0.9f},
    {&Data::starInTime, "chengjiu5.png", "chengjiu6.png", 214, 1.6f, 1.7f},
}};

// Highest r (of 0..99) that still draws prize p, one column per situation and level band.
using OddsColumn = std::array<int, SuccessLayer::kPrizes>;
// The bounds are cumulative and must rise to 99; a prize's chance in percent is its bound minus
// the one before. In the first column prize 2 has 24 - 9 = 15 %, drawn by r from 10 to 24. Rows
// are level bands 1-10, 11-20 and above 20.
constexpr OddsColumn kFirstClearOdds[3] = {
    {9, 24, 49, 54, 59, 69, 79, 89, 99},
    {4, 14, 49, 59, 64, 69, 79, 89, 99},
    {4, 9, 14, 74, 79, 84, 89, 94, 99},
};
constexpr OddsColumn kReplayOdds[3] = {
    {9, 24, 49, 69, 79, 84, 89, 94, 99},
    {4, 14, 34, 74, 79, 84, 89, 94, 99},
    {0, 5, 10, 94, 95, 96, 97, 98, 99},
};

struct Gate {
    int passGuan;
    int threshold;
};
// Pairs of `passGuan` and a star total that is not yet enough: at 5 the gate still holds with 11
// stars and gives way at 12.
constexpr std::array<Gate, 5> kGates = {{{5, 11}, {11, 27}, {17, 43}, {23, 62}, {29, 85}}};

// A null button is never hit, so touches that arrive before buildScreen do no harm here.
// Visibility is not tested; callers must check it for a button that can be hidden.
bool hits(const engine::Sprite* button, const engine::Point& p) {
    return button && button->worldBoundingBox().containsPoint(p);
}

// The parent keeps the sprite alive; the returned pointer is not an owning one, which is why
// members that must hold on to it are RefPtr.
engine::Sprite* addImage(engine::Node* parent, const char* file, engine::Point at, int z) {
    engine::Sprite* sprite = engine::Sprite::createWithFile(file);
    sprite->setPosition(at);
    parent->addChild(sprite, z);
    return sprite;
}

void playButtonSound() { engine::Audio::instance().playEffect("btn.mp3"); }
}  // namespace

// --- Rules ---------------------------------------------------------------------------------------

int SuccessLayer::starsEarned(const Data& data) {
    int earned = 0;
    for (const AchievementRow& row : kRows) earned += data.*row.flag ? 1 : 0;
    return earned;
}

bool SuccessLayer::drawCosts(const Data& data) {
    // All rows met counts as perfect, so adding a row to kRows also raises what a free draw takes.
    const bool free = data.isJiaoxue || starsEarned(data) == static_cast<int>(kRows.size()) || data.passGuan == 1;
    return !free;
}

bool SuccessLayer::isFirstClear(const Data& data) { return data.curGuan == data.passGuan && data.isFirst; }

// Takes the first prize whose bound reaches r. A first clear of level 12 with r = 30 uses the
// middle column: 30 is above 4 and 14 but within 49, giving prize 3. An r above 99 falls through
// to the last prize.
int SuccessLayer::prizeFromOdds(bool firstClear, int curGuan, int r) {
    const int band = curGuan <= 10 ? 0 : (curGuan <= 20 ? 1 : 2);
    const OddsColumn& column = firstClear ? kFirstClearOdds[band] : kReplayOdds[band];
    for (int p = 0; p < kPrizes; ++p)
        if (r <= column[static_cast<std::size_t>(p)]) return p + 1;
    return kPrizes;
}

int SuccessLayer::pickPrize(const Data& data, std::uint32_t random) {
    // The first win after the tutorial always pays inner force, the new player's first currency.
    if (!data.isJiaoxue && data.isFirst && data.curGuan == 1) return 1 + static_cast<int>(random & 3u);
    return prizeFromOdds(isFirstClear(data), data.curGuan, static_cast<int>(random % 100u));
}

std::string SuccessLayer::prizeIcon(int prize) {
    prize = std::clamp(prize, 1, kPrizes);
    char name[32];
    // The pictures lie in two runs: prizes 1-6 use dc_24 to dc_29, prizes 7-9 use dc_44 to dc_46.
    std::snprintf(name, sizeof name, "dc_%d.png", prize <= 6 ? prize + 23 : prize + 37);
    return name;
}

std::string SuccessLayer::prizeText(int prize) {
    return prize >= 1 && prize <= kPrizes ? Texts::get("lottery.prize." + std::to_string(prize)) : "";
}

// The case numbers are the same prize numbers that index the odds columns, the icons and the text
// keys, so reordering prizes means changing all of them. The record is changed in memory only.
void SuccessLayer::payPrize(Data& data, int prize) {
    switch (prize) {
        case 1: data.neili = StockCount::add(data.neili, 100); break;
        case 2: data.neili = StockCount::add(data.neili, 50); break;
        case 3: data.neili = StockCount::add(data.neili, 10); break;
        case 4: data.neili = StockCount::add(data.neili, 5); break;
        case 5: data.feibNum = StockCount::add(data.feibNum, 3); break;
        case 6: data.relive = StockCount::add(data.relive, 1); break;
        case 7: data.jiasuNum = StockCount::add(data.jiasuNum, 1); break;
        case 8: data.yinNum = StockCount::add(data.yinNum, 1); break;
        case 9: data.huNum = StockCount::add(data.huNum, 1); break;
        default: engine::log("SuccessLayer: no prize %d, nothing paid", prize); break;
    }
}

int SuccessLayer::gateThreshold(int passGuan) {
    for (const Gate& gate : kGates)
        if (gate.passGuan == passGuan) return gate.threshold;
    return -1;
}

int SuccessLayer::starTotal(int passGuan) {
    int total = 0;
    for (int level = 1; level <= std::min(passGuan, kLastLevel); ++level) {
        const int stars = Data::readAllStars(level);
        // A hand-edited rating must not open gates on its own.
        if (stars < 0 || stars > 3) engine::log("SuccessLayer: level %d has %d stars stored, counting %d", level,
                                                stars, std::clamp(stars, 0, 3));
        total += std::clamp(stars, 0, 3);
    }
    return total;
}

// `curGuan` moves on even when a gate holds; only `passGuan` waits. With `passGuan` 5, a first
// clear at 11 stars in all leaves it at 5, and a later replay that brings the total to 12 makes it
// 6. A replay where there is no gate never changes it, because the threshold is then -1.
void SuccessLayer::openNextLevel(Data& data, bool firstClear, int total) {
    const int threshold = gateThreshold(data.passGuan);
    const bool gateHolds = threshold >= 0 && total <= threshold;
    data.curGuan += 1;
    if (firstClear) {
        if (!gateHolds) data.passGuan += 1;
    } else if (threshold >= 0 && total > threshold) {
        // The replay that lifts the total over a gate opens the level behind it.
        data.passGuan += 1;
    }
    data.curGuan = std::min(data.curGuan, kLastLevel);
    data.passGuan = std::min(data.passGuan, kLastLevel);
    if (data.passGuan == kLastLevel) data.isFirst = false;
}

// --- Screen --------------------------------------------------------------------------------------

bool SuccessLayer::init() {
    const engine::Size win = engine::Director::instance().visibleSize();
    if (!LayerColor::init(engine::Color4B{0, 0, 0, 128}, win.width, win.height)) return false;
    setTouchEnabled(true);

    scrollAni = ActionManager::create("juanzhou.ani", engine::TextureCache::load("juanzhou.png"), kScrollAction);
    scrollAni->setPosition(win.width / 2, win.height / 2);
    addChild(scrollAni);

    canChoujiang = true;
    jinglingCount = 0;
    prizeIndex = 0;
    scheduleUpdate();

    engine::AudioBackend& audio = engine::Audio::instance();
    audio.pauseMusic();
    audio.playEffect("success.mp3");
    return true;
}

void SuccessLayer::onEnterTransitionFinished() {
    LayerColor::onEnterTransitionFinished();
    if (scrollAni) scrollAni->playActionIndex(kScrollAction, 1, 1);
}

void SuccessLayer::onExit() {
    LayerColor::onExit();
    scrollAni.reset();
    lihuaAni.reset();
    huoquBtn.reset();
    jxBtn.reset();
    backBtn.reset();
    prizePanel.reset();
    prizeLabel.reset();
    prizeStrip.reset();
    // The delegate is cut while the window is still held, so it cannot call back into a layer that
    // has left.
    if (prizeWindow) prizeWindow->setDelegate(nullptr);
    prizeWindow.reset();
    title = costCaption = nullptr;
    banners.clear();
    stars.clear();
    icons.clear();
}

void SuccessLayer::registerTouchReceivers() { engine::touchDispatcher().addTargeted(this, 0, false); }

// Polls until the scroll action has stopped playing. The update is unscheduled before building, so
// the screen is built a single time.
void SuccessLayer::update(float) {
    if (!scrollAni || scrollAni->getActionIndex() != kScrollAction || scrollAni->getIsPlay()) return;
    unscheduleUpdate();
    buildScreen();
}

void SuccessLayer::buildScreen() {
    const engine::Size win = engine::Director::instance().visibleSize();
    Data* data = Data::shareData();

    lihuaAni = ActionManager::create("lihua.ani", engine::TextureCache::load("lihua.png"), 0);
    lihuaAni->setPosition(win.width / 2, win.height / 2);
    lihuaAni->setScale(0.8f);
    addChild(lihuaAni);

    huoquBtn = addImage(this, "huoqu_1.png", engine::Point(535, 0.26f * win.height), 1);

    // Level 30 never rated before: the first win of the last level gets the all-clear title.
    const bool allCleared = !data->isJiaoxue && data->curGuan == kLastLevel && Data::readAllStars(kLastLevel) == 0;
    title = addImage(this, allCleared ? "tongguan.png" : "shengli.png", engine::Point(win.width / 2, 370), 1);

    if (drawCosts(*data)) costCaption = addImage(this, "sl_14.png", engine::Point(520, 0.18f * win.height), 1);

    for (const AchievementRow& row : kRows) {
        const bool met = data->*row.flag;
        engine::Sprite* banner = addImage(this, met ? row.met : row.missed, engine::Point(kBannerStartX, row.y), 2);
        banner->runAction(engine::Sequence::create(
            {engine::DelayTime::create(row.bannerWait), engine::MoveTo::create(kBannerMove, {kBannerX, row.y})}));
        banners.push_back(banner);
        if (Star* star = Star::createStar(met ? "wancheng.png" : "weiwancheng.png")) {
            addChild(star);
            star->setStarPosition(engine::Point(kStarX, row.y), row.starDelay);
            stars.push_back(star);
        }
    }

    const int earned = starsEarned(*data);
    // A stored rating only rises: 2 stays when 1 is earned and becomes 3 when 3 is. This must come
    // after the title's check for an unrated level 30, and before leaving, where starTotal counts
    // the stored stars.
    if (!data->isJiaoxue && Data::readAllStars(data->curGuan) < earned) Data::saveAllStars(data->curGuan, earned);

    prizePanel = addImage(this, "erji.png", engine::Point(win.width / 2, win.height / 2), 2);
    prizePanel->setVisible(false);
    engine::Label* congratulations = engine::Label::create(Texts::get("lottery.congratulations"), "", kPrizeFont);
    congratulations->setTextColor(kPrizeColor);
    congratulations->setPosition(162, 150);
    prizePanel->addChild(congratulations, 1);

    // A child of the layer, not of the panel, so it has to be shown separately when the draw ends.
    prizeLabel = engine::Label::create(" ", "", kPrizeFont);
    prizeLabel->setTextColor(kPrizeColor);
    prizeLabel->setPosition(win.width / 2, win.height / 2 + 25);
    prizeLabel->setVisible(false);
    addChild(prizeLabel, 3);

    // Parked off the screen, out of reach of touches, until choujiangEnd moves it onto the prize
    // panel.
    backBtn = addImage(this, "sl_12.png", engine::Point(-50, -50), 3);
    jxBtn = addImage(this, "jx.png", engine::Point(580, 0.75f * win.height), 3);

    grantFirstUpgrade();
    choujiangBegin();
}

void SuccessLayer::grantFirstUpgrade() {
    Data* data = Data::shareData();
    if (data->isJiaoxue || data->curGuan != 1 || !data->isFirstShengjiJx) return;
    data->isShengjiJx = engine::KeyValueStore::shared().getBool("SHGNGJI", true);
    hideJx = data->isShengjiJx;
    // Cleared and saved at once, so the grant is made a single time even if the player quits on
    // this screen.
    data->isFirstShengjiJx = false;
    data->neili = StockCount::add(data->neili, kFirstUpgradeGrant);
    data->saveData();
    // The player leaves by the return button after the draw; the level select then runs the
    // upgrade tutorial.
    if (hideJx) jxBtn->setVisible(false);
}

void SuccessLayer::choujiangBegin() {
    prizeStrip = engine::Layer::create();
    engine::UniformRandom& random = engine::Random::game();
    for (int i = 0; i < kIcons; ++i) {
        // Icons are drawn evenly, without regard to the odds; only the one at kPrizeIcon is
        // replaced by the real pick.
        const int shown = 1 + static_cast<int>(random.next() % kPrizes);
        engine::Sprite* icon = addImage(prizeStrip, prizeIcon(shown).c_str(),
                                        engine::Point(kFirstIconX + kIconStep * static_cast<float>(i), kIconY), 1);
        if (i == kPrizeIcon) {
            prizeIndex = pickPrize(*Data::shareData(), random.next());
            icon->setTextureFile(prizeIcon(prizeIndex));
        }
        icons.push_back(icon);
    }

    // The prize icon starts at 34 + 18 * 75 = 1384 and the spin moves the strip 17 * 75 = 1275 to
    // the left, so it stops at 109, the middle of this 220 wide window. Changing the step, the
    // icon index or the step count breaks that match.
    prizeWindow = engine::ScrollView::create(engine::Size(220, 70), prizeStrip);
    prizeWindow->setContentOffset(engine::Point(0, 0), false);
    prizeWindow->setTouchEnabled(false);
    prizeWindow->setDirection(engine::ScrollDirection::Horizontal);
    prizeWindow->setClippingToBounds(true);
    prizeWindow->setDelegate(this);
    prizeWindow->setPosition(233, 93);
    addChild(prizeWindow, 2);
}

void SuccessLayer::huoquBtnSelect() {
    if (!canChoujiang) return;
    Data* data = Data::shareData();
    if (drawCosts(*data)) {
        // Exactly the price is enough. With less, `canChoujiang` stays true and the button can be
        // pressed again.
        if (data->neili < kDrawPrice) return;
        data->neili -= kDrawPrice;
    }
    canChoujiang = false;
    schedule(ENGINE_METHOD(SuccessLayer, updatejingling), kSpinTick);
}

void SuccessLayer::updatejingling(float) {
    ++jinglingCount;
    // The 17th tick stops the timer but still makes its own move below. That move takes 0.5 s and
    // the end comes after 1 s, so the strip is at rest when the panel appears.
    if (jinglingCount == kSpinSteps) {
        unschedule(kSpinTimer);
        scheduleOnce(ENGINE_METHOD(SuccessLayer, choujiangEnd), kEndDelay);
    }
    // The last steps run longer, so the strip visibly slows down onto the prize.
    const float duration = jinglingCount <= kFastSteps ? kFastMove : kSlowMove;
    if (prizeStrip) prizeStrip->runAction(engine::MoveBy::create(duration, engine::Point(-kIconStep, 0)));
}

void SuccessLayer::choujiangEnd(float) {
    const engine::Size win = engine::Director::instance().visibleSize();
    prizePanel->setVisible(true);
    backBtn->setPosition(win.width / 2, win.height / 2 - 55);
    payPrize(*Data::shareData(), prizeIndex);
    prizeLabel->setText(prizeText(prizeIndex));
    prizeLabel->setVisible(true);
    prizeLabel->setPosition(win.width / 2, win.height / 2);
}

bool SuccessLayer::onTouchBegan(engine::Touch& touch) {
    const engine::Point p = touch.location;
    if (hits(backBtn, p)) {
        backBtn->setTextureFile("sl_13.png");
        playButtonSound();
    } else if (canChoujiang && hits(huoquBtn, p)) {
        huoquBtn->setTextureFile("huoqu_2.png");
        playButtonSound();
    } else if (jxBtn && jxBtn->isVisible() && prizePanel && !prizePanel->isVisible() && hits(jxBtn, p)) {
        jxBtn->setTextureFile("jx_1.png");
        playButtonSound();
    }
    // Claims every touch, hit or not, so that onTouchEnded gets its release.
    return true;
}

void SuccessLayer::onTouchEnded(engine::Touch& touch) {
    const engine::Point p = touch.location;
    if (hits(backBtn, p)) {
        backBtn->setTextureFile("sl_12.png");
        backToXuanguan();
    } else if (hits(huoquBtn, p)) {
        huoquBtn->setTextureFile("huoqu_1.png");
        huoquBtnSelect();
    } else if (jxBtn && jxBtn->isVisible() && prizePanel && !prizePanel->isVisible() && hits(jxBtn, p)) {
        // Held: leaving may drop the layer's own references.
        engine::RefPtr<engine::Sprite> button = jxBtn;
        backToXuanguan();
        button->setTextureFile("jx.png");
    }
}

void SuccessLayer::backToXuanguan() {
    if (leaving_) return;
    leaving_ = true;
    // Leaving during the spin forfeits the prize: the end of the draw must not run in the fade.
    unschedule(kSpinTimer);
    unschedule(kEndTimer);
    setTouchEnabled(false);

    Data* data = Data::shareData();
    engine::Director& director = engine::Director::instance();
    if (data->isJiaoxue) {
        // Steps 1 and 2 become 2 and 3 and load another stage; step 3 becomes 4, past
        // kTutorialStages, and ends the tutorial.
        data->jiaoxueStep += 1;
        if (data->jiaoxueStep <= kTutorialStages) {
            director.replaceScene(engine::FadeTransition::create(kLeaveFade, Navigator::loading()));
            return;
        }
        data->jiaoxueStep = 1;
        data->isJiaoxue = false;
        // Assigned, not added: whatever the tutorial left of these items is replaced, while
        // `neili` keeps its value.
        data->relive = 2;
        data->bishaNum = 2;
        data->feibNum = 2;
        data->jiasuNum = 1;
        data->yinNum = 1;
        data->huNum = 1;
        data->saveData();
        engine::log("SuccessLayer: tutorial over, starting stock given");
        director.replaceScene(engine::FadeTransition::create(kLeaveFade, Navigator::levelSelect()));
        return;
    }

    data->isStarShown = false;
    // Read before openNextLevel, which changes the `curGuan`, `passGuan` and `isFirst` it depends
    // on. The reward below also needs the number of the level just won.
    const bool firstClear = isFirstClear(*data);
    const int reward =
        LevelTable().integer(firstClear ? LevelTable::kRewardFirst : LevelTable::kRewardAgain, data->curGuan);
    data->neili = StockCount::add(data->neili, reward);

    // Counted up to the old `passGuan`, including the rating buildScreen has just stored, so this
    // win can itself open a gate.
    const int total = starTotal(data->passGuan);
    const int won = data->curGuan;
    openNextLevel(*data, firstClear, total);
    engine::log("SuccessLayer: level %d won (%s), %d neili, %d stars in all, curGuan %d passGuan %d", won,
                firstClear ? "first clear" : "replay", reward, total, data->curGuan, data->passGuan);
    data->saveData();
    director.replaceScene(engine::FadeTransition::create(kLeaveFade, Navigator::levelSelect()));
}
