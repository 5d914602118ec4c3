// Cameras, the exit and the teleport doors on watch.tmx: one camera turning per trap tick in the
// order 0 -> 1 -> 3 -> 2 with the run-wide counter, the four sectors and the 130-point range, the
// alarm and its summons, the exit figure and its points, the teleport window and the 0.6 s
// transit, one teleport per kill, a death during the transit, and the pan to the second boss.
#include <cmath>
#include <vector>

#include "opponents/Baobiao.h"
#include "opponents/GuardSquad.h"
#include "hazards/HazardDoors.h"
#include "hazards/Hazards.h"
#include "game/fixtures/hazards/hazard_stage.h"

namespace {

using engine::Point;

// Puts the stage on watch.tmx and keeps the cameras and guards a test creates. The tests call the
// hazard functions directly where one decision matters, and through everyTick() or stepped time
// where the timing does. Several switches, such as cszCanuse, ischuansong, isYinshen and
// jiankongTurn, are not members of the fixture, so a test sets them itself before each case that
// depends on them.
class CameraDoorTest : public HazardStage {
protected:
    void SetUp() override {
        HazardStage::SetUp();
        openMap("watch.tmx");
    }

    // The static_cast is valid because guards_ is filled only by addGuards(), through
    // GuardSquad::addBaobiao.
    Baobiao* guard(int i) const { return static_cast<Baobiao*>(guards_[static_cast<std::size_t>(i)]); }

    // The count has to be in Data before addBaobiao runs. The ASSERT leaves only this helper when
    // it fails; the calling test goes on.
    void addGuards() {
        Data::shareData()->baobiaoNum = 2;
        GuardSquad::addBaobiao(map_, guards_);
        ASSERT_EQ(guards_.size(), 2u);
    }

