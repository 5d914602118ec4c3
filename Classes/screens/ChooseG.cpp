/*
 * Shows the level map and turns taps on it into scene changes or into layers laid on top. The
 * layer is built from the saved progress in Data: the number of opened levels picks the map
 * animation and the buttons, while the stored stars and the gates decide what sits beside each
 * level. A short timer waits for the map to finish drawing before the newest level and its arrow
 * appear. Star animations for a fresh win start only after the entry transition. Scene changes all
 * pass through leaveTo, which accepts the first request only, and onExit drops the whole tree
 * together with the pointers into it.
 */
#include "screens/ChooseG.h"
#include "app/Navigator.h"

#include <algorithm>
#include <array>

#include "screens/AwardsLayer.h"
#include "state/Data.h"
#include "state/LoginDays.h"
#include "screens/ShopLayer.h"
#include "tables/XCSVParse.h"
#include "engine/actions.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/texture.h"
#include "engine/transition.h"

namespace {
// updateUI cancels its own polling under this name.
const char* const kRevealTimer = "ChooseG::updateUI";
const char* const kShopTimer = "ChooseG::gotoShop";

// A level that shows a lock for as long as its number is above passGuan. Star totals are not
// compared here; the lock depends on passGuan alone.
struct Gate {
    int level;
    const char* lock;
    float lockDrop;  // the lock sits this far below the marker point
};
// The number in each lock's name is the star total that opens it.
constexpr std::array<Gate, 5> kGates = {{
    {6, "suo12.png", 55},
    {12, "suo28.png", 50},
    {18, "suo44.png", 55},
    {24, "suo63.png", 55},
    {30, "suo86.png", 55},
}};

const Gate* gateFor(int level) {
    for (const Gate& gate : kGates)
        if (gate.level == level) return &gate;
    return nullptr;
}

// "xing.ani": 0 no star, 1-3 earning 1-3 stars, 4-6 one to three stars at rest.
int storedStars(int level) {
    // Clamped because the result selects an animation action: a stored 5 is shown as 3 and a
    // stored -1 as 0.
    const int stars = Data::readAllStars(level);
    if (stars < 0 || stars > 3) {
        engine::log("ChooseG: level %d has %d stars stored, showing %d", level, stars, std::clamp(stars, 0, 3));
        return std::clamp(stars, 0, 3);
    }
    return stars;
}

// The opened-level count the screen can show: one map action per count, 1 to 30.
int openedLevels() {
    // A count of 0 becomes 1 and 35 becomes 30. That keeps the map action, which is the count
    // minus one, within 0 to 29, and gives addChooseBtn at least one button to create.
    const int passGuan = Data::shareData()->passGuan;
    const int shown = std::clamp(passGuan, 1, ChooseG::kLevels);
    if (shown != passGuan) engine::log("ChooseG: passGuan %d out of range, showing %d", passGuan, shown);
    return shown;
}

// The level number is used directly as the second index, so level 1 reads index 1 and not 0. The
// first index selects x (0) or y (1).
engine::Point markerPoint(const XCSVParse& table, int level) {
    return engine::Point(static_cast<float>(csvCellToInt(table.getData(0, level))),
                         static_cast<float>(csvCellToInt(table.getData(1, level))));
}

void playButtonSound() { engine::Audio::instance().playEffect("btn.mp3"); }
}  // namespace

engine::Scene* ChooseG::scene() {
    engine::Scene* scene = engine::Scene::create();
    if (ChooseG* layer = ChooseG::create()) scene->addChild(layer);
    return scene;
}

bool ChooseG::isGateLevel(int level) { return gateFor(level) != nullptr; }

const char* ChooseG::lockImage(int level) {
    const Gate* gate = gateFor(level);
    return gate ? gate->lock : nullptr;
}

