// The ninja's movement on the level layer, driven like a player drives it: the intro taps and the
// tap that starts play, joystick drags (eight sectors, probes, bounds, walls), tap-to-move along
// the found path, and the stage-3 checkpoints. Most cases run on "walk.tmx" (1200 x 600, one
// wall); the figures and pictures are the real ones.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include "state/Data.h"
#include "level/Game.h"
#include "controls/HRocker.h"
#include "tables/XCSVParse.h"
#include "controls/XControlLayer.h"
#include "game/level/pre_level_shop.h"
#include "engine/action.h"
#include "engine/actions.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/kvstore.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/texture.h"
#include "engine/trace.h"

namespace {

namespace fs = std::filesystem;
using engine::Point;

constexpr float kSpeed = 6.5f;  // joystick points per main tick
ActionManager* figure(engine::Node* node) { return dynamic_cast<ActionManager*>(node); }

// Where she stands still after walking the given way.
int standingAfter(int walk) { return walk == 1 ? 0 : walk == 7 ? 6 : walk == 12 ? 11 : walk == 17 ? 16 : walk; }

// The walking action of a step from `from` to `to` in tap mode.
int walkTowards(Point from, Point to) {
    const float dx = to.x - from.x;
    const float dy = to.y - from.y;
    if (static_cast<int>(std::fabs(dy)) < static_cast<int>(std::fabs(dx))) return dx > 0 ? 1 : 17;
    return dy > 0 ? 12 : 7;
}

float stepUlps(float v, int n) {
    for (; n > 0; --n) v = std::nextafter(v, 1e9f);
    for (; n < 0; ++n) v = std::nextafter(v, -1e9f);
    return v;
}

// A finger 100 points from the centre whose angle, as the joystick computes it, is exactly
// `angle`; searched ulp by ulp around the ideal point. None when no nearby finger gives it.
std::optional<Point> fingerExactlyAt(Point centre, float angle) {
    const float x0 = centre.x + 100 * std::cos(angle);
    const float y0 = centre.y + 100 * std::sin(angle);
    std::vector<float> xs, ys;
    for (int i = -100; i <= 100; ++i) {
        xs.push_back(stepUlps(x0, i));
        ys.push_back(stepUlps(y0, i));
    }
    for (float x : xs)
        for (float y : ys)
            if (HRocker::getRad(centre, Point(x, y)) == angle) return Point(x, y);
    return std::nullopt;
}

class MovementTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::setLogToStderr(false);
        engine::clearCapturedLog();
        // One resource root with the real resources and the fixture maps under "fixture_maps/".
        const std::string tag = std::to_string(getpid());
        root_ = fs::temp_directory_path() / ("sp_movement_root_" + tag);
        fs::remove_all(root_);
        fs::create_directories(root_);
        for (const fs::directory_entry& entry : fs::directory_iterator(SP_RESOURCE_ROOT))
            fs::create_symlink(entry.path(), root_ / entry.path().filename());
        fs::create_directory_symlink(fs::path(SP_TEST_FIXTURES) / "maps", root_ / "fixture_maps");
        engine::Files::setResourceRoot(root_.string());

