// The level's map conventions on a hand-written 30 x 20 map of 40-point cells (1200 x 800 points):
// the two conversions, the player's walkability rule, the camera clamp, the depth order against
// cover and the scripted intro pans.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "game/game_test.h"
#include "state/Data.h"
#include "level/Game.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/kvstore.h"
#include "engine/log.h"
#include "engine/runtime.h"

namespace {

using engine::Point;

class GameMapTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        engine::Files::setResourceRoot(SP_TEST_FIXTURES);  // the fixture maps instead of the real ones
        Data& data = *Data::shareData();
        data.mapName = "maps/cells.tmx";
        data.xunluoNum = 2;
        data.isJiaoxue = false;
        engine::Scene* scene = Game::scene();
        scene->setTag(1000);
        runtime_.director().runWithScene(scene);
        game_ = dynamic_cast<Game*>(runtime_.nodeByTags({Game::kTagGame}));
        ASSERT_NE(game_, nullptr);
        ASSERT_NE(game_->mMap, nullptr);
        runtime_.stepFrame();
    }
    void TearDown() override {
        runtime_.shutdown();
        GameTest::TearDown();
    }

    ActionManager* hero() const { return game_->player(); }

    engine::Runtime runtime_;
    Game* game_ = nullptr;
};

TEST_F(GameMapTest, PointsAndTilesConvertByTruncating) {
    struct Case {
        Point point;
        Point tile;
    };
    const Case toTile[] = {
        {{36, 700}, {0, 2}},      // 0.9 cell widths is still column 0
        {{40, 700}, {1, 2}},
        {{100, 799.5f}, {2, 0}},  // the top row of pixels is row 0
        {{100, 800}, {2, 0}},
        {{100, 0.5f}, {2, 19}},
        {{1199, 1}, {29, 19}},
    };
    for (const Case& c : toTile) {
        EXPECT_EQ(game_->changePointToMap(c.point), c.tile) << c.point.x << "," << c.point.y;
    }
    const Case toPoint[] = {
        {{20, 780}, {0, 0}},  // the centre of the top-left cell
        {{220, 380}, {5, 10}},
        {{1180, 20}, {29, 19}},
    };
    for (const Case& c : toPoint) EXPECT_EQ(game_->positonForTileCoord(c.tile), c.point);
}

TEST_F(GameMapTest, WalkabilityFollowsCoverFirstThenWalls) {
    struct Case {
        Point tile;
        bool walkable;
        const char* what;
    };
    const Case cases[] = {
        {{0, 0}, true, "a cell without properties"},
        {{1, 0}, false, "wall"},
        {{2, 0}, true, "cover"},
        {{3, 0}, true, "wall and cover"},
        {{4, 0}, true, "turning cell"},
        {{10, 5}, true, "no cell"},
        {{-1, 0}, false, "left of the map"},
        {{30, 0}, false, "right of the map"},
        {{0, 20}, false, "below the map"},
        {{0, -1}, false, "above the map"},
    };
    for (const Case& c : cases) EXPECT_EQ(game_->isCanMove(c.tile), c.walkable) << c.what;
}

TEST_F(GameMapTest, CameraIsClampedAtAllFourEdges) {
    struct Case {
        Point centre;
        Point view;
    };
    const Case cases[] = {
        {{0, 0}, {0, 0}},              // bottom-left corner
        {{600.7f, 400.2f}, {-200, -160}},  // free, truncated
        {{10, 500}, {0, -260}},        // left edge
        {{700, 30}, {-300, 0}},        // bottom edge
        {{1190, 400}, {-400, -160}},   // right edge: x stops at W - w/2
        {{700, 790}, {-300, -320}},    // top edge: y stops at H - h/2
        {{1200, 800}, {-400, -320}},   // top-right corner
    };
    for (const Case& c : cases) {
        game_->setViewPointCenter(c.centre);
        EXPECT_EQ(viewPoint, c.view) << c.centre.x << "," << c.centre.y;
        EXPECT_EQ(game_->mMap->position(), c.view);
    }
}