// Levels 1 to 24 cycle through the four pictures but 25 to 30 break the cycle, hence a table and
// not a remainder. Level 6 reads index 5, "x02.png"; a level outside 1 to 30 gets the first
// picture.
const char* ChooseG::buttonImage(int level) {
    static const char* const kImages[kLevels] = {
        "x01.png", "x02.png", "x03.png", "x04.png", "x01.png", "x02.png", "x03.png", "x04.png",  // 1-8
        "x01.png", "x02.png", "x03.png", "x04.png", "x01.png", "x02.png", "x03.png", "x04.png",  // 9-16
        "x01.png", "x02.png", "x03.png", "x04.png", "x01.png", "x02.png", "x03.png", "x04.png",  // 17-24
        "x02.png", "x03.png", "x04.png", "x02.png", "x04.png", "x03.png"};                      // 25-30
    return level >= 1 && level <= kLevels ? kImages[level - 1] : kImages[0];
}

bool ChooseG::init() {
    if (!LayerColor::init()) return false;
    const engine::Size win = engine::Director::instance().visibleSize();
    setKeypadEnabled(true);
    setTouchEnabled(true);

    const int opened = openedLevels();
    // One action per opened count, numbered from 0: with 7 levels opened the map plays action 6.
    map = ActionManager::create("damap.ani", engine::TextureCache::load("damap.png"), opened - 1);
    map->setLoops(1);
    map->setPosition(win.width / 2, win.height / 2);
    addChild(map, 0);

    arrow = ActionManager::create("jiantou.ani", engine::TextureCache::load("jiantou.png"), 0);
    arrow->setLoops(-1);
    arrow->setActionSpeed(0.05f);
    // Half size: the rows of the map leave a narrow lane above each platform, and a full-size
    // arrow over the newest level would cover the lock or stars of the level above it.
    arrow->setScale(kArrowScale);
    arrow->setVisible(false);
    addChild(arrow, 2);

    exitBtn = engine::Sprite::createWithFile("tc.png");
    exitBtn->setPosition(win.width - 50, win.height - 50);
    addChild(exitBtn, 1);

    shopBtn = engine::Sprite::createWithFile("22.png");
    shopBtn->setPosition(50, win.height - 50);
    addChild(shopBtn, kShopZ);
    shopBtn->runAction(engine::RepeatForever::create(
        engine::Sequence::create({engine::ScaleTo::create(0.3f, 0.8f), engine::ScaleTo::create(0.15f, 1.0f)})));

    // The login check has to run before isAwardsDay is read on the next line.
    getDate();
    if (Data::shareData()->isAwardsDay) gotoAwards();

    addChooseBtn();
    addStarMarksAndLocks();

    // Polls until the map animation stops; updateUI then unschedules itself.
    schedule(ENGINE_METHOD(ChooseG, updateUI), kRevealCheck);
    return true;
}

void ChooseG::registerTouchReceivers() { engine::touchDispatcher().addTargeted(this, 0, true); }

void ChooseG::addChooseBtn() {
    XCSVParse table(",");
    table.openFile("chooseMap.csv");
    const int opened = openedLevels();
    for (int level = 1; level <= opened; ++level) {
        engine::Sprite* button = engine::Sprite::createWithFile(buttonImage(level));
        // Anchored at the top left corner, so the marker point is that corner and not the middle
        // of the picture. The offsets of stars, locks and arrow are measured from the same point.
        button->setAnchor(engine::Point(0, 1));
        button->setPosition(markerPoint(table, level));
        addChild(button, 1);
        // Levels are appended in order from 1, which is what lets onTouchEnded turn an index into
        // a level number.
        levelButtons.push_back(button);
    }
    // The newest level appears when the map has drawn the way to it.
    if (!levelButtons.empty()) levelButtons.back()->setVisible(false);
}