        store_ = fs::temp_directory_path() / ("sp_movement_store_" + tag);
        fs::remove_all(store_);
        engine::KeyValueStore::shared().open(store_.string());
        Data& data = *Data::shareData();
        data.init();
        data.curGuan = 1;
        data.isJiaoxue = false;
        data.mapName = "fixture_maps/walk.tmx";
        data.baobiaoNum = 0;
        data.xunluoNum = 0;
        data.bossNum = 1;
    }
    void TearDown() override {
        engine::Trace::setEnabled(false);
        engine::Trace::clear();
        runtime_.shutdown();
        engine::KeyValueStore::shared().close();
        fs::remove_all(store_);
        fs::remove_all(root_);
    }

    // The level scene around a new Game in the given control mode, one frame in. A level already
    // running leaves first, as it would for the loading scene.
    Game* enterLevel(int mode) {
        if (runtime_.runningScene()) {
            runtime_.director().replaceScene(engine::Scene::create());
            runtime_.stepFrame();
        }
        Data::shareData()->controlModel = mode;
        game_ = engine::createNode<Game>();
        engine::Scene* scene = engine::Scene::create();
        scene->addChild(game_, 0, Game::kTagGame);
        scene->setTag(1000);
        if (runtime_.runningScene())
            runtime_.director().replaceScene(scene);
        else
            runtime_.director().runWithScene(scene);
        runtime_.stepFrame();
        if (!Data::shareData()->isJiaoxue) {
            EXPECT_TRUE(closePreLevelShop(runtime_, *game_));
        }
        return game_;
    }

    ActionManager* she() const { return game_->player(); }
    Point onScreen(Point mapPoint) const { return mapPoint + game_->mMap->position(); }
    void tapScreen(Point p) {
        runtime_.tap(p.x, p.y, 9);
        runtime_.stepFrame();
    }
    void tapMapPoint(Point p) { tapScreen(onScreen(p)); }

    // The whole intro of this map: the pan up to the boss, the tap that pans back, the tap on her.
    void playThroughTheIntro() {
        ASSERT_TRUE(runtime_.stepUntil([] { return begingame; }, 600));
        tapScreen(Point(400, 300));
        ASSERT_TRUE(runtime_.stepUntil([] { return begintouch && begingame; }, 600));
        tapMapPoint(she()->position());
        ASSERT_TRUE(beginMove);
        runtime_.stepFrame();
        engine::clearCapturedLog();
    }

    // Every main tick of the coming frame (from the trace).
    int mainTicksIn(const std::function<void()>& frame) {
        engine::Trace::clear();
        frame();
        int ticks = 0;
        for (const std::string& line : engine::Trace::lines())
            if (line.find(" timer Game#1010 Game::mUpdate") != std::string::npos) ++ticks;
        return ticks;
    }

    engine::Runtime runtime_;
    fs::path root_;
    fs::path store_;
    Game* game_ = nullptr;
};

// --- The intro and the start of play ---------------------------------------------------------------

// Her ring first; the boss stands on the other half of this tall map, so after a second the camera
// pans up to it and asks for a tap; that tap pans back and asks for the tap on her, which starts
// play: main tick, clock, and 1:59 one second later.
TEST_F(MovementTest, IntroPansToTheBossAndTheTapsStartPlay) {
    for (int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        Game* game = enterLevel(mode);
        ActionManager* ring = figure(she()->childByTag(Game::kTagPlayerRing));
        ASSERT_NE(ring, nullptr);
        EXPECT_EQ(ring->getFileName(), "guangquan.ani");
        EXPECT_EQ(ring->getActionIndex(), 0);
        EXPECT_FLOAT_EQ(ring->getActionSpeed(), 0.05f);
        EXPECT_TRUE(mapCanmove);  // the pan hands over, not a timer
        EXPECT_FALSE(game->isScheduled("Game::callback1"));
        const Point home = game->mMap->position();
        EXPECT_EQ(home, Point(0, -60));
        EXPECT_EQ(mapPoint, home);
        EXPECT_FLOAT_EQ(mapMoveTime, 60.0f / 250);  // up to the top: y 480 - 600

        runtime_.stepSeconds(0.9);
        EXPECT_EQ(game->mMap->position(), home);  // the pan waits a second
        ASSERT_TRUE(runtime_.stepUntil([] { return begingame; }, 60));
        EXPECT_EQ(game->mMap->position(), Point(0, -120));
        EXPECT_EQ(she()->childByTag(Game::kTagPlayerRing), nullptr);  // the bosses' turn
        EXPECT_TRUE(game->mTipLabel->isVisible());
        EXPECT_EQ(game->mTipLabel->text(), "点击继续");
        EXPECT_FALSE(begintouch);

        // The first tap pans back; taps during the pan do nothing.
        tapScreen(Point(400, 300));
        EXPECT_FALSE(moveMapTo);
        EXPECT_FALSE(begingame);
        EXPECT_FALSE(game->mTipLabel->isVisible());
        tapScreen(Point(400, 300));
        EXPECT_FALSE(beginMove);
        ASSERT_TRUE(runtime_.stepUntil([] { return begintouch; }, 60));
        EXPECT_EQ(game->mMap->position(), home);
        EXPECT_EQ(game->mTipLabel->text(), "点击主角开始游戏");
        EXPECT_TRUE(game->mTipLabel->isVisible());
        EXPECT_FALSE(beginMove);
        EXPECT_FALSE(game->isScheduled("Game::mUpdate"));
        EXPECT_FALSE(game->controlLayer()->isTouchEnabled());

        tapMapPoint(she()->position());
        EXPECT_TRUE(beginMove);
        EXPECT_TRUE(game->isScheduled("Game::mUpdate"));
        EXPECT_TRUE(game->isScheduled("Game::changetime"));
        EXPECT_TRUE(game->controlLayer()->isTouchEnabled());
        EXPECT_EQ(game->mTipLabel->parent(), nullptr);
        if (mode == 2) {  // the start tap is a tap on her own tile too
            EXPECT_TRUE(engine::logContains("xAstar:起始点相同，结束寻路!"));
            EXPECT_TRUE(engine::logContains("没有路可到达"));
        }
        runtime_.stepFrames(59);
        EXPECT_EQ(game->mSecondLabel->text(), "00");
        runtime_.stepFrame();
        EXPECT_EQ(game->mMinuteLabel->text(), "1");
        EXPECT_EQ(game->mSecondLabel->text(), "59");
    }
}

