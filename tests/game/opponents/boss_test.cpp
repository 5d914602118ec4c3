// Bosses on the arena map: creation from the level table, the walk at the main tick's rate, the
// turns (blocked, turning cells, every 3 s), the map edges, the depth order, the eye zones with the
// flight and the "!" mark, the tutorial's limits and the kill by a box.
#include <set>
#include <vector>

#include "level/LevelTags.h"
#include "opponents/BossDart.h"
#include "engine/random.h"
#include "engine/sprite.h"
#include "engine/texture.h"
#include "game/fixtures/bosses/arena_scene.h"

namespace {

using engine::Point;

enum Dir { L, R, D, U, None };

void face(Boss* boss, Dir dir) {
    boss->isLeft = dir == L;
    boss->isRight = dir == R;
    boss->isDown = dir == D;
    boss->isUp = dir == U;
}

// The single direction flag set, None when none or several are.
Dir facing(const Boss* boss) {
    const int set = boss->isLeft + boss->isRight + boss->isDown + boss->isUp;
    if (set != 1) return None;
    return boss->isLeft ? L : boss->isRight ? R : boss->isDown ? D : U;
}

class BossTest : public BossArenaTest {
protected:
    // A boss made the level's way, then put where the case wants it.
    Boss* makeBoss(Point at) {
        const std::size_t before = bosses_.size();
        EXPECT_EQ(addLevelBosses(map_, *Data::shareData(), bosses_), 1);
        if (bosses_.size() == before) return nullptr;
        auto* boss = dynamic_cast<Boss*>(bosses_.back());
        boss->setPosition(at);
        return boss;
    }

    engine::RefVector<ActionManager> bosses_;
};

TEST_F(BossTest, KindComesFromRowFiveOfTheLevelTable) {
    struct Case {
        bool tutorial;
        int curGuan;
        int kind;  // 0: none can be made
    };
    // Row 5 of the real table reads 1,1,2,1,2,3,2,3,1,4,... from column 1.
    const Case cases[] = {{false, 3, 2}, {false, 10, 4}, {false, 6, 3}, {true, 10, 1}, {false, 0, 0}, {false, 31, 0}};
    Data& data = *Data::shareData();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.curGuan);
        data.isJiaoxue = c.tutorial;
        data.curGuan = c.curGuan;
        EXPECT_EQ(bossKindForLevel(data), c.kind);
        engine::RefVector<ActionManager> made;
        const int count = addLevelBosses(map_, data, made);
        if (c.kind == 0) {
            EXPECT_EQ(count, 0);
            EXPECT_TRUE(made.empty());
            EXPECT_TRUE(engine::logContains("is not 1-4; no boss is created"));
            continue;
        }
        ASSERT_EQ(count, 1);
        const std::string kind = std::to_string(c.kind);
        EXPECT_EQ(made[0]->getFileName(), "boss" + kind + ".ani");
        ASSERT_EQ(made[0]->textures.size(), 2u);
        EXPECT_EQ(made[0]->textures[0]->name(), "boss" + kind + "_1.png");
        EXPECT_EQ(made[0]->textures[1]->name(), "boss1_2.png");
    }
}

TEST_F(BossTest, OneBossStandsAtItsObjectReadyToWalk) {
    Data& data = *Data::shareData();
    data.bossSpeed = 1.5f;
    ASSERT_EQ(addLevelBosses(map_, data, bosses_), 1);
    auto* boss = dynamic_cast<Boss*>(bosses_[0]);
    ASSERT_NE(boss, nullptr);
    EXPECT_EQ(boss->parent(), map_);
    EXPECT_EQ(boss->position(), Point(600, 420));
    EXPECT_EQ(boss->zOrder(), 50);
    EXPECT_FLOAT_EQ(boss->scale(), 0.7f);
    EXPECT_FLOAT_EQ(boss->moveStep, 1.5f);
    EXPECT_FLOAT_EQ(boss->getActionSpeed(), 0.06f);
    EXPECT_EQ(boss->getActionIndex(), 0);
    EXPECT_EQ(facing(boss), L);
    EXPECT_EQ(boss->zBase, 50);
    EXPECT_FALSE(boss->isDead);
    EXPECT_EQ(boss->tileMap, map_);
    EXPECT_EQ(boss->luojiLayer, map_->layerNamed("luoji"));
    EXPECT_TRUE(boss->isScheduled("Boss::changeFangx"));
    EXPECT_TRUE(boss->isScheduled("Boss::checkEye"));

    // The "!" mark waits hidden on the map above the boss; the blood splash hides on the boss.
    ASSERT_NE(boss->warningSprite, nullptr);
    EXPECT_EQ(boss->warningSprite->parent(), map_);
    EXPECT_EQ(boss->warningSprite->zOrder(), 2);
    EXPECT_EQ(boss->warningSprite->position(), Point(600, 480));
    EXPECT_FLOAT_EQ(boss->warningSprite->scale(), 0.3f);
    EXPECT_FALSE(boss->warningSprite->isVisible());
    ASSERT_NE(boss->warningSprite->texture(), nullptr);
    EXPECT_EQ(boss->warningSprite->texture()->name(), "!hao.png");
    auto* blood = dynamic_cast<ActionManager*>(boss->childByTag(LevelTags::kTagBossBlood));
    ASSERT_NE(blood, nullptr);
    EXPECT_EQ(blood->getFileName(), "jianxue.ani");
    EXPECT_EQ(blood->zOrder(), 1);
    EXPECT_FALSE(blood->isVisible());
}

