// The thrown dart and the traps' projectiles on the arena map: where the dart waits, 13 points per
// frame, parking at the first row or column and past the far edges, the wall that ends a flight,
// cover lowering the shared depth base, the re-launch that keeps the flight timer, the shared
// direction and the trap projectile's fall, and the boss killed on the way.
#include <string>
#include <vector>

#include "opponents/BossDart.h"
#include "engine/director.h"
#include "engine/texture.h"
#include "game/fixtures/bosses/arena_scene.h"

namespace {

using engine::Point;

const char* const kFlight = "Biao::updateFeibiao";

class DartTest : public BossArenaTest {
protected:
    void SetUp() override {
        BossArenaTest::SetUp();
        dart_ = addPlayerDart(map_);
        ASSERT_NE(dart_, nullptr);
    }

    // What the level does on the throw's third frame: place, flying action, launch.
    void throwDart(Point from, int flightAction) {
        dart_->playActionIndex(flightAction, -1);
        dart_->setPosition(from);
        launchPlayerDart(dart_, flightAction);
    }

    // Records the dart every frame, after its own flight step (this timer comes later).
    void watch() {
        tick_->schedule("watch", [this](float) {
            seen_.push_back(dart_->position());
            depth_.push_back(mFeibz);
        }, 0);
    }

    // Frames until the dart is hidden, at most `limit`.
    int framesUntilHidden(int limit) {
        for (int n = 1; n <= limit; ++n) {
            runtime_.stepFrame();
            if (!dart_->isVisible()) return n;
        }
        return -1;
    }

    int column(float x) const { return static_cast<int>(x / 40); }

    Biao* dart_ = nullptr;
    std::vector<Point> seen_;
    std::vector<int> depth_;
};

TEST_F(DartTest, WaitsHiddenOffTheMapBoundToItAndToTheSharedDepth) {
    EXPECT_EQ(dart_->parent(), map_);
    EXPECT_EQ(map_->childByTag(888), dart_);
    EXPECT_EQ(dart_->zOrder(), 49);
    EXPECT_EQ(dart_->position(), Point(-50, -50));
    EXPECT_FLOAT_EQ(dart_->scale(), 0.7f);
    EXPECT_FALSE(dart_->isVisible());
    EXPECT_EQ(dart_->getFileName(), "biao.ani");
    ASSERT_EQ(dart_->textures.size(), 1u);
    EXPECT_EQ(dart_->textures[0]->name(), "biao.png");
    EXPECT_EQ(dart_->biaoKind, Biao::kDart);
    EXPECT_EQ(dart_->zOrderRef, &mFeibz);
    EXPECT_EQ(dart_->tileMap, map_);
    EXPECT_EQ(dart_->luojiLayer, map_->layerNamed("luoji"));
    EXPECT_FALSE(dart_->isScheduled(kFlight));

    Biao* arrow = addTrapBiao(map_, "qiang1.ani", "qiangbiao.png", 1, 5004, 0.8f);
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(arrow->biaoKind, Biao::kTrap);
    EXPECT_EQ(arrow->zOrderRef, &mFeibz);
    EXPECT_EQ(arrow->tag(), 5004);
    EXPECT_EQ(arrow->zOrder(), 1);
    EXPECT_FLOAT_EQ(arrow->scale(), 0.8f);
    EXPECT_EQ(arrow->position(), Point(-50, -50));
    EXPECT_FALSE(arrow->isVisible());
}

TEST_F(DartTest, FliesThirteenPointsAFrameAndParksAtTheEdgeRowsAndColumns) {
    struct Case {
        int action;   // flying action: 0 right, 1 left, 2 down, 3 up
        Point from;   // open ground all the way to the edge
        Point step;
        int parksAfter;  // frames
    };
    const Case cases[] = {
        {0, {200, 300}, {13, 0}, 48},   // 811 is past the last column (x 800)
        {1, {200, 300}, {-13, 0}, 14},  // 31 is in the first column
        {3, {300, 300}, {0, 13}, 12},   // 443 is in the first row
        {2, {300, 300}, {0, -13}, 25},  // the last row is inside; -12 is below the map
    };
    start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        throwDart(c.from, c.action);
        EXPECT_FALSE(dart_->isVisible());  // shown by its first step
        runtime_.stepFrames(5);
        EXPECT_TRUE(dart_->isVisible());
        EXPECT_EQ(dart_->position(), c.from + c.step * 5);
        EXPECT_EQ(dart_->getActionIndex(), c.action);
        EXPECT_EQ(framesUntilHidden(100) + 5, c.parksAfter);
        EXPECT_EQ(dart_->position(), Point(-50, -50));
        // Parked, not stopped: the steps go on and keep it there until the next throw.
        EXPECT_TRUE(dart_->isScheduled(kFlight));
        runtime_.stepFrames(10);
        EXPECT_FALSE(dart_->isVisible());
        EXPECT_EQ(dart_->position(), Point(-50, -50));
    }
}

