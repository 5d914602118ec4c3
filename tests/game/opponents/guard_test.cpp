// Guards on the small yard map (20 x 24 cells of 40 points; the lower half is y <= 480): creation at
// the map objects, patrol targets from forced draws, the two-half rule of levels 6 and 7, the
// look-around, summoning the nearest free guard, the chase and its end, freezing mid-step and the
// drawing order against cover.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "opponents/GuardSquad.h"
#include "game/fixtures/guards/guard_world.h"

namespace {

using engine::Point;

class GuardTest : public GuardWorld {
protected:
    void SetUp() override {
        GuardWorld::SetUp();
        openMap("yard.tmx");
        points_ = patrolPoints(10);
    }

    std::vector<Point> points_;
};

TEST_F(GuardTest, CreatesGuardsAtTheirObjectsWithConesAndMark) {
    Data& data = *Data::shareData();
    data.baobiaoNum = 4;  // the yard has no "baobiao4"
    data.jiaoxueStep = 3;
    data.baobiaoSpeed = 0.45f;
    engine::RefVector<ActionManager> guards;
    GuardSquad::addBaobiao(map_, guards);

    ASSERT_EQ(guards.size(), 4u);
    const Point expected[] = {object("baobiao1"), object("baobiao2"), object("baobiao3"), Point(0, 0)};
    for (std::size_t i = 0; i < guards.size(); ++i) {
        SCOPED_TRACE(i);
        auto* guard = dynamic_cast<Baobiao*>(guards[i]);
        ASSERT_NE(guard, nullptr);
        EXPECT_EQ(guard->parent(), map_);
        EXPECT_EQ(guard->tag(), 555);
        EXPECT_EQ(guard->zOrder(), 2);
        EXPECT_FLOAT_EQ(guard->scale(), 0.7f);
        EXPECT_FLOAT_EQ(guard->getActionSpeed(), 0.05f);
        EXPECT_FLOAT_EQ(guard->moveTime, 0.45f);
        EXPECT_EQ(guard->position(), expected[i]);
        EXPECT_EQ(guard->getActionIndex(), i == 0 ? Baobiao::kWalkRight : Baobiao::kWalkDown);
        const std::string line = "创建第" + std::to_string(i + 1) + "个保镖：baobiao" + std::to_string(i + 1);
        EXPECT_TRUE(engine::logContains(line)) << line;

        // The cones lie beside the guard, hidden, over their whole pictures.
        const Point g = guard->position();
        struct Cone {
            int cone;
            Point anchor, position;
        } cones[] = {
            {Baobiao::kLeft, Point(0, 0.5f), Point(g.x - 130, g.y)},
            {Baobiao::kRight, Point(1, 0.5f), Point(g.x + 130, g.y)},
            {Baobiao::kUp, Point(0.5f, 1), Point(g.x, g.y + 130)},
            {Baobiao::kDown, Point(0.5f, 0), Point(g.x, g.y - 130)},
        };
        for (const Cone& c : cones) {
            const engine::Sprite* sprite = guard->coneSprite(c.cone);
            ASSERT_NE(sprite, nullptr);
            EXPECT_EQ(sprite->parent(), map_);
            EXPECT_FALSE(sprite->isVisible());
            EXPECT_EQ(sprite->anchor(), c.anchor);
            EXPECT_EQ(sprite->position(), c.position);
        }
        ASSERT_NE(guard->warningSprite, nullptr);
        EXPECT_FALSE(guard->warningSprite->isVisible());
        EXPECT_EQ(guard->warningSprite->zOrder(), 10);
        EXPECT_FLOAT_EQ(guard->warningSprite->scale(), 0.3f);
        EXPECT_EQ(guard->warningSprite->position(), Point(g.x, g.y + 60));
    }
    EXPECT_TRUE(engine::logContains("\"baobiao4\""));

    // Leaving the scene releases the guard's path-finder.
    auto* first = static_cast<Baobiao*>(guards[0]);
    EXPECT_NE(first->astar, nullptr);
    first->removeFromParent();
    EXPECT_EQ(first->astar, nullptr);
    // Back on a map (a scene pushed over the level and popped again) it plans with a new one.
    map_->addChild(first, 2, 555);
    first->preToWalk(points_, map_);
    first->isCalled = true;
    first->movetopoint(points_[0]);
    EXPECT_NE(first->astar, nullptr);
    EXPECT_TRUE(first->isMoving);
}

TEST_F(GuardTest, PatrolTargetIsTheDrawModuloThePointCount) {
    const struct {
        std::uint32_t draw;
        int point;  // index into ai1 ... ai10
    } cases[] = {{0, 0}, {13, 3}, {0xFFFFFFFFu, 5}, {20, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.draw);
        Baobiao* guard = spawn(object("baobiao1"));
        guard->preToWalk(points_, map_);
        engine::UniformRandom& random = engine::Random::game();
        random.force(c.draw);
        const auto draws = random.drawCount();
        runtime_.stepFrames(59);
        EXPECT_FALSE(guard->isMoving);  // the first plan comes with the 1.0 s tick
        runtime_.stepFrame();
        EXPECT_EQ(random.drawCount(), draws + 1);
        EXPECT_EQ(guard->targetPoint, points_[static_cast<std::size_t>(c.point)]);
        EXPECT_TRUE(guard->isMoving);
        clearGuards();
    }

    // A walk ends on the centre of the target's cell and turns into the look-around.
    Baobiao* guard = spawn(object("baobiao1"));
    guard->moveTime = 0.1f;
    guard->preToWalk(points_, map_);
    engine::Random::game().force(3);  // ai4, 12 cells right and 3 down
    ASSERT_TRUE(runtime_.stepUntil([] { return engine::logContains("扫描。。。"); }, 60 + 15 * 6 + 2));
    EXPECT_TRUE(engine::logContains("到达目的地！"));
    EXPECT_EQ(guard->position(), points_[3]);
    EXPECT_TRUE(guard->isMoving);
}

TEST_F(GuardTest, TwoBossLevelsKeepGuardsInTheirHalf) {
    const Point lower = object("baobiao1");  // y 260
    const Point upper = object("baobiao3");  // y 700
    const struct {
        const char* name;
        int level;
        Point at;
        std::uint32_t first, second;  // the patrol draw, then the half rule's own draw
        int point;                    // expected target, index into ai1 ... ai10
        int draws;
    } cases[] = {
        {"level 6, lower half: one of the first four", 6, lower, 8, 7, 3, 2},
        {"level 7, lower half: one of the first two", 7, lower, 5, 3, 1, 2},
        {"level 6, upper half, lower target: points 5-10", 6, upper, 2, 11, 9, 2},
        {"level 7, upper half, lower target: points 3-4", 7, upper, 1, 6, 2, 2},
        {"level 6, upper half, upper target: kept", 6, upper, 7, 0, 7, 1},
        {"another two-boss level: kept", 5, lower, 8, 0, 8, 1},
    };
    Data& data = *Data::shareData();
    data.bossNum = 2;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        data.curGuan = c.level;
        Baobiao* guard = spawn(c.at);
        guard->preToWalk(points_, map_);
        engine::UniformRandom& random = engine::Random::game();
        random.setSeed(7);
        random.force(c.first);
        random.force(c.second);
        guard->getPath();
        EXPECT_EQ(random.drawCount(), static_cast<std::uint64_t>(c.draws));
        EXPECT_EQ(guard->targetPoint, points_[static_cast<std::size_t>(c.point)]);
        EXPECT_EQ(guard->lastPosition, c.at);
        EXPECT_TRUE(guard->isMoving);
        clearGuards();
    }