TEST_F(BossTest, TwoBossesStandAtTheirNumberedObjects) {
    Data& data = *Data::shareData();
    data.bossNum = 2;
    ASSERT_EQ(addLevelBosses(map_, data, bosses_), 2);
    EXPECT_EQ(bosses_[0]->position(), Point(300, 420));
    EXPECT_EQ(bosses_[1]->position(), Point(700, 100));
    for (ActionManager* boss : bosses_) EXPECT_EQ(boss->zOrder(), 1);
    EXPECT_TRUE(engine::logContains("创建第1个boss：boss1"));
    EXPECT_TRUE(engine::logContains("创建第2个boss：boss2"));
}

TEST_F(BossTest, WalksMoveStepPerPassFiftyPassesASecond) {
    const float speeds[] = {1.0f, 2.5f};
    for (float speed : speeds) {
        SCOPED_TRACE(speed);
        Data::shareData()->bossSpeed = speed;
        ASSERT_NE(makeBoss(Point(600 + speed * 40, 420)), nullptr);
    }
    everyTick([this] { moveLevelBosses(bosses_); });
    start();
    const int ticksBefore = ticks_;
    const float x0 = bosses_[0]->position().x, x1 = bosses_[1]->position().x;
    runtime_.stepSeconds(1.0);
    EXPECT_EQ(ticks_ - ticksBefore, 50);
    // Open ground, walking left, no 3-second turn yet.
    EXPECT_FLOAT_EQ(x0 - bosses_[0]->position().x, 50.0f);
    EXPECT_FLOAT_EQ(x1 - bosses_[1]->position().x, 125.0f);
    EXPECT_EQ(bosses_[0]->getActionIndex(), Boss::kWalkLeft);
    EXPECT_EQ(bosses_[0]->getLoops(), -1);
}

TEST_F(BossTest, PassesStopForKillsThunderTutorialHoldsAndDeath) {
    struct Case {
        const char* what;
        void (*set)(Boss*);
        bool moves;
    };
    const Case cases[] = {
        {"free", [](Boss*) {}, true},
        {"assassination", [](Boss*) { isJisha = true; }, false},
        {"thunder", [](Boss*) { isLeijie = true; }, false},
        {"stage 3 freeze", [](Boss*) { jiaoxueER3 = true; }, false},
        {"tutorial 1", [](Boss*) { Data::shareData()->isJiaoxue = true; Data::shareData()->jiaoxueStep = 1; }, false},
        {"tutorial 2", [](Boss*) { Data::shareData()->isJiaoxue = true; Data::shareData()->jiaoxueStep = 2; }, true},
        {"dead", [](Boss* b) { setBossDead(b); }, false},
    };
    Boss* boss = makeBoss(Point(600, 420));
    ASSERT_NE(boss, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetLevelState(*Data::shareData());
        Data::shareData()->isJiaoxue = false;
        boss->isDead = false;
        boss->setPosition(600, 420);
        face(boss, L);
        c.set(boss);
        moveLevelBosses(bosses_);
        EXPECT_EQ(boss->position().x, c.moves ? 599.0f : 600.0f);
    }
}