void ChooseG::addStarMarksAndLocks() {
    XCSVParse table(",");
    table.openFile("chooseMap.csv");
    // Read without clamping, since it is only compared with the gate levels. With a count of 12,
    // level 12 gets a star mark while 18, 24 and 30 still show locks.
    const int passGuan = Data::shareData()->passGuan;
    for (int level = 1; level <= kLevels; ++level) {
        const engine::Point p = markerPoint(table, level);
        const Gate* gate = gateFor(level);
        if (gate && level > passGuan) {
            engine::Sprite* lock = engine::Sprite::createWithFile(gate->lock);
            lock->setPosition(p.x + 30, p.y - gate->lockDrop);
            addChild(lock, 1);
            locks.emplace_back(level, lock);
            continue;
        }
        const int stars = storedStars(level);
        // Picks the resting picture: 2 stars give action 5, no star gives action 0. Actions 1 to 3
        // are left for playWonLevelStars.
        ActionManager* mark =
            ActionManager::create("xing.ani", engine::TextureCache::load("xing.png"), stars >= 1 ? stars + 3 : 0);
        mark->setLoops(1);
        mark->setPosition(p.x + 30, p.y - 50);
        addChild(mark, 1);
        // Locked gates are skipped, so the index does not follow the level number. With level 12
        // locked and 6 open, the mark of level 13 is at index 11. starMarkLevels must grow in step
        // with this list for starMarkOf to work.
        starMarks.push_back(mark);
        starMarkLevels.push_back(level);
    }
}

ActionManager* ChooseG::starMarkOf(int level) const {
    for (std::size_t i = 0; i < starMarkLevels.size(); ++i)
        if (starMarkLevels[i] == level) return starMarks[i];
    return nullptr;
}

engine::Sprite* ChooseG::lockOf(int level) const {
    for (const auto& [lockLevel, lock] : locks)
        if (lockLevel == level) return lock;
    return nullptr;
}

void ChooseG::onEnterTransitionFinished() {
    LayerColor::onEnterTransitionFinished();
    playWonLevelStars();
}

void ChooseG::playWonLevelStars() {
    Data* data = Data::shareData();
    // The flag lives in Data and so outlasts this screen. It is set before anything plays, which
    // keeps a later entry from repeating the animation or the automatic shop until other code
    // clears it.
    if (data->isStarShown) return;
    data->isStarShown = true;

    // The success screen has already advanced curGuan past the level just won.
    const int won = data->curGuan - 1;
    if (ActionManager* mark = starMarkOf(won)) {
        mark->setActionSpeed(0.05f);
        // The star count is the action number here, without the offset of 3 used for resting
        // marks: 2 stars play action 2.
        mark->playActionIndex(storedStars(won), 1, 1);
    } else {
        engine::log("ChooseG: no star mark for won level %d", won);
    }

    // Opens the shop by itself only while the tutorial flag is set and all three grades are still
    // 1, so a single upgrade is enough to stop it.
    if (data->isShengjiJx && data->jiasuGrade == 1 && data->yinGrade == 1 && data->huGrade == 1)
        scheduleOnce(kShopTimer, [this](float) { gotoShop(); }, kShopDelay);
}

void ChooseG::updateUI(float) {
    if (map->getIsPlay()) return;
    unschedule(kRevealTimer);
    if (levelButtons.empty()) return;
    engine::Sprite* newest = levelButtons.back();
    newest->setVisible(true);
    arrow->setVisible(true);
    // The button is anchored at its top left corner, so this puts the arrow on its top edge, in
    // the same column as the star mark.
    arrow->setPosition(newest->position().x + 30, newest->position().y);
}

bool ChooseG::onTouchBegan(engine::Touch& touch) {
    const engine::Point p = touch.location;
    for (engine::Sprite* button : levelButtons) {
        if (!button->boundingBox().containsPoint(p)) continue;
        playButtonSound();
        // Enlarged only as press feedback. onTouchEnded sets every button back to 1.0, including
        // those the finger has left.
        button->setScale(1.2f);
    }
    if (exitBtn->boundingBox().containsPoint(p)) {
        exitBtn->setTextureFile("tc_1.png");
        playButtonSound();
    }
    if (shopBtn->boundingBox().containsPoint(p)) {
        shopBtn->setTextureFile("23.png");
        playButtonSound();
    }
    return true;
}