    // A chase towards the other half ends on the spot, with no walk and no draw.
    data.curGuan = 6;
    for (const bool otherHalf : {true, false}) {
        SCOPED_TRACE(otherHalf);
        Baobiao* guard = spawn(lower);
        guard->preToWalk(points_, map_);
        guard->isZhuisha = guard->isAlert = true;
        guard->targetPoint = otherHalf ? Point(100, 500) : Point(260, 300);
        engine::Random::game().setSeed(7);
        guard->getPath();
        EXPECT_EQ(engine::Random::game().drawCount(), 0u);
        EXPECT_EQ(guard->isZhuisha, !otherHalf);
        EXPECT_EQ(guard->isAlert, !otherHalf);
        EXPECT_EQ(guard->isMoving, !otherHalf);
        runtime_.stepFrames(10);
        EXPECT_EQ(guard->position() == lower, otherHalf);
        clearGuards();
    }
}

TEST_F(GuardTest, LookAroundFacesFourWaysThenClearsTheSummons) {
    Baobiao* guard = spawn(object("baobiao1"));
    guard->moveTime = 0.1f;
    guard->preToWalk(points_, map_);
    guard->isCalled = true;
    guard->movetopoint(points_[0]);  // three cells straight down
    ASSERT_TRUE(runtime_.stepUntil([] { return engine::logContains("扫描。。。"); }, 3 * 6 + 2));
    EXPECT_EQ(guard->position(), points_[0]);
    const auto draws = engine::Random::game().drawCount();

    // Frames after the walk ended: up at 0.1 s, left 0.5 s, down 0.9 s, right 1.3 s, done 1.4 s.
    const struct {
        int frame;
        int action;
        bool moving;
    } timeline[] = {{5, Baobiao::kWalkDown, true},  {6, Baobiao::kWalkUp, true},     {29, Baobiao::kWalkUp, true},
                    {30, Baobiao::kWalkLeft, true}, {53, Baobiao::kWalkLeft, true},  {54, Baobiao::kWalkDown, true},
                    {77, Baobiao::kWalkDown, true}, {78, Baobiao::kWalkRight, true}, {83, Baobiao::kWalkRight, true},
                    {84, Baobiao::kWalkRight, false}};
    int done = 0;
    for (const auto& t : timeline) {
        runtime_.stepFrames(t.frame - done);
        done = t.frame;
        SCOPED_TRACE(t.frame);
        EXPECT_EQ(guard->getActionIndex(), t.action);
        EXPECT_EQ(guard->isMoving, t.moving);
        EXPECT_EQ(guard->isCalled, t.moving);
        EXPECT_EQ(guard->position(), points_[0]);  // looking, not walking
    }
    // The planning ticks during the look-around drew nothing; the next one picks a patrol point.
    EXPECT_EQ(engine::Random::game().drawCount(), draws);
    ASSERT_TRUE(runtime_.stepUntil([&] { return guard->isMoving; }, 61));
    EXPECT_EQ(engine::Random::game().drawCount(), draws + 1);
}