TEST_F(BossTest, BlockedStepTurnsByTheTableAndWalksOnlyIfTheTurnComesLater) {
    // The lone wall cell (10,3) covers x 400..440, y 320..360.
    struct Case {
        Dir dir;
        Point from;
        unsigned k;
        Dir turned;
        Point to;
        int action;
    };
    const Case cases[] = {
        {R, {399, 340}, 0, U, {399, 341}, Boss::kWalkUp},
        {R, {399, 340}, 1, L, {399, 340}, Boss::kWalkRight},
        {R, {399, 340}, 2, D, {399, 339}, Boss::kWalkDown},
        {L, {440.5f, 340}, 0, D, {440.5f, 339}, Boss::kWalkDown},
        {L, {440.5f, 340}, 1, U, {440.5f, 341}, Boss::kWalkUp},
        {L, {440.5f, 340}, 2, R, {441.5f, 340}, Boss::kWalkRight},
        {D, {420, 360.5f}, 0, R, {420, 360.5f}, Boss::kWalkDown},
        {D, {420, 360.5f}, 1, L, {420, 360.5f}, Boss::kWalkDown},
        {D, {420, 360.5f}, 2, U, {420, 361.5f}, Boss::kWalkUp},
        {U, {420, 319.5f}, 0, L, {420, 319.5f}, Boss::kWalkUp},
        {U, {420, 319.5f}, 1, R, {420, 319.5f}, Boss::kWalkUp},
        {U, {420, 319.5f}, 2, D, {420, 319.5f}, Boss::kWalkUp},
    };
    Boss* boss = makeBoss(Point());
    ASSERT_NE(boss, nullptr);
    engine::UniformRandom& random = engine::Random::game();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dir << " k=" << c.k);
        boss->setPosition(c.from);
        face(boss, c.dir);
        const auto draws = random.drawCount();
        random.force(c.k + 3 * 7);  // only r mod 3 counts
        boss->mubiaoMove();
        EXPECT_EQ(random.drawCount() - draws, 1u);
        EXPECT_EQ(facing(boss), c.turned);
        EXPECT_EQ(boss->position(), c.to);
        EXPECT_EQ(boss->getActionIndex(), c.action);
    }
}

TEST_F(BossTest, BossInsideWallsNeverMovesAndKeepsTurning) {
    // (100, 100) is the middle of the 3 x 3 wall block: every step lands on a wall.
    Boss* boss = makeBoss(Point(100, 100));
    ASSERT_NE(boss, nullptr);
    std::set<Dir> faced;
    everyTick([&] {
        moveLevelBosses(bosses_);
        faced.insert(facing(boss));
    });
    start();
    const auto draws = engine::Random::game().drawCount();
    runtime_.stepSeconds(4.0);
    EXPECT_EQ(boss->position(), Point(100, 100));
    EXPECT_GE(engine::Random::game().drawCount() - draws, static_cast<std::uint64_t>(ticks_));
    // Up is handled last in a pass, so a pass never ends facing up: a refused up step turns it.
    EXPECT_EQ(faced, (std::set<Dir>{L, R, D}));
}

TEST_F(BossTest, MapEdgesPullTheStepBackInFives) {
    struct Case {
        Dir dir;
        float step;
        Point from;
        Point to;
    };
    const Case cases[] = {
        {R, 1, {799.5f, 260}, {795.5f, 260}},
        {R, 1, {799, 260}, {795, 260}},
        {R, 1, {798, 260}, {799, 260}},
        {R, 12, {799, 260}, {796, 260}},
        {L, 1, {3.5f, 260}, {7.5f, 260}},
        {L, 1, {4.5f, 260}, {3.5f, 260}},
        {U, 1, {700, 479.5f}, {700, 475.5f}},
        {D, 1, {700, 3.5f}, {700, 7.5f}},
    };
    Boss* boss = makeBoss(Point());
    ASSERT_NE(boss, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dir << " from " << c.from.x << "," << c.from.y);
        boss->moveStep = c.step;
        boss->setPosition(c.from);
        face(boss, c.dir);
        boss->mubiaoMove();
        EXPECT_EQ(boss->position(), c.to);
        EXPECT_EQ(facing(boss), c.dir);
    }
}