// Level 1's boss is on her half of the map: no pan; the rings take a second each, then the tap
// on her starts play.
TEST_F(MovementTest, OnLevelOneTheIntroOffersPlayAfterTheRings) {
    XCSVParse table;
    ASSERT_TRUE(table.openFile("GameData.csv"));
    Data::shareData()->mapName = std::string(table.getData(0, 1)) + ".tmx";
    Game* game = enterLevel(1);
    EXPECT_NE(she()->childByTag(Game::kTagPlayerRing), nullptr);
    EXPECT_FALSE(mapCanmove);
    EXPECT_TRUE(game->isScheduled("Game::callback1"));
    const Point home = game->mMap->position();

    runtime_.stepSeconds(1.0);
    EXPECT_EQ(she()->childByTag(Game::kTagPlayerRing), nullptr);
    EXPECT_TRUE(game->isScheduled("Game::callback2"));
    EXPECT_FALSE(begintouch);
    runtime_.stepSeconds(1.0);
    EXPECT_TRUE(begintouch);
    EXPECT_TRUE(begingame);
    EXPECT_FALSE(moveMapTo);
    EXPECT_EQ(game->mTipLabel->text(), "点击主角开始游戏");
    EXPECT_EQ(game->mMap->position(), home);

    tapMapPoint(she()->position());
    EXPECT_TRUE(beginMove);
    runtime_.stepSeconds(1.0);
    EXPECT_EQ(game->mMinuteLabel->text(), "1");
    EXPECT_EQ(game->mSecondLabel->text(), "59");
}

// --- The joystick ------------------------------------------------------------------------------------

// Dragged right from (300, 300) she goes 6.5 points on every main tick (50 a second) until the probe
// 15 points ahead would enter the wall at x 480: 25 steps, to 462.5, where she walks on the spot.
TEST_F(MovementTest, DraggingRightMovesSixAndAHalfPerTickUntilTheWall) {
    Game* game = enterLevel(1);
    playThroughTheIntro();
    ASSERT_NE(game->mRocker, nullptr);
    EXPECT_EQ(game->childByTag(Game::kTagRocker), game->mRocker);
    EXPECT_EQ(game->mRocker->zOrder(), 50);
    ASSERT_EQ(she()->position(), Point(300, 300));

    runtime_.touchDown(1, 400, 240);
    runtime_.stepFrame();
    EXPECT_EQ(she()->position(), Point(300, 300));
    engine::Trace::setEnabled(true);
    int ticks = 0;
    int steps = 0;
    for (int frame = 0; frame < 60; ++frame) {
        const Point before = she()->position();
        const int now = mainTicksIn([&] {
            if (frame == 0) runtime_.touchMove(1, 500, 240);
            runtime_.stepFrame();
        });
        ticks += now;
        const float moved = she()->position().x - before.x;
        EXPECT_EQ(she()->position().y, 300);
        if (moved != 0) {
            EXPECT_EQ(moved, kSpeed * static_cast<float>(now)) << "frame " << frame;
            steps += now;
        }
        EXPECT_EQ(game->mMap->position(), viewPoint);  // the camera stays on her
    }
    EXPECT_EQ(ticks, 50);
    EXPECT_EQ(steps, 25);
    EXPECT_EQ(she()->position(), Point(462.5f, 300));
    EXPECT_EQ(she()->getActionIndex(), 1);  // walking against the wall
    EXPECT_TRUE(she()->getIsPlay());
    EXPECT_EQ(she()->getLoops(), -1);

    // Lifting the finger: she stands, facing right.
    runtime_.touchUp(1, 500, 240);
    runtime_.stepFrames(2);
    EXPECT_EQ(she()->getActionIndex(), 0);
    EXPECT_EQ(she()->position(), Point(462.5f, 300));
}