TEST_F(GuardTest, SummonGoesToTheNearestFreeGuardLaterOnTies) {
    const Point spots[] = {Point(100, 260), Point(420, 260), Point(740, 260)};
    const Point tie(580, 260);    // 160 from the second and the third guard
    const Point wall(620, 220);   // a wall cell, nearest to the third guard
    Data& data = *Data::shareData();
    const struct {
        const char* name;
        Point point;
        std::function<void(Baobiao**)> before;
        int chosen;  // -1: nobody is sent
        bool walks;
        Point target;
    } cases[] = {
        {"tie: the later guard", tie, nullptr, 2, true, tie},
        {"strictly nearest", Point(300, 260), nullptr, 1, true, Point(300, 260)},
        {"a guard chases", tie, [](Baobiao** g) { g[0]->isZhuisha = true; }, -1, false, Point()},
        {"a guard is already summoned", tie, [](Baobiao** g) { g[1]->isCalled = true; }, -1, false, Point()},
        {"thunder strike", tie, [](Baobiao**) { isLeijie = true; }, -1, false, Point()},
        {"level 3 searches a patrol point", tie,
         [&](Baobiao**) {
             data.curGuan = 3;
             engine::Random::game().force(14);
         },
         2, true, object("ai5")},
        {"unreachable point: summoned, standing", wall, nullptr, 2, false, wall},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Baobiao* g[3];
        for (int i = 0; i < 3; ++i) {
            g[i] = spawn(spots[i]);
            g[i]->preToWalk(points_, map_);
        }
        if (c.before) c.before(g);
        GuardSquad::baobiaoxunluo(guards_, c.point, false);
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(g[i]->tag(), 555);
            if (i == c.chosen) {
                EXPECT_TRUE(g[i]->isCalled);
                EXPECT_EQ(g[i]->isMoving, c.walks);
                EXPECT_EQ(g[i]->targetPoint, c.target);
            } else if (c.chosen >= 0) {
                EXPECT_FALSE(g[i]->isCalled);
                EXPECT_FALSE(g[i]->isMoving);
            }
        }
        if (c.chosen < 0) {
            for (Baobiao* guard : g) EXPECT_FALSE(guard->isMoving);
        }
        clearGuards();
        isLeijie = false;
        data.curGuan = 1;
    }

    // Invincible after a revive: nobody; a guard left summoned blocks the next summons.
    Baobiao* a = spawn(spots[0]);
    Baobiao* b = spawn(spots[2]);
    a->preToWalk(points_, map_);
    b->preToWalk(points_, map_);
    GuardSquad::baobiaoxunluo(guards_, tie, true);
    EXPECT_FALSE(a->isCalled || b->isCalled);
    GuardSquad::baobiaoxunluo(guards_, wall, false);
    ASSERT_TRUE(b->isCalled);
    GuardSquad::baobiaoxunluo(guards_, spots[0] + Point(0, -40), false);
    EXPECT_FALSE(a->isCalled);
    EXPECT_EQ(GuardSquad::nearestGuard(guards_, tie), b);
    engine::RefVector<ActionManager> none;
    EXPECT_EQ(GuardSquad::nearestGuard(none, tie), nullptr);
}