TEST_F(GameMapTest, DepthFollowsCoverAndTheCameraFollowsHer) {
    const Point cover(220, 380), plain(260, 380), wallCover(300, 380), open(500, 500);
    struct Case {
        Point at;
        int zBefore;
        bool alive;
        int zAfter;
        const char* what;
    };
    const Case cases[] = {
        {cover, 50, true, 0, "onto cover: behind the scenery"},
        {wallCover, 50, true, 0, "wall and cover is cover"},
        {plain, 0, true, 0, "a cell without cover keeps her behind"},
        {open, 0, true, 50, "no cell: in front again"},
        {open, 49, true, 50, "no cell from 49"},
        {plain, 50, true, 50, "a plain cell keeps her in front"},
        {cover, 50, false, 50, "dead: always in front"},
    };
    ActionManager* she = hero();
    ASSERT_NE(she, nullptr);
    for (const Case& c : cases) {
        playerLive = c.alive;
        she->setPosition(c.at);
        game_->mMap->reorderChild(she, c.zBefore);
        game_->updateZ();
        EXPECT_EQ(she->zOrder(), c.zAfter) << c.what;
    }
    playerLive = true;
    she->setPosition(open);
    game_->updateZ();
    EXPECT_EQ(viewPoint, Point(-100, -260));

    // The dart is drawn in front the lower it flies: z = int(mFeibz - (y - 10) / 81).
    ActionManager* dart = game_->feibiao();
    ASSERT_NE(dart, nullptr);
    const struct {
        float y;
        int z;
    } darts[] = {{10, 50}, {91, 49}, {800, 40}, {-71, 51}};
    for (const auto& d : darts) {
        dart->setPosition(300, d.y);
        game_->updateZ();
        EXPECT_EQ(dart->zOrder(), d.z) << d.y;
    }
    mFeibz = 0;  // over cover
    dart->setPosition(300, 91);
    game_->updateZ();
    EXPECT_EQ(dart->zOrder(), -1);
}

TEST_F(GameMapTest, ThePlayerStartsOnHerMarkWithTheCameraOnHer) {
    ActionManager* she = hero();
    ASSERT_NE(she, nullptr);
    EXPECT_EQ(she->position(), Point(100, 100));
    EXPECT_EQ(she->zOrder(), 50);
    EXPECT_EQ(game_->mMap->position(), Point(0, 0));
    ASSERT_EQ(pa.size(), 2u);
    EXPECT_EQ(pa[1], Point(420, 620));
}

// The level intro: out to the half of the map where the boss is (wait 1 s, 250 points a second),
// "点击继续"; then back to where the map was, and the prompt that starts play.
TEST_F(GameMapTest, IntroPansOutToTheBossAndBack) {
    struct Case {
        float bossY;
        float targetY;
    };
    for (const Case c : {Case{479, 0}, Case{480, -320}}) {
        game_->setViewPointCenter(Point(600, 400));  // map at (-200, -160)
        moveMapTo = true;
        mapCanmove = true;  // as when the intro pans: nothing has handed over to play yet
        begingame = false;
        isjiguanMove = false;
        game_->mTipLabel->setVisible(false);
        game_->moveMapview(Point(900, c.bossY));
        EXPECT_FLOAT_EQ(mapMoveTime, std::abs(-160 - c.targetY) / 250);
        EXPECT_EQ(mapPoint, Point(-200, -160));
        runtime_.stepSeconds(1.0 + mapMoveTime);
        runtime_.stepFrames(2);
        EXPECT_EQ(game_->mMap->position(), Point(0, c.targetY)) << c.bossY;
        EXPECT_TRUE(begingame);
        EXPECT_TRUE(moveMapTo);
        EXPECT_TRUE(game_->mTipLabel->isVisible());
        EXPECT_EQ(game_->mTipLabel->text(), "点击继续");
    }

    // The first tap pans back over the same duration and then asks for the tap that starts play.
    moveMapTo = false;
    begingame = false;
    game_->moveMapview(mapPoint);
    runtime_.stepSeconds(mapMoveTime);
    runtime_.stepFrames(2);
    EXPECT_EQ(game_->mMap->position(), Point(-200, -160));
    EXPECT_EQ(game_->mTipLabel->text(), "点击主角开始游戏");
    EXPECT_TRUE(begintouch);
    EXPECT_FALSE(mapCanmove);
    EXPECT_FALSE(moveMapTo);
}

// A hazard introduction pans to the top of the map whatever point it is given, and back to where
// the map was over the same duration.
TEST_F(GameMapTest, HazardIntroductionPansToTheTopAndBack) {
    game_->setViewPointCenter(Point(600, 300));  // map at (-200, -60)
    isjiguanMove = true;
    moveMapTo = true;
    game_->moveMapview(Point(900, 100));
    EXPECT_FALSE(moveMapTo);
    EXPECT_FLOAT_EQ(mapMoveTime, 260.0f / 250);
    EXPECT_EQ(mapPoint, Point(-200, -60));
    runtime_.stepSeconds(mapMoveTime);
    runtime_.stepFrames(2);
    EXPECT_EQ(game_->mMap->position(), Point(0, -320));

    game_->moveMapview(mapPoint);
    EXPECT_TRUE(moveMapTo);
    EXPECT_FALSE(isjiguanMove);
    runtime_.stepSeconds(mapMoveTime);
    runtime_.stepFrames(2);
    EXPECT_EQ(game_->mMap->position(), Point(-200, -60));
}

}  // namespace