// A finger exactly on a sector boundary gives an angle that no sector takes: she does not move,
// and if she was walking she stands. The joystick can produce six of the eight boundaries exactly
// (no finger gives +-0.3925: the neighbouring angles fall either side of it), so every boundary is
// also stepped with the angle given directly.
TEST_F(MovementTest, AnAngleExactlyOnASectorBoundaryMovesHerNowhere) {
    Game* game = enterLevel(1);
    playThroughTheIntro();
    const float boundaries[] = {0.3925f, 1.1775f, 1.9635f, 2.7485f, -0.3925f, -1.1775f, -1.9635f, -2.7485f};

    const Point centre(400, 240);
    runtime_.touchDown(1, centre.x, centre.y);
    runtime_.stepFrame();
    ASSERT_EQ(game->mRocker->centerPoint, centre);
    int dragged = 0;
    for (float boundary : boundaries) {
        SCOPED_TRACE(testing::Message() << "drag to " << boundary);
        const std::optional<Point> exact = fingerExactlyAt(centre, boundary);
        if (!exact) {
            EXPECT_FLOAT_EQ(std::fabs(boundary), 0.3925f);
            continue;
        }
        ++dragged;
        // Walk a little inside the neighbouring sector, then put the finger on the boundary.
        const float inside = boundary - 0.1f;
        runtime_.touchMove(1, centre.x + 100 * std::cos(inside), centre.y + 100 * std::sin(inside));
        runtime_.stepFrames(3);
        const int walk = she()->getActionIndex();
        ASSERT_TRUE(walk == 1 || walk == 7 || walk == 12 || walk == 17) << walk;
        runtime_.touchMove(1, exact->x, exact->y);
        runtime_.stepFrame();
        ASSERT_EQ(game->mRocker->getR(), boundary);
        const Point at = she()->position();
        runtime_.stepFrames(6);
        EXPECT_EQ(she()->position(), at);
        EXPECT_EQ(she()->getActionIndex(), standingAfter(walk));
    }
    EXPECT_EQ(dragged, 6);
    runtime_.touchUp(1, centre.x, centre.y);
    runtime_.stepFrame();

    for (float angle : {0.3925f, 1.1775f, 1.9635f, 2.7485f, -0.3925f, -1.1775f, -1.9635f, -2.7485f,
                        HRocker::kNoDirection}) {
        SCOPED_TRACE(testing::Message() << "angle " << angle);
        she()->setPosition(300, 300);
        she()->playActionIndex(17, -1);
        game->playerMoveAt(angle);
        EXPECT_EQ(she()->position(), Point(300, 300));
        EXPECT_EQ(she()->getActionIndex(), 16);
    }
}

// One step per sector from open ground, with the walking action and the afterimage's action.
TEST_F(MovementTest, EachSectorTakesItsStepWithItsWalkAndAfterimage) {
    Game* game = enterLevel(1);
    ActionManager* afterimage = ActionManager::create("canying.ani", engine::TextureCache::load("canying.png"), 0);
    she()->addChild(afterimage, -1);
    game->canyingAni = afterimage;
    const float d = static_cast<float>(0.7 * 6.5);
    struct Case {
        float angle;
        Point to;
        int walk;
        int canying;
        int canyingLoops;
    };
    const Case cases[] = {
        {0.0f, {306.5f, 300}, 1, 0, 1},
        {0.39f, {306.5f, 300}, 1, 0, 1},
        {0.7854f, {300 + d, 300 + d}, 1, 0, -1},
        {1.5708f, {300, 306.5f}, 12, 4, 1},
        {2.3562f, {300 - d, 300 + d}, 17, 6, 1},
        {3.1415f, {293.5f, 300}, 17, 6, 1},
        {-3.1415f, {293.5f, 300}, 17, 6, 1},
        {-2.3562f, {300 - d, 300 - d}, 17, 6, 1},
        {-1.5708f, {300, 293.5f}, 7, 2, 1},
        {-0.7854f, {300 + d, 300 - d}, 1, 0, -1},
        {-0.39f, {306.5f, 300}, 1, 0, 1},
    };
    for (bool running : {true, false}) {
        isCanying = running;
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "angle " << c.angle << (running ? " with afterimage" : ""));
            she()->setPosition(300, 300);
            she()->playActionIndex(0, -1);
            afterimage->setVisible(!running);
            afterimage->playActionIndex(1, 1);
            game->playerMoveAt(c.angle);
            EXPECT_EQ(she()->position(), c.to);
            EXPECT_EQ(she()->getActionIndex(), c.walk);
            EXPECT_EQ(she()->getLoops(), -1);
            EXPECT_EQ(game->mMap->position(), viewPoint);
            EXPECT_EQ(afterimage->isVisible(), running);
            if (running) {
                EXPECT_EQ(afterimage->getActionIndex(), c.canying);
                EXPECT_EQ(afterimage->getLoops(), c.canyingLoops);
            }
        }
    }
}