TEST_F(GuardTest, ChaseEndsBaoZhuiTimeAfterTheNinjaIsLost) {
    Data& data = *Data::shareData();
    data.baoZhuiTime = 0.5f;
    const Point at = object("baobiao2");  // (420, 260)
    const struct {
        const char* name;
        int facing;
        Point seenAt;
        int cone;
        bool endsChase;
    } cases[] = {
        {"right cone", Baobiao::kWalkRight, Point(480, 260), Baobiao::kRight, true},
        {"left cone never schedules the end", Baobiao::kWalkLeft, Point(360, 260), Baobiao::kLeft, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Audio::instance().clearCalls();
        Baobiao* guard = spawn(at, c.facing);
        guard->preToWalk(points_, map_);
        guard->isCalled = true;  // summoned onto its own cell: it stands while its cones grow
        guard->targetPoint = at;
        runtime_.stepFrames(20);
        ASSERT_EQ(guard->position(), at);
        ActionManager* ninja = addNinja(c.seenAt);

        EXPECT_EQ(guard->isInShiye(ninja), c.cone);
        EXPECT_EQ(guard->isInShiye(ninja), c.cone);
        EXPECT_EQ(effectCount("shangdan.mp3"), 1);  // only when a chase starts
        EXPECT_TRUE(guard->isZhuisha && guard->isAlert && guard->isShowWarning);
        EXPECT_FALSE(guard->isCalled);
        EXPECT_EQ(guard->targetPoint, c.seenAt);
        EXPECT_TRUE(Baobiao::isAlertWalk(guard->getActionIndex()));
        runtime_.stepFrame();
        EXPECT_TRUE(guard->warningSprite->isVisible());

        ninja->setPosition(740, 60);  // far off, out of every cone
        EXPECT_EQ(guard->isInShiye(ninja), Baobiao::kNone);
        EXPECT_FALSE(guard->isAlert);
        EXPECT_EQ(guard->targetPoint, Point(740, 60));
        EXPECT_EQ(guard->isScheduled("Baobiao::stopZhui"), c.endsChase);
        runtime_.stepFrames(29);
        EXPECT_TRUE(guard->isZhuisha);
        runtime_.stepFrame();
        EXPECT_EQ(guard->isZhuisha, !c.endsChase);
        EXPECT_EQ(guard->canStopZhui, c.endsChase);
        runtime_.stepFrame();
        EXPECT_EQ(guard->warningSprite->isVisible(), !c.endsChase);
        ninja->removeFromParent();
        clearGuards();
    }
}

TEST_F(GuardTest, FreezeHoldsTheStepAndResumeFinishesIt) {
    Baobiao* guard = spawn(object("baobiao1"));  // (100, 260)
    guard->moveTime = 0.1f;                       // six frames a cell
    guard->preToWalk(points_, map_);
    guard->isCalled = true;
    guard->movetopoint(points_[0]);  // straight down to (100, 140)
    runtime_.stepFrames(3);
    ASSERT_NEAR(guard->position().y, 240, 1e-3);
    guard->isZhuisha = guard->isAlert = true;

    GuardSquad::stopBaobiao(guards_);
    EXPECT_TRUE(guard->isStop);
    EXPECT_FALSE(guard->isZhuisha || guard->isAlert);
    const Point held = guard->position();
    const int frame = guard->getCurrentFrame();
    runtime_.stepFrames(90);  // past a planning tick
    guard->getPath();         // planning does nothing while frozen
    EXPECT_EQ(guard->position(), held);
    EXPECT_EQ(guard->getCurrentFrame(), frame);
    EXPECT_TRUE(guard->isMoving);

    guard->isZhuisha = guard->isAlert = true;
    GuardSquad::resumeBaobiao(guards_);
    EXPECT_FALSE(guard->isStop || guard->isZhuisha || guard->isAlert);
    runtime_.stepFrames(3);
    EXPECT_NEAR(guard->position().y, 220, 1e-3);  // the held step ends on its cell centre
    EXPECT_EQ(guard->position().x, 100);
    runtime_.stepFrames(12);
    EXPECT_NEAR(guard->position().y, 140, 1e-3);
}

TEST_F(GuardTest, DrawingOrderFollowsCover) {
    const struct {
        const char* cell;
        Point at;
        int startZ, endZ;
    } cases[] = {
        {"cover", Point(620, 760), 2, 0},     {"cover at 0", Point(620, 760), 0, 0},
        {"wall and cover", Point(700, 760), 49, 0},
        {"turning cell: kept", Point(660, 760), 2, 2}, {"turning cell at 49", Point(660, 760), 49, 49},
        {"no cell", Point(220, 760), 2, 49},  {"no cell from cover", Point(220, 760), 0, 49},
        {"no cell above 49: kept", Point(220, 760), 60, 60},
    };
    Baobiao* guard = spawn(Point());
    bind(guard);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cell);
        guard->setPosition(c.at);
        map_->reorderChild(guard, c.startZ);
        guard->updateZorder();
        EXPECT_EQ(guard->zOrder(), c.endZ);
    }
    // The guard's own 0.01 s update keeps it so.
    guard->setPosition(620, 760);
    guard->isCalled = true;
    guard->targetPoint = guard->position();
    guard->preToWalk(points_, map_);
    runtime_.stepFrame();
    EXPECT_EQ(guard->zOrder(), 0);
}