    engine::RefVector<ActionManager> cameras_, guards_;
};

TEST_F(CameraDoorTest, OneCameraTurnsPerTickInItsOrderWithTheRunWideCounter) {
    Data& data = *Data::shareData();
    // The number of cameras comes from the Data record, not from an argument; the function returns
    // how many it placed.
    data.jiankongNum = 3;
    ASSERT_EQ(addLevelShexiangtou(map_, data, cameras_), 3);
    start();
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cameras_[i]->parent(), map_);
        EXPECT_EQ(cameras_[i]->zOrder(), 1);
        EXPECT_FLOAT_EQ(cameras_[i]->scale(), 0.8f);
        EXPECT_FLOAT_EQ(cameras_[i]->getActionSpeed(), 0.05f);
        EXPECT_EQ(cameras_[i]->getActionIndex(), 0);
        EXPECT_EQ(cameras_[i]->position(), object("shexiangtou" + std::to_string(i + 1)));
    }
    EXPECT_TRUE(engine::logContains("创建第3个摄像头：shexiangtou3"));
    EXPECT_TRUE(engine::logContains("400.000000,240.000000"));

    engine::RefVector<ActionManager> single;
    // Shares camera 0 with the full list, so a turn made through this list is visible in cameras_
    // as well.
    single.pushBack(cameras_[0]);
    struct Turn {
        int camera;
        int action;
    };
    struct Case {
        const char* name;
        const engine::RefVector<ActionManager>* cameras;
        int counter;  // left by earlier levels
        std::vector<Turn> turns;
    };
    // Each camera steps through the actions 1, 3, 2 and 0 by itself, while the counter picks whose
    // turn it is. From 0 camera 1 comes first, and with three cameras it turns on ticks 1, 4 and
    // 7, to actions 1, 3 and 2. From 5, past the end of the list, camera 0 is next.
    const Case cases[] = {
        {"one camera: every tick", &single, 7, {{0, 1}, {0, 3}, {0, 2}, {0, 0}, {0, 1}}},
        {"three from a fresh run: the second first", &cameras_, 0, {{1, 1}, {2, 1}, {0, 1}, {1, 3}, {2, 3}, {0, 3}, {1, 2}}},
        {"a counter past the end wraps", &cameras_, 5, {{0, 1}, {1, 1}, {2, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cameras go back to action 0, since the expected turns of each case start from there.
        for (ActionManager* camera : cameras_) camera->playActionIndex(0, 1);
        jiankongTurn = c.counter;
        for (const Turn& t : c.turns) {
            // Snapshot taken before the tick, so the loop below can show that the other two
            // cameras kept their action.
            const std::vector<int> before = {cameras_[0]->getActionIndex(), cameras_[1]->getActionIndex(),
                                             cameras_[2]->getActionIndex()};
            if (c.cameras == &single) {
                // The single list goes straight to turnNextCamera, the full list through the trap
                // clock with its other lists left null, so both ways in are covered.
                turnNextCamera(single);
            } else {
                trapClockTick(data, TrapClockLists{nullptr, c.cameras, nullptr, nullptr});
            }
            for (int i = 0; i < 3; ++i) {
                EXPECT_EQ(cameras_[static_cast<std::size_t>(i)]->getActionIndex(),
                          i == t.camera ? t.action : before[static_cast<std::size_t>(i)]);
            }
            EXPECT_EQ(cameras_[static_cast<std::size_t>(t.camera)]->getLoops(), 1);
        }
    }
}

TEST_F(CameraDoorTest, SectorsAndRangeDecideTheAlarm) {
    struct Bound {
        int action;
        double angle;
        bool sees;
    };
    // The limits are strict, so the limit itself is not seen: 0.4599 is inside and 0.46 outside.
    // Action 3 looks across the point where the angle jumps from pi to -pi, so it accepts both
    // ends, above 2.55 and below -2.55. Actions outside 0 to 3 see nothing.
    const Bound bounds[] = {
        {0, 0.0, true},    {0, 0.4599, true},  {0, 0.46, false},   {0, -0.4599, true}, {0, -0.46, false},
        {1, 1.61, false},  {1, 1.6101, true},  {1, 2.4299, true},  {1, 2.43, false},
        {2, -1.6, false},  {2, -1.6001, true}, {2, -2.4299, true}, {2, -2.43, false},
        {3, 2.55, false},  {3, 2.5501, true},  {3, -2.5501, true}, {3, 3.14159, true}, {3, 0.0, false},
        {4, 0.0, false},   {-1, 3.0, false},
    };
    for (const Bound& b : bounds) EXPECT_EQ(cameraSectorSees(b.action, b.angle), b.sees) << b.action << " " << b.angle;

    addGuards();
    // A plain node is enough, because the check is only handed somebody to look for at a position.
    engine::Node* ninja = engine::Node::create();
    map_->addChild(ninja);
    start();
    engine::RefVector<ActionManager> one;
    Data::shareData()->jiankongNum = 1;
    ASSERT_EQ(addLevelShexiangtou(map_, *Data::shareData(), one), 1);  // at (400, 240)
    ActionManager* camera = one[0];
    const Point c = camera->position();
    // Angles here run from straight up and grow clockwise, which is why sine gives x and cosine
    // gives y. An angle of 2.0 therefore lies down and to the right.
    auto polar = [c](double angle, float r) {
        return c + Point(static_cast<float>(r * std::sin(angle)), static_cast<float>(r * std::cos(angle)));
    };
    struct Spot {
        int action;
        Point at;
        bool seen;
    };
    const Spot spots[] = {
        {0, c + Point(0, 129.9f), true},   // straight above
        {0, c + Point(0, 130), false},     // 130 is out of range
        {0, polar(0.45, 120), true},
        {0, polar(-0.45, 120), true},
        {0, polar(0.47, 120), false},
        {0, c + Point(0, -60), false},
        {1, polar(2.0, 100), true},        // down-right
        {1, polar(-2.0, 100), false},
        {2, polar(-2.0, 100), true},       // down-left
        {3, c + Point(0, -129), true},     // down
        {3, polar(2.5, 100), false},
    };
    for (const Spot& s : spots) {
        SCOPED_TRACE(testing::Message() << "action " << s.action << " at " << s.at.x << "," << s.at.y);
        camera->playActionIndex(s.action, 1);
        ninja->setPosition(s.at);
        // Starts as false for each spot, because an alarm that is already running would suppress
        // the next one.
        bool isFind = false;
        EXPECT_EQ(checkLevelJiankong(one, ninja, guards_, isFind, false),
                  s.seen ? HazardEvent::kAlarm : HazardEvent::kNothing);
        EXPECT_EQ(isFind, s.seen);
        // An alarm may have called a guard, so the flags are cleared before the next spot.
        for (int g = 0; g < 2; ++g) guard(g)->isCalled = false;
    }

    // The alarm: the nearest free guard is sent to her; none while one already chases; nothing at
    // all while an alarm runs or in stealth.
    camera->playActionIndex(0, 1);
    // 100 above the camera, which is inside sector 0 and the range of 130, so only the flags of
    // each case decide the outcome.
    const Point her = c + Point(0, 100);
    ninja->setPosition(her);
    struct Case {
        const char* name;
        bool findBefore, yinshen, leijie, chasing;
        HazardEvent event;
        bool called;
    };
    const Case cases[] = {
        {"free guards", false, false, false, false, HazardEvent::kAlarm, true},
        {"a guard chases", false, false, false, true, HazardEvent::kAlarm, false},
        {"alarm running", true, false, false, false, HazardEvent::kNothing, false},
        {"stealth", false, true, false, false, HazardEvent::kNothing, false},
        {"thunder strike", false, false, true, false, HazardEvent::kNothing, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        for (int g = 0; g < 2; ++g) {
            guard(g)->isCalled = false;
            guard(g)->isZhuisha = false;
            // (-1, -1) is a marker: if it is still there after the check, no target was written.
            // alarmAt below uses the same marker.
            guard(g)->targetPoint = Point(-1, -1);
        }
        // Only the first guard chases. The second is free and nearer, yet it must not be called,
        // so one chase is enough to hold back the summons.
        guard(0)->isZhuisha = k.chasing;
        isYinshen = k.yinshen;
        isLeijie = k.leijie;
        bool isFind = k.findBefore;
        Point alarmAt(-1, -1);
        EXPECT_EQ(checkLevelJiankong(one, ninja, guards_, isFind, false, &alarmAt), k.event);
        // The flag is set by a new alarm but not cleared by the check, so an alarm that was
        // running before stays on.
        EXPECT_EQ(isFind, k.findBefore || k.event == HazardEvent::kAlarm);
        EXPECT_EQ(alarmAt, k.event == HazardEvent::kAlarm ? her : Point(-1, -1));
        // baobiao2 (740, 240) is nearer to her than baobiao1 (60, 60).
        EXPECT_FALSE(guard(0)->isCalled);
        // She stands at (400, 340): the guard at (740, 240) is about 354 away, the one at (60, 60)
        // about 440.
        EXPECT_EQ(guard(1)->isCalled, k.called);
        EXPECT_EQ(guard(1)->targetPoint, k.called ? her : Point(-1, -1));
    }
    // These flags are not part of the fixture, so they are put back here instead of being left set
    // for whatever runs next.
    isYinshen = false;
    isLeijie = false;
}

TEST_F(CameraDoorTest, ExitAndTeleportDoorsWaitHiddenAtTheirIntegerPoints) {
    std::vector<Point> doorPoints;
    // The figure waits off the map at (-200, -200); the places where the exit can appear go into
    // doorPoints.
    ActionManager* exit = addLevelDoor(map_, doorPoints);
    ASSERT_NE(exit, nullptr);
    EXPECT_EQ(addLevelCsdoor(map_), 2);
    start();
    ASSERT_EQ(doorPoints.size(), 2u);
    EXPECT_EQ(doorPoints[0], Point(40, 440));  // (40.7, 440.2) read as integers
    EXPECT_EQ(doorPoints[1], Point(760, 40));
    EXPECT_EQ(map_->childByTag(777), exit);
    EXPECT_EQ(exit->zOrder(), 0);
    EXPECT_FALSE(exit->isVisible());
    EXPECT_EQ(exit->position(), Point(-200, -200));
    EXPECT_EQ(exit->getFileName(), "taijie.ani");
    struct Door {
        int tag;
        Point at;
    };
    // A teleport door is found by its tag, 1000 plus its number, which is also how the tests below
    // look it up.
    for (const Door& d : {Door{1001, {200, 100}}, Door{1002, {600, 380}}}) {
        auto* door = dynamic_cast<ActionManager*>(map_->childByTag(d.tag));
        ASSERT_NE(door, nullptr) << d.tag;
        EXPECT_EQ(door->position(), d.at);
        EXPECT_EQ(door->zOrder(), 0);
        EXPECT_FALSE(door->isVisible());
        EXPECT_EQ(door->getFileName(), "csz.ani");
    }
}

TEST_F(CameraDoorTest, TheWindowIsTwentyFiveAcrossAndFifteenUpOrDown) {
    ASSERT_EQ(addLevelCsdoor(map_), 2);
    ActionManager* ninja = addNinja(Point(0, 0));
    start();
    struct Case {
        Point offset;
        bool inside;
    };
    // Both limits are strict and have to hold together: 24.9 across with 14.9 up still counts,
    // while 25 across fails even at the same height.
    const Case cases[] = {
        {{0, 0}, true},   {{24.9f, 14.9f}, true}, {{-24.9f, -14.9f}, true},
        {{25, 0}, false}, {{-25, 0}, false},      {{0, 15}, false}, {{0, -15}, false},
    };
    for (int door = 1; door <= 2; ++door) {
        const Point at = map_->childByTag(1000 + door)->position();
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "door " << door << " +" << c.offset.x << "," << c.offset.y);
            ninja->setPosition(at + c.offset);
            // A start uses up cszCanuse and sets ischuansong, so both are renewed for each case;
            // otherwise only the first inside case could start.
            cszCanuse = true;
            ischuansong = false;
            int chuansongDoor = 0;
            // The callback for the end of the transit is empty, because this test looks only at
            // what happens in the call itself.
            EXPECT_EQ(checkLevelCsdoor(map_, ninja, chuansongDoor, [] {}),
                      c.inside ? HazardEvent::kTeleportStarted : HazardEvent::kNothing);
            EXPECT_EQ(chuansongDoor, c.inside ? door : 0);
            EXPECT_EQ(cszCanuse, !c.inside);
            EXPECT_EQ(ischuansong, c.inside);
            if (c.inside) {
                EXPECT_EQ(ninja->getActionIndex(), door == 1 ? 11 : 6);
                EXPECT_EQ(ninja->opcity, 125);
            }
            // Stops what the start left running on her, so that it does not reach into the next
            // case.
            ninja->stopAllActions();
        }
    }
    // Before a boss kill the doors do nothing.
    cszCanuse = false;
    ischuansong = false;
    int chuansongDoor = 0;
    // She stands exactly on door 1, so only the closed switch can be the reason that nothing
    // starts.
    ninja->setPosition(map_->childByTag(1001)->position());
    EXPECT_EQ(checkLevelCsdoor(map_, ninja, chuansongDoor, [] {}), HazardEvent::kNothing);
}

TEST_F(CameraDoorTest, AKillOpensOneTransitThatLandsOnTheOtherDoorAfterPointSixSeconds) {
    ASSERT_EQ(addLevelCsdoor(map_), 2);
    engine::Node* door1 = map_->childByTag(1001);
    engine::Node* door2 = map_->childByTag(1002);
    ActionManager* ninja = addNinja(door1->position());
    engine::Node* hint = engine::Node::create();
    map_->addChild(hint, 5, 5011);
    start();
    int chuansongDoor = 0;
    HazardEvent last = HazardEvent::kNothing;
    int started = 0;
    // The check runs on each tick, as long as the test steps time, and captures by reference. The
    // inner callback therefore reads the door number as it is when the transit ends.
    everyTick([&] {
        last = checkLevelCsdoor(map_, ninja, chuansongDoor, [&] { completeTeleport(map_, ninja, chuansongDoor); });
        // Adds 1 only on the tick that starts a transit, so the total counts teleports and not the
        // ticks spent standing on a door.
        started += last == HazardEvent::kTeleportStarted;
    });
    runtime_.stepSeconds(1.0);  // no boss killed yet
    EXPECT_EQ(started, 0);

    // The first kill shows the doors and makes one teleport available.
    door1->setVisible(true);
    door2->setVisible(true);
    cszCanuse = true;
    ASSERT_TRUE(runtime_.stepUntil([&] { return ischuansong; }, 5));
    EXPECT_EQ(chuansongDoor, 1);
    EXPECT_FALSE(cszCanuse);
    // 0.6 s is 36 frames of 1/60 s. After 35 she is still at the first door, and the next single
    // frame takes her across.
    runtime_.stepFrames(35);
    EXPECT_EQ(ninja->position(), door1->position());
    EXPECT_TRUE(ischuansong);
    runtime_.stepFrame();  // 0.6 s
    EXPECT_EQ(ninja->position(), door2->position());
    EXPECT_FALSE(ischuansong);
    EXPECT_EQ(chuansongDoor, 0);
    EXPECT_EQ(ninja->opcity, 255);
    EXPECT_EQ(ninja->getActionIndex(), 11);
    // The default asked for is true, so reading false proves that the arrival stored the value.
    EXPECT_FALSE(engine::KeyValueStore::shared().getBool("CSJIAOXUE", true));
    EXPECT_EQ(map_->childByTag(5011), nullptr);

    // She stands on the arrival door: nothing sends her back.
    runtime_.stepSeconds(2.0);
    // She is inside the window of door 2 the whole time, but the first start used up cszCanuse, so
    // the count stays at 1.
    EXPECT_EQ(started, 1);
    EXPECT_EQ(ninja->position(), door2->position());

    // The next kill: back through door 2, facing down; the hint is gone for good.
    cszCanuse = true;
    runtime_.stepSeconds(1.0);
    EXPECT_EQ(started, 2);
    EXPECT_EQ(ninja->position(), door1->position());
    EXPECT_EQ(ninja->getActionIndex(), 6);
    EXPECT_FALSE(ischuansong);
    EXPECT_FALSE(cszCanuse);
}

TEST_F(CameraDoorTest, ADeathDuringTheTransitLeavesNoTeleportBehind) {
    ASSERT_EQ(addLevelCsdoor(map_), 2);
    const Point door1 = map_->childByTag(1001)->position();
    ActionManager* ninja = addNinja(door1);
    start();
    playerLive = true;
    cszCanuse = true;
    int chuansongDoor = 0;
    ASSERT_EQ(checkLevelCsdoor(map_, ninja, chuansongDoor, [&] { completeTeleport(map_, ninja, chuansongDoor); }),
              HazardEvent::kTeleportStarted);
    // Half of the 0.6 s transit, so the death falls while its end is still pending.
    runtime_.stepSeconds(0.3);

    TrapDeathScene scene;
    scene.layer = layer_;
    scene.map = map_;
    // Passed as a pointer so that the death can reset the test's own door number, which the
    // pending callback would read.
    scene.chuansongDoor = &chuansongDoor;
    scene.playerDieAction = [](float) {};
    scene.popFailLayer = [](float) {};
    playTrapDeath(scene);
    EXPECT_FALSE(ischuansong);
    EXPECT_EQ(chuansongDoor, 0);
    EXPECT_EQ(ninja->opcity, 255);
    EXPECT_TRUE(cszCanuse);  // she never got across: the revive can use the door
    // Well past the moment at which the transit would have ended. Finding her still at door 1
    // shows that the cancelled arrival did not happen later.
    runtime_.stepSeconds(1.0);
    EXPECT_EQ(ninja->position(), door1);
    EXPECT_EQ(ninja->getActionIndex(), 24);
    EXPECT_TRUE(engine::logContains("teleport: cut short"));
}

TEST_F(CameraDoorTest, TheDoorDialoguePansToTheSecondBossAndBack) {
    engine::RefVector<ActionManager> bosses;
    for (const char* name : {"boss1", "boss2"}) {
        // Both figures use the first boss's pictures; what matters for the pan is where they stand
        // and that the list holds two.
        ActionManager* boss = ActionManager::create("boss1.ani", engine::TextureCache::load("boss1_1.png"), 0);
        boss->setPosition(object(name));
        map_->addChild(boss, 1);
        bosses.pushBack(boss);
    }
    start();
    const Point home(0, -100);
    map_->setPosition(home);
    int added = 0, removed = 0;
    std::vector<Point> atAdd;
    // The first callback also records where the map is at that moment, which shows that the
    // dialogue opens after the pan has ended and not during it.
    panToSecondBoss(map_, bosses, [&] { ++added; atAdd.push_back(map_->position()); }, [&] { ++removed; });
    // Halfway through the first pan, so the map has to be strictly between -100 and -120.
    runtime_.stepSeconds(0.5);
    EXPECT_GT(map_->position().y, -120);
    EXPECT_LT(map_->position().y, -100);
    runtime_.stepSeconds(0.5);
    EXPECT_EQ(added, 1);
    ASSERT_EQ(atAdd.size(), 1u);
    // 300 - 420 = -120: the map is moved so that its height 420 comes to lie at 300.
    EXPECT_EQ(atAdd[0], Point(0, 300 - 420));
    // Three seconds in, the map still rests at the boss and the second callback has not run. Both
    // the return and that callback are due by the fourth second.
    runtime_.stepSeconds(2.0);
    EXPECT_EQ(map_->position(), Point(0, -120));
    EXPECT_EQ(removed, 0);
    runtime_.stepSeconds(1.0);
    EXPECT_EQ(map_->position(), home);
    EXPECT_EQ(removed, 1);

    // A level without a second boss: nothing to show, the level goes on at once.
    engine::RefVector<ActionManager> first;
    first.pushBack(bosses[0]);
    panToSecondBoss(map_, first, [&] { ++added; }, [&] { ++removed; });
    // Checked before any frame is stepped: with a single boss the second callback has to run
    // inside the call itself.
    EXPECT_EQ(removed, 2);
    // Longer than the whole four-second pan, so a dialogue or a map movement that was only delayed
    // would show up here.
    runtime_.stepSeconds(5.0);
    EXPECT_EQ(added, 1);
    EXPECT_EQ(map_->position(), home);
}

}  // namespace