// The edges of the map, the probes 15 points ahead, the diagonal's probe and its slide along a wall.
TEST_F(MovementTest, BoundsAndProbesDecideEveryStep) {
    Game* game = enterLevel(1);
    const float d = static_cast<float>(0.7 * 6.5);
    constexpr float kRight = 0, kUp = 1.5708f, kLeft = 3.1415f, kDown = -1.5708f;
    constexpr float kUpRight = 0.7854f, kDownRight = -0.7854f;
    struct Case {
        Point from;
        float angle;
        Point to;
        int walk;
        const char* what;
    };
    const Case cases[] = {
        {{1178, 300}, kRight, {1184.5f, 300}, 1, "right: n.x below W - 15"},
        {{1178.5f, 300}, kRight, {1178.5f, 300}, 1, "right: n.x reaches W - 15"},
        {{22, 300}, kLeft, {15.5f, 300}, 17, "left: n.x above 15"},
        {{21.5f, 300}, kLeft, {21.5f, 300}, 17, "left: n.x reaches 15"},
        {{300, 578}, kUp, {300, 584.5f}, 12, "up: n.y below H - 15"},
        {{300, 578.5f}, kUp, {300, 578.5f}, 12, "up: n.y reaches H - 15"},
        {{300, 22}, kDown, {300, 15.5f}, 7, "down: n.y above 15"},
        {{300, 21.5f}, kDown, {300, 21.5f}, 7, "down: n.y reaches 15"},
        {{462.5f, 300}, kRight, {462.5f, 300}, 1, "right: the probe is in the wall"},
        {{537.5f, 300}, kLeft, {537.5f, 300}, 17, "left: the probe is in the wall"},
        {{550, 300}, kLeft, {543.5f, 300}, 17, "left: the probe is short of the wall"},
        {{440, 300}, kUpRight, {440 + d, 300 + d}, 1, "up-right: the probe is short of the wall"},
        {{475, 300}, kUpRight, {475, 306.5f}, 12, "up-right into the wall slides up"},
        {{475, 300}, kDownRight, {475, 293.5f}, 7, "down-right into the wall slides down"},
        {{1196, 300}, kUpRight, {1196, 300}, 1, "up-right: n.x beyond the map, no slide"},
        {{1195, 300}, kUpRight, {1195, 306.5f}, 12, "up-right: the probe off the map slides up"},
        {{300, 597}, kUpRight, {300, 597}, 1, "up-right: n.y beyond the map"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        she()->setPosition(c.from);
        she()->playActionIndex(0, -1);
        game->playerMoveAt(c.angle);
        EXPECT_EQ(she()->position(), c.to);
        EXPECT_EQ(she()->getActionIndex(), c.walk);
    }
}

// Every move ends stealth at once; nothing moves during a teleport; during a kill the move plays
// the kill action once.
TEST_F(MovementTest, MovesEndStealthWaitForTeleportsAndShowKills) {
    Game* game = enterLevel(1);
    she()->setPosition(300, 300);
    isYinshen = true;
    game->mYinBar->setVisible(true);
    game->mYinBarBg->setVisible(true);
    she()->setOpcity(128);
    game->playerMoveAt(1.5708f);
    EXPECT_FALSE(isYinshen);
    EXPECT_FALSE(game->mYinBar->isVisible());
    EXPECT_FALSE(game->mYinBarBg->isVisible());
    EXPECT_EQ(she()->opcity, 255);
    EXPECT_EQ(she()->position(), Point(300, 306.5f));

    ischuansong = true;
    isYinshen = true;
    she()->playActionIndex(0, -1);
    for (float angle : {0.0f, 0.7854f, 1.5708f, -2.3562f, 3.1415f}) game->playerMoveAt(angle);
    EXPECT_EQ(she()->position(), Point(300, 306.5f));
    EXPECT_EQ(she()->getActionIndex(), 0);
    EXPECT_TRUE(isYinshen);
    ischuansong = false;
    isYinshen = false;

    isJisha = true;
    struct Kill {
        void (Game::*move)();
        int action;
    };
    for (const Kill& k : {Kill{&Game::youInside, 3}, Kill{&Game::xiaIndise, 9}, Kill{&Game::shangInside, 14},
                          Kill{&Game::zuoInside, 19}, Kill{&Game::zuoshang, 19}, Kill{&Game::youxia, 3}}) {
        she()->playActionIndex(0, -1);
        (game->*k.move)();
        EXPECT_EQ(she()->getActionIndex(), k.action);
        EXPECT_EQ(she()->getLoops(), 1);
    }
    isJisha = false;
}

// --- Tap-to-move ----------------------------------------------------------------------------------------

// A tap walks her one tile per step, each step a 0.07 s straight move to the next tile's centre
// (five frames at 60 a second), and she ends standing the way she last walked.
TEST_F(MovementTest, ATapWalksTheFoundPathTileByTile) {
    Game* game = enterLevel(2);
    playThroughTheIntro();
    ActionManager* marker = figure(game->mMap->childByTag(Game::kTagZhishi));
    ASSERT_NE(marker, nullptr);

    struct Case {
        Point target;               // map point tapped
        std::vector<Point> tiles;   // the expected steps; empty: as a fresh path-finder finds them
        const char* what;
    };
    const Case cases[] = {
        {{385, 215}, {{8, 7}, {9, 7}, {9, 8}, {9, 9}}, "open ground: right, right, down, down"},
        {{300, 300}, {{8, 9}, {7, 9}, {7, 8}, {7, 7}}, "back home: left, left, up, up"},
        {{580, 300}, {}, "around the wall"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Point start = she()->position();
        std::vector<Point> tiles = c.tiles;
        if (tiles.empty()) {
            engine::RefPtr<xAstar> finder = xAstar::create();
            const std::optional<xAstar::Path> path = finder->startFindWay(start, c.target, game->mMap->map());
            ASSERT_TRUE(path.has_value());
            for (xNode* node : *path) tiles.push_back(node->position);
        }
        engine::clearCapturedLog();
        isYinshen = true;
        tapMapPoint(c.target);
        EXPECT_FALSE(isYinshen);
        EXPECT_TRUE(marker->isVisible());
        EXPECT_EQ(marker->position(), c.target);
        EXPECT_EQ(marker->getActionIndex(), 0);
        EXPECT_EQ(marker->getLoops(), -1);

        Point from = start;
        int walk = -1;
        bool first = true;
        for (const Point& tile : tiles) {
            const Point centre = game->positonForTileCoord(tile);
            walk = walkTowards(from, centre);
            // The tap's release reaches the control layer, which stands her up for the first step.
            EXPECT_EQ(she()->getActionIndex(), first ? standingAfter(walk) : walk);
            first = false;
            EXPECT_EQ(she()->getLoops(), -1);
            const std::vector<engine::ActionInfo> running = runtime_.director().actionRunner().actionsOf(she());
            ASSERT_EQ(running.size(), 1u);
            EXPECT_EQ(running[0].type, "Sequence");
            EXPECT_FLOAT_EQ(running[0].duration, 0.07f);
            for (int frame = 1; frame <= 5; ++frame) {
                // Straight towards the centre, arriving on the fifth frame.
                const Point at = she()->position();
                EXPECT_TRUE(at.x == from.x || at.y == from.y) << at.x << "," << at.y;
                EXPECT_NE(at, centre) << "before frame " << frame;
                runtime_.stepFrame();
            }
            EXPECT_EQ(she()->position(), centre);
            from = centre;
        }
        EXPECT_EQ(she()->getActionIndex(), standingAfter(walk));
        EXPECT_EQ(she()->getLoops(), -1);
        EXPECT_FALSE(marker->isVisible());
        EXPECT_TRUE(engine::logContains("到达目的地！"));
        EXPECT_TRUE(runtime_.director().actionRunner().actionsOf(she()).empty());
    }
}

// Taps on the HUD bands, on her own tile or on a wall leave her where she stands.
TEST_F(MovementTest, TapsOnTheBandsHerOwnTileOrAWallMoveHerNowhere) {
    Game* game = enterLevel(2);
    playThroughTheIntro();
    ActionManager* marker = figure(game->mMap->childByTag(Game::kTagZhishi));
    struct Case {
        Point screen;  // NaN x: her own tile; NaN y: the wall cell beside her
        const char* log;
        const char* what;
    };
    const Case cases[] = {
        {{380, 10}, nullptr, "bottom band"},
        {{380, 75}, nullptr, "bottom band, top edge"},
        {{600, 420}, nullptr, "top band, bottom edge"},
        {{600, 470}, nullptr, "top band"},
        {{NAN, 0}, "xAstar:起始点相同，结束寻路!", "her own tile"},
        {{0, NAN}, "xAstar:终点是障碍，结束寻路!", "a wall"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::clearCapturedLog();
        const Point home = she()->position();
        Point screen = c.screen;
        if (std::isnan(screen.x)) screen = onScreen(home + Point(10, -12));
        if (std::isnan(screen.y)) screen = onScreen(Point(500, 300));
        tapScreen(screen);
        runtime_.stepFrames(20);
        EXPECT_EQ(she()->position(), home);
        EXPECT_EQ(she()->getActionIndex(), 0);
        EXPECT_FALSE(marker->isVisible());
        EXPECT_FALSE(engine::logContains("到达目的地！"));
        EXPECT_EQ(engine::logContains("没有路可到达"), c.log != nullptr);
        if (c.log) {
            EXPECT_TRUE(engine::logContains(c.log));
        }
    }
    // Just inside the bands' limits she walks.
    tapScreen(Point(onScreen(Point(380, 0)).x, 76));
    ASSERT_TRUE(runtime_.stepUntil([] { return engine::logContains("到达目的地！"); }, 300));
}

// Several touches in one event each plan a path: the last one wins. A tap during a walk replaces
// the path from where she stands.
TEST_F(MovementTest, SeveralTouchesInOneEventTheLastOneWins) {
    Game* game = enterLevel(2);
    playThroughTheIntro();
    const Point first(220, 420), last(380, 180);
    runtime_.touches(engine::TouchPhase::Began,
                     {engine::TouchPoint{3, onScreen(first)}, engine::TouchPoint{4, onScreen(last)}});
    runtime_.stepFrame();
    runtime_.touches(engine::TouchPhase::Ended,
                     {engine::TouchPoint{3, onScreen(first)}, engine::TouchPoint{4, onScreen(last)}});
    ActionManager* marker = figure(game->mMap->childByTag(Game::kTagZhishi));
    EXPECT_EQ(marker->position(), last);
    ASSERT_TRUE(runtime_.stepUntil([] { return engine::logContains("到达目的地！"); }, 300));
    EXPECT_EQ(she()->position(), game->positonForTileCoord(game->changePointToMap(last)));

    engine::clearCapturedLog();
    tapMapPoint(Point(140, 180));
    runtime_.stepFrames(7);  // one step and a bit on the way
    const Point between = she()->position();
    const Point replaced(380, 380);
    tapMapPoint(replaced);
    ASSERT_TRUE(runtime_.stepUntil([] { return engine::logContains("到达目的地！"); }, 300));
    EXPECT_EQ(she()->position(), game->positonForTileCoord(game->changePointToMap(replaced)));
    EXPECT_NE(between, she()->position());
}

// A tap forwarded by a tutorial dialogue walks her in tap mode (it comes from the dialogue, so the
// bands do not apply) and starts the stage's follow-up.
TEST_F(MovementTest, AForwardedTapWalksHerAndStartsTheStagesFollowUp) {
    Game* game = enterLevel(2);
    playThroughTheIntro();
    game->zhishiPosition(onScreen(Point(380, 300)));
    runtime_.stepFrames(12);
    EXPECT_EQ(she()->position(), Point(380, 300));

    Data& data = *Data::shareData();
    data.isJiaoxue = true;
    struct Case {
        int stage;
        const char* timer;
    };
    for (const Case& c : {Case{1, "Game::jiaoxueCallback1"}, Case{2, "Game::changemodel"}}) {
        SCOPED_TRACE(c.stage);
        data.jiaoxueStep = c.stage;
        jiaoxueFollowUpDue = true;
        modelchange = true;
        engine::Node* arrow = engine::Node::create();
        game->mMap->addChild(arrow, 1, Game::kTagJiaoxueArrow);
        game->zhishiPosition(onScreen(she()->position()));
        EXPECT_EQ(arrow->isVisible(), c.stage != 1);
        EXPECT_TRUE(game->isScheduled(c.timer));
        runtime_.stepSeconds(0.6);
        EXPECT_FALSE(game->isScheduled(c.timer));
        game->zhishiPosition(onScreen(she()->position()));  // only the first time
        EXPECT_FALSE(game->isScheduled(c.timer));
        game->mMap->removeChild(arrow);
    }
    data.isJiaoxue = false;
}

// --- Tutorial stage 3 ------------------------------------------------------------------------------------

// Each checkpoint fires once when she first stands in it, holds her still and prepares its skill.
TEST_F(MovementTest, StageThreeCheckpointsFireOnceEach) {
    Data& data = *Data::shareData();
    data.isJiaoxue = true;
    data.jiaoxueStep = 3;
    Game* game = enterLevel(1);
    EXPECT_TRUE(game->isScheduled("Game::updateplayer"));
    ASSERT_TRUE(point1 && point2 && point3 && point4);
    // Stand-ins for the bosses' and guards' figures (the map's own boss is left out).
    game->bossArray.clear();
    ActionManager* boss = ActionManager::create("boss1.ani", engine::TextureCache::load("boss1_1.png"), 0);
    boss->setPosition(700, 400);
    game->mMap->addChild(boss, 50);
    game->bossArray.pushBack(boss);
    for (int i = 0; i < 2; ++i) {
        ActionManager* guard = ActionManager::create("baobiao.ani", engine::TextureCache::load("baobiao.png"), 0);
        game->mMap->addChild(guard, 2, Game::kTagGuard);
        game->baobiaoArray.pushBack(guard);
    }
    data.jiasuNum = data.huNum = data.yinNum = data.feibNum = 0;
    for (engine::ProgressNode* overlay : {game->canyingCd.get(), game->hudunCd.get(), game->yinshenCd.get()}) {
        overlay->setPercentage(60);
        overlay->runAction(engine::ProgressFromTo::create(30, 60, 0));
    }
    ActionManager* secondGuard = game->baobiaoArray.at(1);
    secondGuard->runAction(engine::MoveBy::create(10, Point(0, -50)));

    struct Case {
        Point at;
        bool* flag;
        engine::ProgressNode* overlay;
        const char* what;
    };
    const Case cases[] = {
        {{200, 150}, &point1, game->canyingCd, "checkpoint 1"},
        {{350, 350}, &point2, game->hudunCd, "checkpoint 2"},
        {{400, 190}, &point3, game->yinshenCd, "checkpoint 3"},
        {{600, 400}, &point4, nullptr, "checkpoint 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        playerMoveFlag = true;
        she()->setPosition(c.at);
        she()->runAction(engine::MoveBy::create(5, Point(1, 0)));
        runtime_.stepFrame();
        EXPECT_FALSE(*c.flag);
        EXPECT_FALSE(playerMoveFlag);
        if (c.flag == &point4) {  // she turns to face the boss, which comes to meet her
            EXPECT_EQ(she()->position(), Point(585, 400));
            EXPECT_EQ(she()->getActionIndex(), 6);
            EXPECT_EQ(she()->getLoops(), 1);
        }
        EXPECT_TRUE(runtime_.director().actionRunner().actionsOf(she()).empty());
        if (c.overlay) {
            EXPECT_FLOAT_EQ(c.overlay->percentage(), 0);
            EXPECT_TRUE(runtime_.director().actionRunner().actionsOf(c.overlay).empty());
        }
        // Once only: back in the same place she may walk on.
        playerMoveFlag = true;
        she()->setPosition(c.at);
        runtime_.stepFrame();
        EXPECT_TRUE(playerMoveFlag);
    }
    EXPECT_TRUE(runtime_.director().actionRunner().actionsOf(secondGuard).empty());
    EXPECT_TRUE(jiaoxueER3);
    EXPECT_EQ(data.feibNum, 1);
    EXPECT_EQ(game->feibiaoLabel->text(), "1");
    EXPECT_EQ(boss->position(), Point(585, 450));
    EXPECT_EQ(boss->getActionIndex(), 4);
    EXPECT_EQ(boss->getLoops(), -1);
}

}  // namespace