TEST_F(DartTest, CoverDrawsItBehindAndTheWallEndsTheFlight) {
    start();
    throwDart(Point(200, 60), 0);  // along row 10: cover at column 10, the wall at column 16
    watch();
    const int hidden = framesUntilHidden(100);
    // 200 + 13 * 34 = 642 is on the wall: the 35th step's test ends the flight there.
    EXPECT_EQ(hidden, 35);
    EXPECT_EQ(dart_->position(), Point(-50, -50));
    EXPECT_FALSE(dart_->isScheduled(kFlight));
    EXPECT_TRUE(engine::logContains("碰撞块，飞镖消失！"));
    EXPECT_TRUE(engine::logContains("飞镖被遮挡"));
    EXPECT_TRUE(engine::logContains("*****飞镖位置:(10,10)******"));

    // Each step tested the cell it started from: behind the cover there, in front elsewhere.
    ASSERT_EQ(seen_.size(), 35u);
    int behind = 0;
    for (std::size_t i = 0; i + 1 < seen_.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen_[i].x, 200 + 13.0f * static_cast<float>(i + 1));
        const bool overCover = column(seen_[i].x - 13) == 10;
        EXPECT_EQ(depth_[i], overCover ? 0 : 50);
        behind += overCover;
    }
    EXPECT_EQ(behind, 3);  // 408, 421, 434

    // It does not come back by itself.
    runtime_.stepFrames(30);
    EXPECT_FALSE(dart_->isVisible());
    EXPECT_EQ(dart_->position(), Point(-50, -50));
}

TEST_F(DartTest, RelaunchKeepsTheOneFlightTimerAndItsPlace) {
    start();
    throwDart(Point(200, 300), 0);
    runtime_.stepFrames(2);
    watch();  // scheduled after the flight: sees each step already made
    // The level launches again on every tick the throw stays on its third frame.
    tick_->schedule("relaunch", [this](float) { launchPlayerDart(dart_, 0); }, 0);
    launchPlayerDart(dart_, 0);
    runtime_.stepFrames(4);
    tick_->unschedule("relaunch");
    launchPlayerDart(dart_, 0);
    runtime_.stepFrames(2);
    ASSERT_EQ(seen_.size(), 6u);
    for (std::size_t i = 0; i < seen_.size(); ++i) EXPECT_EQ(seen_[i], Point(200 + 13.0f * static_cast<float>(i + 3), 300));
    std::size_t flights = 0;
    for (const engine::TimerInfo& timer : engine::Director::instance().scheduler().timersOf(dart_))
        flights += timer.name == kFlight;
    EXPECT_EQ(flights, 1u);
}

TEST_F(DartTest, TrapTurnsTheFlyingDartDownAndFallsFourUntilCover) {
    Biao* bolt = addTrapBiao(map_, "dianliu.ani", "dianliu.png", 49, engine::kNoTag, 1.0f);
    ASSERT_NE(bolt, nullptr);
    start();
    throwDart(Point(300, 300), 0);
    runtime_.stepFrame();
    ASSERT_EQ(dart_->position(), Point(313, 300));

    // The bolt drops over the corridor's cover (10,10), 4 points above it.
    bolt->setPosition(420, 84);
    bolt->setVisible(true);
    bolt->fasheBiao();
    bolt->moveToDown();
    EXPECT_TRUE(mDown);
    EXPECT_FALSE(mRight);
    runtime_.stepFrame();
    EXPECT_EQ(dart_->position(), Point(313, 287));
    EXPECT_EQ(bolt->position(), Point(420, 80));
    EXPECT_TRUE(bolt->isVisible());
    runtime_.stepFrame();  // the bolt's test finds the cover: gone, unlike the dart
    EXPECT_EQ(dart_->position(), Point(313, 274));
    EXPECT_FALSE(bolt->isVisible());
    EXPECT_EQ(bolt->position(), Point(-50, -50));
    EXPECT_FALSE(bolt->isScheduled(kFlight));
    EXPECT_EQ(mFeibz, 0);
}

TEST_F(DartTest, DartKillsTheBossOnItsWayAndFliesOn) {
    engine::RefVector<ActionManager> bosses;
    ASSERT_EQ(addLevelBosses(map_, *Data::shareData(), bosses), 1);
    auto* boss = dynamic_cast<Boss*>(bosses[0]);
    ASSERT_NE(boss, nullptr);
    boss->setPosition(520, 60);
    float hitAt = 0;
    // The combat check of the main tick, against the living boss only.
    everyTick([&] {
        if (!boss->isDead && dartHitsBoss(boss, dart_)) hitAt = dart_->position().x;
    });
    start();
    runtime_.stepFrames(10);
    EXPECT_FALSE(boss->isDead);  // the parked dart is far away
    throwDart(Point(200, 60), 0);
    runtime_.stepFrames(28);
    EXPECT_TRUE(boss->isDead);
    EXPECT_EQ(boss->getActionIndex(), Boss::kDie);
    EXPECT_EQ(boss->zBase, 1);
    EXPECT_GT(hitAt, 470);
    EXPECT_LT(hitAt, 560);
    EXPECT_TRUE(dart_->isVisible());
    EXPECT_GT(dart_->position().x, 520);
    EXPECT_EQ(framesUntilHidden(20), 7);  // on to the wall: 35 steps in all
}

}  // namespace
