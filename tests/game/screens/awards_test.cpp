/*
 * Drives the daily login reward from the day arithmetic up to the layer the player taps. A date
 * becomes a day number, LoginDays::check() weighs it against the date kept in the key-value store
 * and leaves a count and a due flag in Data, and AwardsLayer pays and stamps by that count. The
 * store, Data and the fixed calendar date are shared state, so they have to be set before a screen
 * is built on them. Taps and waiting go through the runtime, which must step a frame before their
 * effect is checked.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "game/game_test.h"
#include "screens/AwardsLayer.h"
#include "screens/ChooseG.h"
#include "state/Data.h"
#include "screens/Loading.h"
#include "state/LoginDays.h"
#include "state/StockCount.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/kvstore.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/runtime.h"
#include "engine/scene.h"

namespace {

engine::KeyValueStore& store() { return engine::KeyValueStore::shared(); }

class AwardsTest : public GameTest {
protected:
    void SetUp() override {
        // The base fixture comes up before the runtime and goes down after it, so the runtime
        // never exists without it.
        GameTest::SetUp();
        runtime_ = std::make_unique<engine::Runtime>();
    }
    void TearDown() override {
        runtime_.reset();
        GameTest::TearDown();
    }
    // An empty store, as on a first start.
    void reopenStore() {
        // Closed before its directory is deleted, then opened again on the same path. The store is
        // shared, so without this a date or count written by the preceding case would decide the
        // result of the next one.
        store().close();
        std::filesystem::remove_all(dir_);
        store().open(dir_.string());
    }
    // Recognises the stamp by its texture among the layer's direct children, passing over sprites
    // that have no texture. Null means no stamp has been placed yet.
    static engine::Sprite* stampOf(const AwardsLayer* layer) {
        for (engine::Node* child : layer->children()) {
            auto* sprite = dynamic_cast<engine::Sprite*>(child);
            if (sprite && sprite->texture() && sprite->texture()->name() == "ylq.png") return sprite;
        }
        return nullptr;
    }
    // Null when no direct child is a reward layer, which is how the tests see that it was not
    // shown or has closed.
    static AwardsLayer* awardsOn(const engine::Node* parent) {
        for (engine::Node* child : parent->children())
            if (auto* layer = dynamic_cast<AwardsLayer*>(child)) return layer;
        return nullptr;
    }

    std::unique_ptr<engine::Runtime> runtime_;
};

TEST_F(AwardsTest, DayNumbersAgreeWithTheCivilCalendar) {
    // A date of zeros is day 0, just below 1 January of year 1, which is day 1. Year 1 has 365
    // days, so 1 January of year 2 is day 366.
    EXPECT_EQ(LoginDays::timeSum(0, 0, 0), 0);
    EXPECT_EQ(ChooseG::timeSum(1, 1, 1), 1);
    EXPECT_EQ(ChooseG::timeSum(2, 1, 1), 366);
    // Every day of a span with the 1900 / 2000 century rules and the leap years in between.
    using namespace std::chrono;
    // The distance from 1 January of year 1 starts at 0 where timeSum starts at 1, hence the + 1
    // in the comparison below.
    const sys_days origin = sys_days(year(1) / January / 1);
    for (sys_days d = sys_days(year(1896) / January / 1); d <= sys_days(year(2104) / December / 31); d += days(1)) {
        const year_month_day ymd(d);
        const int y = static_cast<int>(ymd.year());
        const int m = static_cast<int>(static_cast<unsigned>(ymd.month()));
        const int day = static_cast<int>(static_cast<unsigned>(ymd.day()));
        // ASSERT stops at the first wrong day. A slip in a leap rule would otherwise be reported
        // again for the thousands of days after it.
        ASSERT_EQ(LoginDays::timeSum(y, m, day), (d - origin).count() + 1) << y << "-" << m << "-" << day;
    }
    // The result is the first date minus the second, so its sign gives the direction: 1 March
    // after 29 February is 1, 31 December before 1 January is -1.
    EXPECT_EQ(ChooseG::timeSumNum(2024, 3, 1, 2024, 2, 29), 1);
    EXPECT_EQ(ChooseG::timeSumNum(2023, 12, 31, 2024, 1, 1), -1);
}

TEST_F(AwardsTest, ConsecutiveDaysCountAndPayForTheFirstFive) {
    // One start of the game on a given date. The count dd is expected from check(), in Data and in
    // the store alike; due tells whether that start earns a reward.
    struct Check {
        engine::Date today;
        int dd;
        bool due;
    };
    struct Case {
        const char* what;
        std::vector<Check> checks;
    };
    // After the first start the count moves only if the stored date is exactly the day before, yet
    // the stored date is replaced at every check. So from 1 March, the 3rd leaves the count at 1
    // but becomes the stored date, and the 4th raises it to 2. A clock set back follows the same
    // rule: 5, 4, 5 March give 1, 1, 2. A reward is due only when the count has moved and is at
    // most 5.
    const Case cases[] = {
        {"first start", {{{2026, 3, 1}, 1, true}}},
        {"next day", {{{2026, 3, 1}, 1, true}, {{2026, 3, 2}, 2, true}}},
        {"same day twice", {{{2026, 3, 1}, 1, true}, {{2026, 3, 1}, 1, false}}},
        {"a gap neither counts nor resets",
         {{{2026, 3, 1}, 1, true}, {{2026, 3, 3}, 1, false}, {{2026, 3, 4}, 2, true}}},
        {"five rewards, then none",
         {{{2026, 6, 1}, 1, true},
          {{2026, 6, 2}, 2, true},
          {{2026, 6, 3}, 3, true},
          {{2026, 6, 4}, 4, true},
          {{2026, 6, 5}, 5, true},
          {{2026, 6, 6}, 6, false},
          {{2026, 6, 7}, 7, false}}},
        {"28 February to 1 March", {{{2026, 2, 28}, 1, true}, {{2026, 3, 1}, 2, true}}},
        {"29 February to 1 March", {{{2024, 2, 29}, 1, true}, {{2024, 3, 1}, 2, true}}},
        {"28 February to 1 March in a leap year is a gap", {{{2024, 2, 28}, 1, true}, {{2024, 3, 1}, 1, false}}},
        {"31 December to 1 January", {{{2025, 12, 31}, 1, true}, {{2026, 1, 1}, 2, true}}},
        {"clock set back", {{{2026, 3, 5}, 1, true}, {{2026, 3, 4}, 1, false}, {{2026, 3, 5}, 2, true}}},
    };
    Data* data = Data::shareData();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reopenStore();
        for (const Check& check : c.checks) {
            engine::Calendar::setFixedDate(check.today);
            // Read again before each check, because one flush is expected per check, including
            // those that leave the count alone.
            const int flushes = store().flushCount();
            EXPECT_EQ(LoginDays::check(), check.dd);
            EXPECT_EQ(data->loginDays, check.dd);
            EXPECT_EQ(data->isAwardsDay, check.due);
            // The default of -1 equals no expected count, so a missing key fails here.
            EXPECT_EQ(store().getInteger("dd", -1), check.dd);
            EXPECT_EQ(store().getInteger("YEAR", 0), check.today.year);
            EXPECT_EQ(store().getInteger("MONTH", 0), check.today.month);
            EXPECT_EQ(store().getInteger("DAY", 0), check.today.day);
            EXPECT_EQ(store().flushCount(), flushes + 1);
        }
    }

    // A hand-edited date far in the future is just "not the day before": nothing counts, no hang.
    reopenStore();
    store().setInteger("YEAR", INT_MAX);
    store().setInteger("MONTH", 99);
    store().setInteger("DAY", 99);
    store().setInteger("dd", 3);
    engine::Calendar::setFixedDate({2026, 3, 1});
    EXPECT_EQ(LoginDays::check(), 3);
    EXPECT_FALSE(data->isAwardsDay);
}

TEST_F(AwardsTest, TheLoadingSceneChecksOnlyInTheTutorial) {
    engine::Calendar::setFixedDate({2026, 3, 1});
    Data* data = Data::shareData();
    for (const bool tutorial : {false, true}) {
        SCOPED_TRACE(tutorial ? "tutorial" : "level");
        reopenStore();
        // Data is one shared object, so it is reset on each pass. In the level pass getDate() then
        // has to leave the count at 0 and no reward due.
        data->init();
        data->isJiaoxue = tutorial;
        Loading* loading = Loading::create();
        ASSERT_NE(loading, nullptr);
        loading->getDate();
        EXPECT_EQ(loading->loadNum, 1.0f);  // one loading step either way
        EXPECT_EQ(store().contains("dd"), tutorial);
        EXPECT_EQ(store().flushCount(), tutorial ? 1 : 0);
        EXPECT_EQ(data->loginDays, tutorial ? 1 : 0);
        EXPECT_EQ(data->isAwardsDay, tutorial);
    }
}

TEST_F(AwardsTest, TheLevelSelectShowsTheRewardOnceAndItPaysOnce) {
    // LoginDays::check() is not called by this test: the day 1 title and the stored dd come from
    // starting the level select on this date.
    engine::Calendar::setFixedDate({2026, 3, 1});
    Data* data = Data::shareData();
    data->passGuan = 1;
    // A starting amount other than zero shows that the prize is added, not assigned: 7 + 50 = 57.
    data->neili = 7;
    data->isAwardsShow = true;
    runtime_->director().runWithScene(ChooseG::scene());
    auto* screen = dynamic_cast<ChooseG*>(runtime_->runningScene()->children().front());
    ASSERT_NE(screen, nullptr);
    AwardsLayer* awards = awardsOn(screen);
    ASSERT_NE(awards, nullptr);
    EXPECT_EQ(awards->zOrder(), 100);
    EXPECT_EQ(awards->fillColor(), (engine::Color4B{0, 0, 0, 128}));
    EXPECT_EQ(awards->title->text(), "连续1天登陆！");
    EXPECT_EQ(awards->dayStrip->getActionIndex(), 0);

    // Nothing beneath reacts while the reward is up: not even the level button.
    runtime_->stepSeconds(2.0);
    // The same point is tapped again once the layer has closed and does start a transition then,
    // so no transition here means the tap was blocked, not that it missed.
    runtime_->tap(70, 60);
    runtime_->stepFrame();
    EXPECT_EQ(runtime_->director().activeTransition(), nullptr);

    // Two quick taps on collect pay once.
    runtime_->tap(400, 80);
    runtime_->stepFrame();
    engine::Sprite* stamp = stampOf(awards);
    ASSERT_NE(stamp, nullptr);
    EXPECT_EQ(stamp->position(), engine::Point(190, 240));
    // The stamp lands at double size and has shrunk to normal 0.2 s later, well before the layer
    // closes.
    EXPECT_FLOAT_EQ(stamp->scale(), 2.0f);
    EXPECT_EQ(awards->collectButton->texture()->name(), "dlhuoqu_2.png");
    // A second payment would make the amount 107 instead of 57.
    runtime_->tap(400, 80);
    runtime_->stepFrame();
    EXPECT_EQ(data->neili, 57);
    runtime_->stepSeconds(0.2);
    EXPECT_FLOAT_EQ(stamp->scale(), 1.0f);
    EXPECT_EQ(awardsOn(screen), awards);  // still up before 0.8 s

    // With the 0.2 s and the single frames before it, this passes 0.8 s. The layer has then left
    // the screen, so awards and stamp are not to be used any more.
    runtime_->stepSeconds(0.6);
    EXPECT_EQ(awardsOn(screen), nullptr);
    EXPECT_FALSE(data->isAwardsShow);
    runtime_->tap(70, 60);
    runtime_->stepFrame();
    EXPECT_NE(runtime_->director().activeTransition(), nullptr);

    // Back on the same day: no layer, nothing paid.
    runtime_ = nullptr;
    // The old runtime has to be released in a separate step: assigning make_unique directly would
    // build the new one while the old still existed.
    runtime_ = std::make_unique<engine::Runtime>();
    // Data and the store outlive the runtime, so this visit finds the day already counted.
    runtime_->director().runWithScene(ChooseG::scene());
    EXPECT_EQ(awardsOn(runtime_->runningScene()->children().front()), nullptr);
    EXPECT_EQ(data->neili, 57);
    EXPECT_EQ(store().getInteger("dd", 0), 1);
}

TEST_F(AwardsTest, EachDayPaysItsPrizeAndStampsItsCell) {
    struct Case {
        int day;
        int prize;
        float stampX;
        int stripAction;
    };
    // The cells lie 105 apart starting at 190, so day 3 is stamped at 190 + 2 * 105 = 400. The
    // strip's action is the day minus one, except for day 6, which shows action 0.
    const Case cases[] = {
        {1, 50, 190, 0}, {2, 100, 295, 1}, {3, 200, 400, 2}, {4, 300, 505, 3}, {5, 500, 610, 4},
        {6, 0, 715, 0},  // never shown by the game; pays nothing and falls back to the first cell
    };
    Data* data = Data::shareData();
    for (const Case& c : cases) {
        SCOPED_TRACE("day " + std::to_string(c.day));
        runtime_ = nullptr;
        runtime_ = std::make_unique<engine::Runtime>();
        // Set by hand without a login check, and before the layer is built, since strip, prize and
        // stamp all depend on this count.
        data->loginDays = c.day;
        data->neili = 1000;
        engine::Scene* scene = engine::Scene::create();
        AwardsLayer* awards = AwardsLayer::create();
        scene->addChild(awards);
        runtime_->director().runWithScene(scene);
        EXPECT_EQ(awards->dayStrip->getActionIndex(), c.stripAction);
        EXPECT_EQ(AwardsLayer::prizeFor(c.day), c.prize);

        runtime_->tap(100, 400);  // beside the button: nothing
        runtime_->stepFrame();
        EXPECT_EQ(data->neili, 1000);
        runtime_->tap(400, 80);
        runtime_->stepFrame();
        // Collecting on day 6 adds 0 but still places a stamp, which is why the stamp is checked
        // for that case too.
        EXPECT_EQ(data->neili, 1000 + c.prize);
        ASSERT_NE(stampOf(awards), nullptr);
        EXPECT_EQ(stampOf(awards)->position(), engine::Point(c.stampX, 240));
    }

    // Closing from a paused main loop starts it again.
    data->isAwardsShow = true;
    engine::Scene* scene = engine::Scene::create();
    AwardsLayer* awards = AwardsLayer::create();
    scene->addChild(awards);
    runtime_->director().replaceScene(scene);
    runtime_->stepFrame();
    runtime_->director().pause();
    // Called directly rather than through a tap, as the main loop is paused. It has to resume the
    // director, clear the flag and take the layer out of its scene, so awards is not used
    // afterwards.
    awards->backToGame();
    EXPECT_FALSE(runtime_->director().isPaused());
    EXPECT_FALSE(data->isAwardsShow);
    EXPECT_TRUE(scene->children().empty());
}

// Counts and dates from a damaged save: the day's prize and the day count stop at the limit, and
// a month of INT_MIN is just another date that is not yesterday.
TEST_F(AwardsTest, DamagedCountsAndDatesNeitherWrapNorPayTwice) {
    Data* data = Data::shareData();
    data->loginDays = 5;
    // Day 5 pays 500 but only 10 fit below the limit, so the amount must end exactly at kMax.
    data->neili = StockCount::kMax - 10;
    engine::Scene* scene = engine::Scene::create();
    AwardsLayer* awards = AwardsLayer::create();
    scene->addChild(awards);
    runtime_->director().runWithScene(scene);
    runtime_->tap(400, 80);
    runtime_->stepFrame();
    EXPECT_EQ(data->neili, StockCount::kMax);

    store().setInteger("YEAR", 2026);
    store().setInteger("MONTH", INT_MIN);
    store().setInteger("DAY", 1);
    store().setInteger("dd", 2);
    engine::Calendar::setFixedDate({2026, 3, 1});
    // This check also records 1 March 2026 as the stored date. The next step needs that, because
    // it makes 2 March a consecutive day.
    EXPECT_EQ(LoginDays::check(), 2);
    EXPECT_FALSE(data->isAwardsDay);

    // The day after a day count at the limit: one more day does not wrap it.
    store().setInteger("dd", StockCount::kMax);
    engine::Calendar::setFixedDate({2026, 3, 2});
    EXPECT_EQ(LoginDays::check(), StockCount::kMax);
    EXPECT_FALSE(data->isAwardsDay);
    // A month below 1 must not give a day number earlier than January of the same year.
    EXPECT_GE(LoginDays::timeSum(2026, INT_MIN, 1), LoginDays::timeSum(2026, 1, 1));
}

}  // namespace