void ChooseG::onTouchEnded(engine::Touch& touch) {
    const engine::Point p = touch.location;
    // 0 means no level was hit, which works because levels start at 1. Where the finger lifts
    // decides, not where it went down: a release over index 2 starts level 3.
    int chosen = 0;
    for (std::size_t i = 0; i < levelButtons.size(); ++i) {
        engine::Sprite* button = levelButtons[i];
        // Buttons do not overlap; should they, the first one hit wins.
        if (chosen == 0 && button->boundingBox().containsPoint(p)) chosen = static_cast<int>(i) + 1;
        button->setScale(1.0f);
    }
    if (chosen != 0) gotoGame(chosen);

    // A press that slides off still gets its normal picture back.
    exitBtn->setTextureFile("tc.png");
    shopBtn->setTextureFile("22.png");
    if (exitBtn->boundingBox().containsPoint(p)) exitgame();
    if (shopBtn->boundingBox().containsPoint(p)) gotoShop();
}

void ChooseG::keyBackClicked() { leaveTo(Navigator::menu(), 0.5f, false); }

void ChooseG::leaveTo(engine::Scene* next, float duration, bool tiles) {
    if (leaving_) return;
    leaving_ = true;
    // The casts give both branches one type; the conditional operator cannot join two different
    // transition pointers by itself.
    engine::Scene* transition = tiles ? static_cast<engine::Scene*>(engine::TileFadeTransition::create(duration, next))
                                      : static_cast<engine::Scene*>(engine::FadeTransition::create(duration, next));
    engine::Director::instance().replaceScene(transition);
}

void ChooseG::gotoGame(int level) {
    // Checked here as well as in leaveTo, because curGuan would otherwise change and a loading
    // scene would be built before leaveTo could refuse.
    if (leaving_) return;
    Data::shareData()->curGuan = level;
    leaveTo(Navigator::loading(), 1.0f, true);
}

void ChooseG::exitgame() { leaveTo(Navigator::menu(), 0.1f, false); }

void ChooseG::gotoShop() {
    // The tag marks an open shop, so the delayed opening and a tap on the button cannot stack two
    // of them.
    if (childByTag(kShopTag)) return;
    ShopLayer* shop = ShopLayer::create();
    if (!shop) {
        engine::log("ChooseG: the shop could not be built");
        return;
    }
    shop->setCallBack(this, &ChooseG::shopcallback);
    addChild(shop, kShopZ, kShopTag);
}

void ChooseG::shopcallback() { removeChildByTag(kShopTag, true); }

// Placed at 100, above the shop at 50.
void ChooseG::gotoAwards() { addChild(AwardsLayer::create(), kAwardsZ); }

void ChooseG::getDate() { LoginDays::check(); }

long long ChooseG::timeSum(int year, int month, int day) { return LoginDays::timeSum(year, month, day); }

long long ChooseG::timeSumNum(int y1, int m1, int d1, int y2, int m2, int d2) {
    return LoginDays::timeSumNum(y1, m1, d1, y2, m2, d2);
}

void ChooseG::onExit() {
    LayerColor::onExit();
    // The map and its figures are big: give everything back before the next screen settles.
    removeAllChildren(true);
    // The tree owned these nodes, so the pointers are cleared once the children are removed.
    map = nullptr;
    arrow = nullptr;
    exitBtn = nullptr;
    shopBtn = nullptr;
    levelButtons.clear();
    starMarks.clear();
    starMarkLevels.clear();
    locks.clear();
    // Purged after the nodes are gone, so they no longer hold on to their textures. The director
    // is tested for null here, as this can run when there is none.
    if (engine::Director* director = engine::Director::current()) director->purgeCachedData();
}