TEST_F(BossTest, TurningCellRefusesWhenTheDrawIsAMultipleOfFive) {
    // The turning cell (6,8) starts at x 240; the boss steps onto it from the left.
    struct Case {
        std::vector<std::uint32_t> forced;  // the cell's draw, then the turn's
        Point to;
        Dir turned;
    };
    const Case cases[] = {
        {{7}, {240, 140}, R},
        {{11}, {240, 140}, R},
        {{5, 1}, {239, 140}, L},
        {{0, 0}, {239, 141}, U},  // refused, then turned up and walked up in the same pass
    };
    Boss* boss = makeBoss(Point());
    ASSERT_NE(boss, nullptr);
    engine::UniformRandom& random = engine::Random::game();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.forced[0]);
        boss->setPosition(239, 140);
        face(boss, R);
        for (std::uint32_t v : c.forced) random.force(v);
        const auto draws = random.drawCount();
        boss->mubiaoMove();
        EXPECT_EQ(random.drawCount() - draws, c.forced.size());
        EXPECT_EQ(boss->position(), c.to);
        EXPECT_EQ(facing(boss), c.turned);
    }
}

TEST_F(BossTest, DepthFollowsHeightCoverAndTheCellsWithoutProperties) {
    Boss* boss = makeBoss(Point());
    ASSERT_NE(boss, nullptr);
    // Open floor: z = 50 - (y - 10) / 81, truncated.
    struct Height {
        float y;
        int z;
    };
    const Height heights[] = {{10, 50}, {5, 50}, {90, 49}, {91, 49}, {92, 48}, {460, 44}};
    for (const Height& h : heights) {
        SCOPED_TRACE(h.y);
        boss->setPosition(700, h.y);
        face(boss, L);
        boss->mubiaoMove();
        EXPECT_EQ(boss->zBase, 50);
        EXPECT_EQ(boss->zOrder(), h.z);
    }

    // Along row 6 (y 220) at 20 points a pass: cover (12), a cell without properties (13),
    // wall+cover (14), open floor (15).
    struct Stop {
        float x;
        int zBase;
        int z;
    };
    const Stop stops[] = {{490, 1, 0}, {510, 1, 0}, {530, 1, 0}, {550, 1, 0},
                          {570, 1, 0}, {590, 1, 0}, {610, 50, 47}};
    boss->moveStep = 20;
    boss->setPosition(470, 220);
    face(boss, R);
    for (const Stop& s : stops) {
        SCOPED_TRACE(s.x);
        boss->mubiaoMove();
        EXPECT_EQ(boss->position().x, s.x);
        EXPECT_EQ(boss->zBase, s.zBase);
        EXPECT_EQ(boss->zOrder(), s.z);
    }
}

TEST_F(BossTest, RandomTurnEveryThreeSecondsPicksByLrand48ModFour) {
    struct Case {
        long r;
        Dir dir;
    };
    const Case cases[] = {{0, L}, {1, R}, {2, U}, {3, D}, {4, L}, {2147483647, D}};
    Boss* boss = makeBoss(Point(400, 200));
    ASSERT_NE(boss, nullptr);
    engine::Lrand48& random = engine::Random::gameLrand48();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.r);
        face(boss, c.dir == L ? R : L);
        random.force(c.r);
        boss->changeFangx(0);
        EXPECT_EQ(facing(boss), c.dir);
    }

    // On its own timer, once per 3 s.
    start();
    const auto draws = random.drawCount();
    runtime_.stepSeconds(6.0);
    EXPECT_EQ(random.drawCount() - draws, 2u);
}

TEST_F(BossTest, EyeZonesMakeItRunAwayLeftZoneFirst) {
    // Boss at (400, 200): left zone x 330..400, right 400..470 (y 175..225); up zone y 200..270,
    // down 130..200 (x 375..425). Edges count as inside.
    struct Case {
        Point ninja;
        Dir runs;  // None: the flags stay as they were (down)
    };
    const Case cases[] = {
        {{370, 200}, R}, {{430, 200}, L}, {{400, 250}, D}, {{400, 150}, U},
        {{330, 175}, R},  // the left zone's corner
        {{380, 210}, R},  // left and up: left wins
        {{410, 190}, L},  // right and down: right wins
        {{400, 200}, R},  // on the boss: every zone
        {{329, 200}, None}, {{400, 271}, None}, {{370, 230}, None}, {{471, 200}, None},
    };
    Boss* boss = makeBoss(Point(400, 200));
    ASSERT_NE(boss, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ninja.x << "," << c.ninja.y);
        boss->setPosition(400, 200);
        face(boss, None);
        boss->mubiaoMove();  // no flag: the zones move with the boss and it stays put
        updateBossSeeFlags(boss, c.ninja);
        face(boss, D);
        boss->checkEye(0);
        EXPECT_EQ(facing(boss), c.runs == None ? D : c.runs);
    }
}