// Level 6 as the level table gives it: two bosses, four guards, ten patrol points, the first four
// in the lower half. Left alone for half a minute, every guard walks only open cells, keeps to
// its half and visits several patrol points.
TEST_F(GuardTest, RealTwoBossLevelPatrolsStayOnFloorAndInTheirHalf) {
    Data& data = *Data::shareData();
    data.curGuan = 6;
    data.bossNum = 2;
    data.baobiaoNum = 4;
    data.baobiaoSpeed = 0.2f;
    openLevelMap("map_6.tmx");
    const std::vector<Point> points = patrolPoints(10);
    engine::RefVector<ActionManager> guards;
    GuardSquad::addBaobiao(map_, guards);
    ASSERT_EQ(guards.size(), 4u);
    GuardSquad::startBaobiaoXunluo(guards, points, map_);

    std::vector<bool> lowHalf;
    std::vector<std::set<std::pair<float, float>>> reached(guards.size());
    for (ActionManager* guard : guards) lowHalf.push_back(guard->position().y <= 480);
    EXPECT_EQ(lowHalf, (std::vector<bool>{true, true, false, false}));
    int offFloor = 0, crossed = 0;
    for (int frame = 0; frame < 30 * 60; ++frame) {
        runtime_.stepFrame();
        for (std::size_t i = 0; i < guards.size(); ++i) {
            auto* guard = static_cast<Baobiao*>(guards[i]);
            offFloor += guard->isZhangai(guard->position());
            crossed += (guard->position().y <= 480) != lowHalf[i];
            for (const Point& p : points)
                if (guard->position() == p) reached[i].insert({p.x, p.y});
        }
    }
    EXPECT_EQ(offFloor, 0);
    EXPECT_EQ(crossed, 0);
    for (std::size_t i = 0; i < guards.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_GE(reached[i].size(), 2u);
        for (const auto& [x, y] : reached[i]) EXPECT_EQ(y <= 480, lowHalf[i]);
    }
}

}  // namespace
