/*
 * Runs the level select screen against progress and ratings prepared in Data, and checks what it
 * draws and where it leads. Each case starts a fresh runtime, fills the shared Data object, and
 * only then builds the screen, because buttons, locks and star marks are made from those values.
 * After that the runtime is stepped to let animations, delayed steps and scene transitions happen.
 * The day is already checked in during setup, so the reward layer does not block the taps.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>

#include <unistd.h>

#include "game/game_test.h"
#include "screens/ChooseG.h"
#include "state/Data.h"
#include "screens/ShopLayer.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/kvstore.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/runtime.h"
#include "engine/transition.h"

namespace {

constexpr engine::Date kToday{2026, 5, 10};

class ChooseLevelTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // Already checked in today: no reward layer over the screen.
        checkedInOn(kToday, 9);
        // The audio log is shared, so calls recorded before this test are dropped.
        engine::Audio::instance().clearCalls();
        freshRuntime();
    }
    void TearDown() override {
        runtime_.reset();
        GameTest::TearDown();
    }
    // One runtime at a time: the old one goes before the next starts.
    void freshRuntime() {
        runtime_.reset();
        runtime_ = std::make_unique<engine::Runtime>();
    }
    ChooseG* start() {
        runtime_->director().runWithScene(ChooseG::scene());
        return current();
    }
    // Null when no scene is running, when the scene is empty, or when its first child is another
    // kind of layer, as after leaving for the menu.
    ChooseG* current() const {
        engine::Scene* scene = runtime_->runningScene();
        return scene && !scene->children().empty() ? dynamic_cast<ChooseG*>(scene->children().front()) : nullptr;
    }
    // An empty name stands for a missing sprite or texture, so a failed lookup shows up as a
    // mismatch in the comparison instead of a crash.
    static std::string textureOf(const engine::Sprite* sprite) {
        return sprite && sprite->texture() ? sprite->texture()->name() : "";
    }

    std::unique_ptr<engine::Runtime> runtime_;
};

TEST_F(ChooseLevelTest, ButtonsMarksAndLocksFollowProgressAndStars) {
    // Marker points of "chooseMap.csv" for the levels checked below.
    const std::map<int, engine::Point> points = {
        {1, {46, 100}}, {5, {430, 100}}, {6, {526, 100}}, {12, {430, 196}}, {25, {622, 388}}, {30, {142, 388}}};
    const std::map<int, const char*> images = {{1, "x01.png"}, {5, "x01.png"}, {6, "x02.png"},
                                               {12, "x04.png"}, {25, "x02.png"}, {30, "x03.png"}};
    const std::map<int, const char*> lockImages = {
        {6, "suo12.png"}, {12, "suo28.png"}, {18, "suo44.png"}, {24, "suo63.png"}, {30, "suo86.png"}};
    struct Case {
        int passGuan;
        std::set<int> locked;
    };
    // Every sixth level stays locked until progress reaches it. The cases 5 and 6 sit on either
    // side of that border: with 5 the lock on level 6 is there, with 6 it is gone.
    const Case cases[] = {
        {1, {6, 12, 18, 24, 30}},
        {5, {6, 12, 18, 24, 30}},
        {6, {12, 18, 24, 30}},
        {30, {}},
    };
    // Stored ratings; a hand-edited 9 shows as three stars.
    const std::map<int, int> stars = {{1, 3}, {2, 1}, {5, 2}, {4, 9}, {12, 3}};
    // A rated level rests on its star count plus 3, so one star gives 4 and three give 6. The
    // stored 9 is limited to 3 first and gives 6 as well. Levels missing here have no rating and
    // are expected at 0.
    const std::map<int, int> restingAction = {{1, 6}, {2, 4}, {5, 5}, {4, 6}, {12, 6}};

    for (const Case& c : cases) {
        SCOPED_TRACE("passGuan " + std::to_string(c.passGuan));
        freshRuntime();
        Data::shareData()->passGuan = c.passGuan;
        // Ratings are stored for levels beyond the current progress too, since an unlocked level
        // has a star mark whether or not it has a button yet.
        for (const auto& [level, s] : stars) Data::saveAllStars(level, s);

        ChooseG* screen = start();
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->map->getActionIndex(), c.passGuan - 1);
        ASSERT_EQ(screen->levelButtons.size(), static_cast<std::size_t>(c.passGuan));
        for (const auto& [level, point] : points) {
            // Buttons exist only up to passGuan, so a higher level would index past the end of
            // levelButtons.
            if (level > c.passGuan) continue;
            engine::Sprite* button = screen->levelButtons[static_cast<std::size_t>(level - 1)];
            EXPECT_EQ(button->position(), point) << "level " << level;
            EXPECT_EQ(button->anchor(), engine::Point(0, 1));
            EXPECT_EQ(textureOf(button), images.at(level)) << "level " << level;
        }
        for (int level = 1; level <= ChooseG::kLevels; ++level) {
            const bool locked = c.locked.count(level) > 0;
            // Each level has either a lock or a star mark, never both and never neither; the sum
            // of 30 further down confirms that no extra ones were made.
            EXPECT_EQ(screen->lockOf(level) != nullptr, locked) << "level " << level;
            EXPECT_EQ(screen->starMarkOf(level) == nullptr, locked) << "level " << level;
            if (locked) {
                EXPECT_EQ(textureOf(screen->lockOf(level)), lockImages.at(level));
            } else {
                const int expected = restingAction.count(level) ? restingAction.at(level) : 0;
                EXPECT_EQ(screen->starMarkOf(level)->getActionIndex(), expected) << "level " << level;
            }
        }
        EXPECT_EQ(screen->starMarks.size() + screen->locks.size(), 30u);
        if (c.locked.count(6)) {
            // The lock sits 30 to the right of and 55 below the level's marker point (526, 100).
            const engine::Point lock = screen->lockOf(6)->position();
            EXPECT_EQ(lock, engine::Point(556, 45));
        }

        // The newest level and the arrow wait for the map to finish drawing the way.
        engine::Sprite* newest = screen->levelButtons.back();
        EXPECT_FALSE(newest->isVisible());
        EXPECT_FALSE(screen->arrow->isVisible());
        // Covers all buttons but the newest. Writing i + 1 < size() avoids an unsigned size() - 1,
        // and with a single button the loop does not run.
        for (std::size_t i = 0; i + 1 < screen->levelButtons.size(); ++i)
            EXPECT_TRUE(screen->levelButtons[i]->isVisible());
        // Gives the map at most 600 frames to finish. The extra frame after it lets the screen
        // notice the end and show the button and arrow.
        ASSERT_TRUE(runtime_->stepUntil([&] { return !screen->map->getIsPlay(); }, 600));
        runtime_->stepFrame();
        EXPECT_TRUE(newest->isVisible());
        EXPECT_TRUE(screen->arrow->isVisible());
        EXPECT_EQ(screen->arrow->position(), newest->position() + engine::Point(30, 0));
        EXPECT_FLOAT_EQ(screen->arrow->scale(), ChooseG::kArrowScale);
        // The polling has to end once the button and arrow are shown.
        EXPECT_FALSE(screen->isScheduled("ChooseG::updateUI"));
    }
}

TEST_F(ChooseLevelTest, TapsAndKeysLeaveForTheRightScene) {
    struct Case {
        const char* what;
        engine::Point tap;  // (-1, -1): the back key
        const char* nextLayer;  // null: the screen stays
        const char* transition;
        float duration;
        int curGuan;
    };
    // Markers are the top left corners of the buttons, so the taps add to x and subtract from y to
    // land inside: level 3 at (238, 100) is tapped at (268, 77). The exit button and the back key
    // both lead to the menu but with different fade times.
    const Case cases[] = {
        {"level 3 button", {238 + 30, 100 - 23}, "Loading", "tile-fade", 1.0f, 3},
        {"level 4 button", {334 + 28, 100 - 22}, "Loading", "tile-fade", 1.0f, 4},
        {"unopened level 6", {526 + 30, 100 - 23}, nullptr, nullptr, 0, 1},
        {"exit button", {750, 430}, "Menu", "fade", 0.1f, 1},
        {"back key", {-1, -1}, "Menu", "fade", 0.5f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshRuntime();
        Data* data = Data::shareData();
        // Levels 1 to 5 are open, so level 6 has no button to hit. curGuan starts at 1 so that a
        // change to 3 or 4 can only come from the tap.
        data->passGuan = 5;
        data->curGuan = 1;
        ASSERT_NE(start(), nullptr);
        // Cleared after the screen is built, so that the sound checked below belongs to the tap.
        engine::Audio::instance().clearCalls();

        if (c.tap.x < 0) {
            runtime_->keyBack();
        } else {
            runtime_->tap(c.tap.x, c.tap.y);
        }
        runtime_->stepFrame();
        EXPECT_EQ(data->curGuan, c.curGuan);
        engine::TransitionScene* transition = runtime_->director().activeTransition();
        if (!c.nextLayer) {
            EXPECT_EQ(transition, nullptr);
            // A few more frames make sure that no delayed scene change follows the ignored tap.
            runtime_->stepFrames(5);
            EXPECT_NE(current(), nullptr);
            continue;
        }
        ASSERT_NE(transition, nullptr);
        EXPECT_STREQ(transition->kind(), c.transition);
        EXPECT_FLOAT_EQ(transition->duration(), c.duration);
        // The click sound is checked for taps only, not for the back key.
        if (c.tap.x >= 0) {
            const std::vector<std::string> effects = engine::Audio::instance().effectsPlayed();
            EXPECT_EQ(effects, std::vector<std::string>{"btn.mp3"});
        }
        // The target layer is looked up only after the transition has ended, when the new scene is
        // the running one.
        ASSERT_TRUE(runtime_->stepUntil([&] { return runtime_->director().activeTransition() == nullptr; }, 120));
        engine::Scene* scene = runtime_->runningScene();
        ASSERT_TRUE(scene && !scene->children().empty());
        EXPECT_EQ(scene->children().front()->className(), c.nextLayer);
    }
}

TEST_F(ChooseLevelTest, AWinPlaysItsStarsOnceAndTheFirstUpgradeOpensTheShop) {
    struct Case {
        const char* what;
        bool isStarShown;
        int curGuan;
        int wonStars;
        bool isShengjiJx;
        int yinGrade;
        int expectedAction;  // of the won level's mark
        bool shop;
    };
    // The mark plays the action numbered like the star count the first time and rests on that
    // number plus 3 later: two stars give 2, then 5. The shop needs both the isShengjiJx flag and
    // a yinGrade still at 1, so the last case with grade 2 opens nothing.
    const Case cases[] = {
        {"won level 3 with two stars", false, 4, 2, false, 1, 2, false},
        {"back from the menu", true, 4, 2, false, 1, 5, false},
        {"first upgrade due", false, 2, 1, true, 1, 1, true},
        {"a skill already upgraded", false, 2, 1, true, 2, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshRuntime();
        engine::clearCapturedLog();
        Data* data = Data::shareData();
        data->passGuan = c.curGuan;
        data->curGuan = c.curGuan;
        data->isStarShown = c.isStarShown;
        data->isShengjiJx = c.isShengjiJx;
        data->yinGrade = c.yinGrade;
        // The level just won is the one before curGuan, so with curGuan 4 the rating goes to level
        // 3 and that mark is examined.
        Data::saveAllStars(c.curGuan - 1, c.wonStars);

        ChooseG* screen = start();
        ASSERT_NE(screen, nullptr);
        ActionManager* mark = screen->starMarkOf(c.curGuan - 1);
        ASSERT_NE(mark, nullptr);
        EXPECT_EQ(mark->getActionIndex(), c.expectedAction);
        // Showing the stars sets this flag, which keeps them from playing again on the next visit.
        EXPECT_TRUE(data->isStarShown);
        if (!c.isStarShown) {
            EXPECT_FLOAT_EQ(mark->getActionSpeed(), 0.05f);
        }

        // The two checks, at 1.7 s and 1.9 s after the start, bracket the moment the shop opens.
        // It must be absent at the first even in the case that opens it later.
        runtime_->stepSeconds(1.7);
        EXPECT_EQ(dynamic_cast<ShopLayer*>(screen->childByTag(ChooseG::kShopTag)), nullptr);
        runtime_->stepSeconds(0.2);
        EXPECT_EQ(dynamic_cast<ShopLayer*>(screen->childByTag(ChooseG::kShopTag)) != nullptr, c.shop);
    }
}

}  // namespace
