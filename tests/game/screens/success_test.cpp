/*
 * Drives the screen that follows a won level through a headless runtime and checks the rating, the
 * prize draw, the payments and the screen opened next. A typical test fills the shared Data record
 * with wonLevel, lets openBuilt put the screen over a plain layer and step frames until it is
 * built, then works it with tap. Results are read from the screen's members, Data, the key-value
 * store and the incoming scene. The record, stored ratings and forced random values must be in
 * place before openBuilt, because rating, grant, icons and prize are settled while the screen
 * builds.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <climits>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "game/game_test.h"
#include "state/Data.h"
#include "screens/Star.h"
#include "state/StockCount.h"
#include "screens/SuccessLayer.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/kvstore.h"
#include "engine/layer.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "engine/transition.h"

namespace {

constexpr engine::Date kToday{2026, 5, 10};
// Tap targets. kReturnButton is also compared with backBtn's position once the prize panel is up,
// so moving that button means changing this value too.
const engine::Point kDrawButton{535, 124.8f};
const engine::Point kContinueButton{580, 360};
const engine::Point kReturnButton{400, 185};

// The record a won level leaves behind: outside the tutorial, the upgrade tutorial already done.
void wonLevel(Data& d, int curGuan, int passGuan, bool isFirst) {
    // Only the record in memory changes here; nothing is saved. With isFirst true and curGuan
    // equal to passGuan the win counts as a first clear, while a curGuan below passGuan makes it a
    // replay.
    d.isJiaoxue = false;
    d.isFirstShengjiJx = false;
    d.curGuan = curGuan;
    d.passGuan = passGuan;
    d.isFirst = isFirst;
    // All three stars are earned by default, which also makes the draw free. Tests that need a
    // lower rating clear a flag after this call.
    d.starDone = d.starUnseen = d.starInTime = true;
}

class SuccessTest : public GameTest {
protected:
    void SetUp() override {
        // The base fixture has to run first: it supplies the fresh store and record that the
        // check-in below is written to.
        GameTest::SetUp();
        // Already checked in today: the level select opens without its reward layer.
        checkedInOn(kToday, 9);
        // A fixed seed keeps the icons and prizes that a test does not force the same from run to
        // run.
        engine::Random::game().setSeed(7);
        engine::Audio::instance().clearCalls();
        freshRuntime();
    }
    void TearDown() override {
        // The runtime goes before the base fixture is taken down, the reverse of the order in
        // SetUp.
        runtime_.reset();
        GameTest::TearDown();
    }
    void freshRuntime() {
        // The old runtime is destroyed before the new one is built. Assigning make_unique directly
        // would construct the second while the first still existed.
        runtime_.reset();
        runtime_ = std::make_unique<engine::Runtime>();
    }
    // A plain layer stands in for the level; the screen goes over it at z 100 once it runs.
    SuccessLayer* open() {
        engine::Scene* scene = engine::Scene::create();
        engine::Layer* level = engine::Layer::create();
        scene->addChild(level);
        runtime_->director().runWithScene(scene);
        auto* layer = SuccessLayer::create();
        level->addChild(layer, SuccessLayer::kZOrder);
        return layer;
    }
    // Treats the screen as built once huoquBtn exists and gives up after 600 steps. EXPECT is used
    // because gtest's ASSERT macros need a function returning void, so after a timeout the layer
    // is still returned with the failure recorded.
    SuccessLayer* openBuilt() {
        SuccessLayer* layer = open();
        EXPECT_TRUE(runtime_->stepUntil([&] { return layer->huoquBtn.get() != nullptr; }, 600));
        return layer;
    }
    // The frame after the tap lets its effects happen before the caller checks them.
    void tap(engine::Point p) {
        runtime_->tap(p.x, p.y);
        runtime_->stepFrame();
    }
    // Names the first child of the scene being faded in. An empty string means that no transition
    // is running or that it carries no layer, so tests use "" to show that a tap did not leave the
    // screen. Read it while the fade is still active.
    std::string nextScreen() const {
        engine::TransitionScene* t = runtime_->director().activeTransition();
        if (!t || !t->incoming() || t->incoming()->children().empty()) return "";
        return t->incoming()->children().front()->className();
    }
    // A missing sprite or texture gives an empty name, so a lost picture fails the comparison
    // instead of dereferencing null.
    static std::string textureOf(const engine::Sprite* sprite) {
        return sprite && sprite->texture() ? sprite->texture()->name() : "";
    }

    std::unique_ptr<engine::Runtime> runtime_;
};

// A win outside the tutorial earns one star, plus one each for unseen and in time, and the store
// keeps the higher of old and new. "spotted" earns 1 + 0 + 1 = 2 and replaces 1; "late, better
// before" also earns 2 but leaves 3. The draw is free with three stars or while only level 1 is
// open, and otherwise costs.
TEST_F(SuccessTest, RatesTheLevelKeepsTheBestRatingAndPricesTheDraw) {
    struct Case {
        const char* name;
        bool unseen, inTime, tutorial;
        int curGuan, passGuan, storedBefore;
        int storedAfter;
        bool costs;
        // wonLevel gets isFirst false for every row, so the two level 30 rows do not differ there.
        // They differ in the unseen star and in the rating stored before the win, 0 against 1.
        const char* title;
    };
    const Case cases[] = {
        {"perfect", true, true, false, 4, 5, 0, 3, false, "shengli.png"},
        {"spotted", false, true, false, 4, 5, 1, 2, true, "shengli.png"},
        {"late, better before", true, false, false, 4, 5, 3, 3, true, "shengli.png"},
        {"only level 1 open", false, false, false, 1, 1, 0, 1, false, "shengli.png"},
        {"tutorial", false, false, true, 1, 1, 0, 0, false, "shengli.png"},
        {"last level, first win", true, true, false, 30, 30, 0, 3, false, "tongguan.png"},
        {"last level again", false, true, false, 30, 30, 1, 2, true, "shengli.png"},
    };
    // Heights of the three rating rows from the top, 48 points apart; banner and star of a row
    // share one height.
    const float rowY[3] = {310, 262, 214};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshRuntime();
        Data& d = *Data::shareData();
        // The record is one shared object used by all rows, so it is reset before the values of
        // this row go in.
        d.init();
        wonLevel(d, c.curGuan, c.passGuan, false);
        d.isJiaoxue = c.tutorial;
        d.starUnseen = c.unseen;
        d.starInTime = c.inTime;
        // The old rating is written even when it is 0, so that a result an earlier row earned on
        // the same level cannot decide this one. Level 4, for example, is used by three rows.
        Data::saveAllStars(c.curGuan, c.storedBefore);
        engine::AudioBackend& audio = engine::Audio::instance();
        // Music has to be playing for the pause check to mean anything. The call list is cleared
        // afterwards so that it holds only what the screen plays.
        audio.playMusic("bgmusic1.mp3", true);
        audio.clearCalls();

        SuccessLayer* layer = openBuilt();
        EXPECT_TRUE(audio.isMusicPaused());
        EXPECT_EQ(audio.effectsPlayed(), std::vector<std::string>{"success.mp3"});
        EXPECT_EQ(Data::readAllStars(c.curGuan), c.storedAfter);
        EXPECT_EQ(textureOf(layer->title), c.title);
        EXPECT_EQ(SuccessLayer::drawCosts(d), c.costs);
        EXPECT_EQ(layer->costCaption != nullptr, c.costs);
        if (c.costs) {
            EXPECT_EQ(textureOf(layer->costCaption), "sl_14.png");
        }

        // The first row stands for winning at all, so it is met even in the rows with both other
        // stars missing.
        const bool met[3] = {true, c.unseen, c.inTime};
        ASSERT_EQ(layer->banners.size(), 3u);
        ASSERT_EQ(layer->stars.size(), 3u);
        EXPECT_EQ(layer->banners[1]->position(), engine::Point(1000, 262));  // waits 0.8 s
        // Long enough for the delayed banners and the stars to reach their final places and scale.
        runtime_->stepSeconds(2.5);
        for (int row = 0; row < 3; ++row) {
            // Each row owns two consecutive pictures, the odd number for met and the even one for
            // missed. Row 1 missed gives 2 * 1 + 2, so chengjiu4.png.
            const std::string banner = "chengjiu" + std::to_string(2 * row + (met[row] ? 1 : 2)) + ".png";
            EXPECT_EQ(textureOf(layer->banners[row]), banner);
            EXPECT_EQ(layer->banners[row]->position(), engine::Point(380, rowY[row]));
            EXPECT_EQ(textureOf(layer->stars[row]), met[row] ? "wancheng.png" : "weiwancheng.png");
            EXPECT_EQ(layer->stars[row]->position(), engine::Point(530, rowY[row]));
            EXPECT_FLOAT_EQ(layer->stars[row]->scale(), 1.0f);
        }

        // A costly draw needs 10 inner force: 9 leaves it available, 10 starts it.
        d.neili = c.costs ? 9 : 0;
        tap(kDrawButton);
        // canChoujiang is true while a draw is still to be had. A refused draw leaves it true and
        // takes nothing, whereas a free draw starts even with 0 inner force and clears it.
        EXPECT_EQ(layer->canChoujiang, c.costs);
        EXPECT_EQ(d.neili, c.costs ? 9 : 0);
        if (c.costs) {
            d.neili = 10;
            tap(kDrawButton);
            EXPECT_FALSE(layer->canChoujiang);
            // The price is taken when the spin starts, so the balance is already 0 one frame after
            // the tap.
            EXPECT_EQ(d.neili, 0);
        }
    }
}

TEST_F(SuccessTest, StarIsNullWithoutItsPictureAndFliesInFromAboveTheScreen) {
    EXPECT_EQ(Star::createStar("no_such_star.png"), nullptr);
    Star* star = Star::createStar("wancheng.png");
    ASSERT_NE(star, nullptr);
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(star);
    runtime_->director().runWithScene(scene);
    star->setStarPosition(engine::Point(530, 262), 0.5f);
    // The star starts 50 points to the right of its target and at y 510, above the 480-point
    // screen.
    EXPECT_EQ(star->position(), engine::Point(580, 510));
    // The 0.5 s passed as the delay, then 0.1 s and 0.3 s, less one frame. At that moment the star
    // is already in place but still enlarged; the next 0.3 s bring the scale back to 1.
    runtime_->stepSeconds(0.5 + 0.1 + 0.3 - 1.0 / 60);
    EXPECT_EQ(star->position(), engine::Point(530, 262));
    EXPECT_GT(star->scale(), 1.4f);
    runtime_->stepSeconds(0.3);
    EXPECT_FLOAT_EQ(star->scale(), 1.0f);
}

// Walks all 100 values of r through seven situations. Bounds are inclusive, so in the first column
// prize 1 covers 0 to 9, a 10 percent chance, and prize 2 covers 10 to 24, which is 15 percent. On
// the level 30 replay, prize 4 takes 11 to 94, or 84 percent.
TEST_F(SuccessTest, OddsTablesCoverEveryDrawPerSituation) {
    // Upper bounds of prizes 1..9 per column, as r runs 0..99.
    struct Column {
        bool firstClear;
        int curGuan;
        std::vector<int> bounds;
    };
    // First clears are sampled on both sides of two borders: level 10 has one table, 11 and 20
    // share the next, and 21 has a third. A change to a level range shows up here.
    const Column columns[] = {
        {true, 10, {9, 24, 49, 54, 59, 69, 79, 89, 99}},  {true, 11, {4, 14, 49, 59, 64, 69, 79, 89, 99}},
        {true, 20, {4, 14, 49, 59, 64, 69, 79, 89, 99}},  {true, 21, {4, 9, 14, 74, 79, 84, 89, 94, 99}},
        {false, 1, {9, 24, 49, 69, 79, 84, 89, 94, 99}},  {false, 15, {4, 14, 34, 74, 79, 84, 89, 94, 99}},
        {false, 30, {0, 5, 10, 94, 95, 96, 97, 98, 99}},
    };
    for (const Column& col : columns) {
        // The prize carries over from one r to the next because r and the bounds both only rise.
        // The last bound is 99, so the loop below stops at prize 9 and stays inside the vector.
        int prize = 1;
        for (int r = 0; r < 100; ++r) {
            while (r > col.bounds[static_cast<std::size_t>(prize - 1)]) ++prize;
            EXPECT_EQ(SuccessLayer::prizeFromOdds(col.firstClear, col.curGuan, r), prize)
                << (col.firstClear ? "first clear" : "replay") << " level " << col.curGuan << " r " << r;
        }
    }
    // Picture numbers run on from prize 1 to 6 and then jump from 29 to 44 for prize 7. The
    // samples pin the ends of both runs.
    const std::map<int, std::string> icons = {{1, "dc_24.png"}, {6, "dc_29.png"}, {7, "dc_44.png"}, {9, "dc_46.png"}};
    for (const auto& [prize, icon] : icons) EXPECT_EQ(SuccessLayer::prizeIcon(prize), icon);
}

// Except in the last row, the prize comes from the forced number modulo 100, looked up in the
// odds. 1087 gives 87, and a replay of level 3 pays prize 7 for 85 to 89. The first win of level 1
// uses 1 plus the two lowest bits instead: 0xFFFFFFF6 ends in binary 10, so 1 + 2 is prize 3.
TEST_F(SuccessTest, SpinStopsTheStripOnThePrizeAfterSeventeenStepsAndPaysIt) {
    struct Case {
        const char* name;
        int curGuan, passGuan;
        bool isFirst;
        // Unsigned on purpose: 4000000096 leaves 96 and prize 6. Taken as a signed 32-bit number
        // it would be -294967200, with remainder 0 and prize 1.
        std::uint32_t random;
        int prize;
        const char* text;
    };
    const Case cases[] = {
        {"first clear, level 12", 12, 12, true, 60, 5, "抽中3飞镖"},
        {"first clear, level 25", 25, 25, true, 299, 9, "抽中1护盾"},
        {"replay, level 3", 3, 8, true, 1087, 7, "抽中1加速"},
        {"replay, level 15", 15, 30, false, 90, 8, "抽中1隐身"},
        {"replay, level 25", 25, 30, false, 4000000096u, 6, "抽中1复活"},
        {"first win of level 1", 1, 1, true, 0xFFFFFFF6u, 3, "抽中10内力\n内力可升级技能"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshRuntime();
        Data& d = *Data::shareData();
        d.init();
        wonLevel(d, c.curGuan, c.passGuan, c.isFirst);
        // A copy of the record, so that payments are checked as differences and the starting
        // counts do not matter.
        const Data before = d;
        // Icons 1..19 draw first, then the prize, then icon 20.
        engine::UniformRandom& random = engine::Random::game();
        // Numbers are consumed in the order they are forced, so these 21 must match the order in
        // which the screen draws them. Value 0 shows the picture of prize 1 and value 8 that of
        // prize 9.
        for (int i = 0; i < 19; ++i) random.force(static_cast<std::uint32_t>(i));
        random.force(c.random);
        random.force(8);
        const std::uint64_t draws = random.drawCount();

        SuccessLayer* layer = openBuilt();
        EXPECT_EQ(random.drawCount() - draws, 21u);
        EXPECT_EQ(layer->prizeIndex, c.prize);
        ASSERT_EQ(layer->icons.size(), 20u);
        // The nineteenth icon had its own draw, but the prize's picture takes its place, since
        // this is the icon the strip stops on.
        EXPECT_EQ(textureOf(layer->icons[18]), SuccessLayer::prizeIcon(c.prize));
        EXPECT_EQ(textureOf(layer->icons[0]), "dc_24.png");
        EXPECT_EQ(textureOf(layer->icons[19]), "dc_46.png");
        EXPECT_EQ(layer->icons[18]->position(), engine::Point(1384, 35));
        ASSERT_NE(layer->prizeWindow.get(), nullptr);
        EXPECT_EQ(layer->prizeWindow->position(), engine::Point(233, 93));
        // The window is only 220 points wide and clips, so just a part of the long strip is
        // visible. With touch off it takes no drags.
        EXPECT_EQ(layer->prizeWindow->viewSize(), engine::Size(220, 70));
        EXPECT_EQ(layer->prizeWindow->container(), layer->prizeStrip.get());
        EXPECT_TRUE(layer->prizeWindow->isClippingToBounds());
        EXPECT_FALSE(layer->prizeWindow->isTouchEnabled());

        tap(kDrawButton);
        EXPECT_FALSE(layer->canChoujiang);
        // The count reaches 17 before the last step has finished, so it marks the start of the
        // wait for the prize and not the end of the spin.
        ASSERT_TRUE(runtime_->stepUntil([&] { return layer->jinglingCount == 17; }, 200));
        // The last three steps take 0.5 s each: the strip is still moving.
        EXPECT_GT(layer->prizeStrip->position().x, -1275.0f);
        // 0.9 s later the strip rests at -1275, an average of 75 points for each of the 17 steps,
        // but the panel is still hidden. It appears within the following 0.2 s.
        runtime_->stepSeconds(0.9);
        EXPECT_FALSE(layer->prizePanel->isVisible());
        EXPECT_NEAR(layer->prizeStrip->position().x, -1275.0f, 1e-3f);
        EXPECT_EQ(layer->prizeStrip->position().y, 0.0f);
        // The prize sits in the middle of the 220-point window.
        EXPECT_NEAR(layer->icons[18]->position().x + layer->prizeStrip->position().x, 109.0f, 1e-3f);
        // Nothing is paid until the panel opens, and no fee is missing either, because wonLevel's
        // three stars make the draw free.
        EXPECT_EQ(d.neili, before.neili);

        runtime_->stepSeconds(0.2);
        EXPECT_TRUE(layer->prizePanel->isVisible());
        EXPECT_TRUE(layer->prizeLabel->isVisible());
        EXPECT_EQ(layer->prizeLabel->text(), c.text);
        EXPECT_EQ(layer->prizeLabel->position(), engine::Point(400, 240));
        EXPECT_EQ(layer->backBtn->position(), kReturnButton);
        // The conditional amounts also require every count that does not belong to the prize to
        // stay unchanged.
        EXPECT_EQ(d.neili - before.neili, c.prize == 3 ? 10 : 0);
        EXPECT_EQ(d.feibNum - before.feibNum, c.prize == 5 ? 3 : 0);
        EXPECT_EQ(d.relive - before.relive, c.prize == 6 ? 1 : 0);
        EXPECT_EQ(d.jiasuNum - before.jiasuNum, c.prize == 7 ? 1 : 0);
        EXPECT_EQ(d.yinNum - before.yinNum, c.prize == 8 ? 1 : 0);
        EXPECT_EQ(d.huNum - before.huNum, c.prize == 9 ? 1 : 0);

        // One draw per screen; once the prize is shown, continue is dead and return leaves.
        runtime_->stepSeconds(2.0);
        EXPECT_EQ(layer->jinglingCount, 17);
        tap(kDrawButton);
        tap(kContinueButton);
        EXPECT_EQ(nextScreen(), "");
        tap(kReturnButton);
        EXPECT_EQ(nextScreen(), "ChooseG");
    }
}

// A first clear opens the next level only if the star total satisfies any gate there. Level 5
// needs 12 stars: 11 pays the reward and moves on to level 6 but leaves passGuan at 5. A later
// replay that brings the total to 12 opens level 6.
TEST_F(SuccessTest, LeavingPaysTheRewardAndOpensLevelsByTheStarGates) {
    struct Case {
        const char* name;
        int curGuan, passGuan;
        bool isFirst, unseen;
        // Only the levels listed are written before the win; the win's own rating is added by the
        // screen.
        std::map<int, int> stored;  // ratings before the win
        int reward, curAfter, passAfter;
        bool firstAfter;
    };
    // Three stars on levels 1 to 29, so the total is as high as it can be before level 30 is
    // played.
    std::map<int, int> allThree;
    for (int level = 1; level <= 29; ++level) allThree[level] = 3;
    const Case cases[] = {
        // 8 stored + 3 earned = 11: the gate at 5 holds.
        {"gate holds", 5, 5, true, true, {{1, 2}, {2, 2}, {3, 2}, {4, 2}}, 380, 6, 5, true},
        // 3+1+2+2+3 = 11, the replay raises level 2 to 2: 12 opens level 6.
        {"replay opens the gate", 2, 5, true, false, {{1, 3}, {2, 1}, {3, 2}, {4, 2}, {5, 3}}, 64, 3, 6, true},
        {"replay, no gate", 2, 7, true, true, {}, 64, 3, 7, true},
        {"first clear", 7, 7, true, true, {}, 420, 8, 8, true},
        {"last gate passed", 29, 29, true, true, allThree, 860, 30, 30, false},
        {"last level", 30, 30, false, true, {}, 200, 30, 30, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshRuntime();
        Data& d = *Data::shareData();
        d.init();
        wonLevel(d, c.curGuan, c.passGuan, c.isFirst);
        d.starUnseen = c.unseen;
        // A balance other than 0 shows that the reward is added and does not replace what was
        // there.
        d.neili = 50;
        // Set beforehand so that the check after leaving proves the flag was cleared.
        d.isStarShown = true;
        for (const auto& [level, stars] : c.stored) Data::saveAllStars(level, stars);

        SuccessLayer* layer = openBuilt();
        tap(kContinueButton);
        EXPECT_EQ(textureOf(layer->jxBtn), "jx.png");
        EXPECT_EQ(d.neili, 50 + c.reward);
        EXPECT_EQ(d.curGuan, c.curAfter);
        EXPECT_EQ(d.passGuan, c.passAfter);
        EXPECT_EQ(d.isFirst, c.firstAfter);
        EXPECT_FALSE(d.isStarShown);
        // The expected levels are all above 0, so the fallback of 0 makes an unsaved value fail.
        EXPECT_EQ(engine::KeyValueStore::shared().getInteger("PassGuan", 0), c.passAfter);
        EXPECT_EQ(nextScreen(), "ChooseG");
        EXPECT_FLOAT_EQ(runtime_->director().activeTransition()->duration(), 0.5f);
        // A second press in the fade pays nothing more.
        layer->backToXuanguan();
        EXPECT_EQ(d.neili, 50 + c.reward);
    }
}

// The balance is followed through the whole visit: 1000 granted while the screen builds, 5 from
// prize 4, then 300 for level 1 on leaving, 1305 in all. Continue is hidden, so the player has to
// take the draw and leave by the return button.
TEST_F(SuccessTest, FirstWinAfterTheTutorialGrantsTheUpgradeMoneyAndHidesContinue) {
    Data& d = *Data::shareData();
    wonLevel(d, 1, 1, true);
    // Undoes wonLevel's setting: these two flags make the upgrade grant due, and the screen swaps
    // them when it pays.
    d.isFirstShengjiJx = true;
    d.isShengjiJx = false;
    d.neili = 0;
    d.starUnseen = false;  // the draw is free anyway while only level 1 is open
    engine::UniformRandom& random = engine::Random::game();
    for (int i = 0; i < 19; ++i) random.force(0);
    random.force(7);  // 1 + (7 & 3): prize 4

    SuccessLayer* layer = openBuilt();
    EXPECT_EQ(d.neili, 1000);
    EXPECT_TRUE(layer->hideJx);
    EXPECT_FALSE(layer->jxBtn->isVisible());
    EXPECT_FALSE(d.isFirstShengjiJx);
    EXPECT_TRUE(d.isShengjiJx);
    engine::KeyValueStore& store = engine::KeyValueStore::shared();
    // The fallbacks here are the opposite of what is expected, so a value that was not written
    // cannot pass.
    EXPECT_EQ(store.getInteger("NEILI", -1), 1000);
    EXPECT_FALSE(store.getBool("ISFIRSTSHENGJIJX", true));
    EXPECT_EQ(layer->prizeIndex, 4);

    // Hidden also means dead: a tap at the button's place starts no transition.
    tap(kContinueButton);
    EXPECT_EQ(nextScreen(), "");
    tap(kDrawButton);
    ASSERT_TRUE(runtime_->stepUntil([&] { return layer->prizePanel->isVisible(); }, 300));
    EXPECT_EQ(d.neili, 1005);
    tap(kReturnButton);
    EXPECT_EQ(d.neili, 1005 + 300);
    EXPECT_EQ(d.curGuan, 2);
    EXPECT_EQ(d.passGuan, 2);
    EXPECT_EQ(nextScreen(), "ChooseG");
}

// The prize is paid when its panel opens, so leaving before that gives it up. Only the level's own
// reward may arrive.
TEST_F(SuccessTest, ContinueDuringTheSpinLeavesWithoutThePrize) {
    Data& d = *Data::shareData();
    wonLevel(d, 3, 8, true);
    SuccessLayer* layer = openBuilt();
    tap(kDrawButton);
    ASSERT_TRUE(runtime_->stepUntil([&] { return layer->jinglingCount == 17; }, 200));
    runtime_->stepSeconds(0.5);
    // Taken after the spin has started and before leaving, so the difference holds the payments
    // made on leaving and afterwards.
    const Data before = d;
    tap(kContinueButton);
    EXPECT_EQ(nextScreen(), "ChooseG");
    const int paid = d.neili - before.neili;
    // Runs past both the moment the panel was due and the 0.5 s fade. From here on only the record
    // is read, because the screen may be gone.
    runtime_->stepSeconds(1.5);
    EXPECT_EQ(d.neili - before.neili, paid);
    EXPECT_EQ(d.feibNum, before.feibNum);
    EXPECT_EQ(d.relive, before.relive);
    EXPECT_EQ(d.jiasuNum + d.yinNum + d.huNum, before.jiasuNum + before.yinNum + before.huNum);
    EXPECT_EQ(paid, 68);  // level 3 replayed: row 4's reward only
}

// Stages 1 and 2 move the step on by one and go to the loading screen. Stage 3 sets the step back
// to 1, ends the tutorial, saves a starting stock and goes to the level select.
TEST_F(SuccessTest, TutorialWinsLoadTheNextStageThenEndTheTutorial) {
    struct Case {
        int step;
        const char* next;
        int stepAfter;
        bool tutorialAfter;
    };
    const Case cases[] = {{1, "Loading", 2, true}, {2, "Loading", 3, true}, {3, "ChooseG", 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("stage " + std::to_string(c.step));
        freshRuntime();
        Data& d = *Data::shareData();
        d.init();
        d.isJiaoxue = true;
        d.jiaoxueStep = c.step;
        d.curGuan = 1;
        d.passGuan = 1;
        // The grant would be due outside the tutorial, so the visible continue button and the
        // unchanged balance show that the tutorial holds it back.
        d.isFirstShengjiJx = true;
        const int neili = d.neili;
        SuccessLayer* layer = openBuilt();
        EXPECT_TRUE(layer->jxBtn->isVisible());  // no upgrade grant in the tutorial
        EXPECT_EQ(Data::readAllStars(1), 0);
        tap(kContinueButton);
        EXPECT_EQ(nextScreen(), c.next);
        EXPECT_FLOAT_EQ(runtime_->director().activeTransition()->duration(), 0.5f);
        EXPECT_EQ(d.jiaoxueStep, c.stepAfter);
        EXPECT_EQ(d.isJiaoxue, c.tutorialAfter);
        EXPECT_EQ(d.neili, neili);  // no level reward in the tutorial
        engine::KeyValueStore& store = engine::KeyValueStore::shared();
        if (c.tutorialAfter) {
            // Reading -1 means the key does not exist: progress inside the tutorial is not saved.
            // Stage 3 writes the key, so it has to stay the last row.
            EXPECT_EQ(store.getInteger("JIAOXUE", -1), -1);
            continue;
        }
        const std::map<std::string, int> stock = {{"RELIVE", 2}, {"BISHANUM", 2}, {"FEIBNUM", 2},
                                                  {"JIASUNUM", 1}, {"YINNUM", 1},   {"HUNUM", 1},
                                                  {"JIAOXUE", 1}};
        for (const auto& [key, value] : stock) EXPECT_EQ(store.getInteger(key.c_str(), -1), value) << key;
        EXPECT_FALSE(store.getBool("ISJIAOXUE", true));
        EXPECT_EQ(d.relive, 2);
        EXPECT_EQ(d.bishaNum, 2);
        EXPECT_EQ(d.feibNum, 2);
        EXPECT_EQ(d.jiasuNum + d.yinNum + d.huNum, 3);
    }
}

// Every prize of the draw adds to a count the save keeps; from a save at the top of its range the
// count stays at the limit instead of wrapping to a negative number.
TEST_F(SuccessTest, PrizesStopAtTheCountLimit) {
    // Pairs each prize with the member it raises, so that one loop can check them all through
    // d.*field. Prizes 1 to 4 differ in amount but share neili.
    const std::pair<int, int Data::*> prizes[] = {
        {1, &Data::neili},  {2, &Data::neili},    {3, &Data::neili},  {4, &Data::neili}, {5, &Data::feibNum},
        {6, &Data::relive}, {7, &Data::jiasuNum}, {8, &Data::yinNum}, {9, &Data::huNum},
    };
    engine::KeyValueStore& store = engine::KeyValueStore::shared();
    for (const auto& [prize, field] : prizes) {
        SCOPED_TRACE(prize);
        for (const char* key : {"NEILI", "FEIBNUM", "RELIVE", "JIASUNUM", "YINNUM", "HUNUM"})
            store.setInteger(key, INT_MAX);
        Data& d = *Data::shareData();
        // Loading already cuts INT_MAX down to the limit, so the first payment starts from exactly
        // StockCount::kMax.
        d.readData();
        SuccessLayer::payPrize(d, prize);
        EXPECT_EQ(d.*field, StockCount::kMax);
        // One below the limit, a prize of 1 lands on it exactly and a larger one would pass it;
        // both must end at the limit.
        d.*field = StockCount::kMax - 1;
        SuccessLayer::payPrize(d, prize);
        EXPECT_EQ(d.*field, StockCount::kMax);
    }
}

}  // namespace