TEST_F(BossTest, MarkShowsOneSecondAtATimeWhileTheNinjaStaysInAZone) {
    Boss* boss = makeBoss(Point(400, 200));
    ASSERT_NE(boss, nullptr);
    face(boss, None);
    boss->mubiaoMove();
    updateBossSeeFlags(boss, Point(370, 200));
    start();  // the flee check ran once: mark up, the boss turned right
    engine::Sprite* mark = boss->warningSprite.get();
    ASSERT_NE(mark, nullptr);
    EXPECT_TRUE(mark->isVisible());
    EXPECT_TRUE(boss->isShowWarning);
    EXPECT_EQ(mark->position(), Point(400, 260));
    EXPECT_EQ(facing(boss), R);

    boss->setPosition(410, 205);  // the mark follows on every check
    runtime_.stepFrames(59);
    EXPECT_TRUE(mark->isVisible());
    EXPECT_EQ(mark->position(), Point(410, 265));
    runtime_.stepFrame();  // one second after it showed
    EXPECT_FALSE(mark->isVisible());
    EXPECT_FALSE(boss->isShowWarning);
    runtime_.stepFrame();  // still seen: at once again
    EXPECT_TRUE(mark->isVisible());

    // Out of every zone the mark goes after its second and stays away.
    updateBossSeeFlags(boss, Point(0, 0));
    runtime_.stepFrames(60);
    EXPECT_FALSE(mark->isVisible());
    runtime_.stepFrames(5);
    EXPECT_FALSE(mark->isVisible());

    // A dead boss shows none.
    updateBossSeeFlags(boss, Point(410, 205));
    setBossDead(boss);
    runtime_.stepFrames(3);
    EXPECT_FALSE(mark->isVisible());
}

TEST_F(BossTest, TutorialStagesHoldTheBossBetweenHeights) {
    struct Case {
        int stage;  // 0: not in the tutorial (stage 3 recorded)
        Dir dir;
        float from;
        float to;
        int action;
    };
    const Case cases[] = {
        {3, U, 210, 209, Boss::kWalkDown}, {3, U, 200, 201, Boss::kWalkUp},
        {2, D, 320.5f, 321.5f, Boss::kWalkUp}, {2, D, 321, 320, Boss::kWalkDown},
        {0, U, 210, 211, Boss::kWalkUp},
    };
    Data& data = *Data::shareData();
    Boss* boss = makeBoss(Point());
    ASSERT_NE(boss, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stage " << c.stage << " from " << c.from);
        data.isJiaoxue = c.stage != 0;
        data.jiaoxueStep = c.stage != 0 ? c.stage : 3;
        boss->setPosition(700, c.from);
        face(boss, c.dir);
        boss->mubiaoMove();
        EXPECT_EQ(boss->position(), Point(700, c.to));
        EXPECT_EQ(boss->getActionIndex(), c.action);
        EXPECT_EQ(facing(boss), c.dir);  // the flags stay
    }
}

TEST_F(BossTest, BoxTouchingItsBodyKillsIt) {
    Boss* boss = makeBoss(Point(400, 200));
    ASSERT_NE(boss, nullptr);
    start();
    const engine::Rect body = boss->getBodyRect(boss->scale());
    ASSERT_FALSE(body.isEmpty());
    EXPECT_FALSE(boss->checkDead(engine::Rect(body.maxX() + 1, body.minY(), 10, 10)));
    EXPECT_FALSE(boss->isDead);
    EXPECT_TRUE(boss->checkDead(engine::Rect(body.maxX(), body.maxY(), 10, 10)));  // edges touch
    EXPECT_TRUE(boss->isDead);
    EXPECT_EQ(boss->zBase, 1);
    EXPECT_EQ(boss->getActionIndex(), Boss::kDie);
    EXPECT_EQ(boss->getLoops(), 1);

    // No more walking.
    face(boss, L);
    moveLevelBosses(bosses_);
    EXPECT_EQ(boss->position(), Point(400, 200));
}

}  // namespace
