// Guard vision on small maps of 40-point cells: the cones' shapes, growth and stops at walls, the
// reset at the map edge, the sighting box (far edge included), the level's detection pass (star,
// automatic skills, alarm bar and music, shots on the alert walk's slot 2, the blind states, the
// tutorial's reactions) and the camera / insect-egg alarm.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "opponents/GuardVision.h"
#include "engine/actions.h"
#include "game/fixtures/guards/guard_world.h"

namespace {

using engine::Point;
using engine::Rect;

// Records what the detection pass asks of the level.
class Recorder : public XControlLayerDelegate {
public:
    virtual ~Recorder() = default;
    void playCanying() override { ++canying; }
    void playHudun() override { ++hudun; }
    void paseGame() override { ++pauses; }
    int canying = 0, hudun = 0, pauses = 0;
};

class VisionTest : public GuardWorld {
protected:
    void SetUp() override {
        GuardWorld::SetUp();
        engine::RefVector<engine::Texture> textures;
        textures.pushBack(engine::TextureCache::load("boss1_1.png"));
        bosses_.pushBack(ActionManager::create("boss1.ani", textures, 0));
    }
    void TearDown() override {
        bosses_.clear();
        GuardWorld::TearDown();
    }

    GuardLevel level() {
        GuardLevel l;
        l.layer = layer_;
        l.map = map_;
        l.guards = &guards_;
        l.bosses = &bosses_;
        l.delegate = &delegate_;
        l.isFind = &isFind_;
        l.isWudi = isWudi_;
        l.restoreMusic = [this] { ++musicRestored_; };
        l.openDialogue = [this](int a, int b) { dialogues_.emplace_back(a, b); };
        return l;
    }

    // A guard at a map object, facing by `action`, bound to the map with its cones grown by hand.
    Baobiao* grown(const std::string& spot, int action, int updates) {
        Baobiao* guard = spawn(object(spot), action);
        bind(guard);
        for (int i = 0; i < updates; ++i) guard->updateShiye();
        return guard;
    }

    int musicStarts(const std::string& file) const {
        int count = 0;
        for (const std::string& track : engine::Audio::instance().musicStarted()) count += track == file;
        return count;
    }

    engine::RefVector<ActionManager> bosses_;
    Recorder delegate_;
    bool isFind_ = false;
    bool isWudi_ = false;
    int musicRestored_ = 0;
    std::vector<std::pair<int, int>> dialogues_;
};

struct Shape {
    Rect texture;
    Point anchor;
    Point position;
    Rect box;
};

void expectShape(const engine::Sprite* cone, const Shape& shape) {
    ASSERT_NE(cone, nullptr);
    EXPECT_TRUE(cone->isVisible());
    EXPECT_EQ(cone->textureRect(), shape.texture);
    EXPECT_EQ(cone->anchor(), shape.anchor);
    EXPECT_EQ(cone->position(), shape.position);
    EXPECT_EQ(cone->boundingBox(), shape.box);
}

TEST_F(VisionTest, ConeShapesFollowTheirNumbers) {
    openMap("cones.tmx");
    // The guard stands at (620, 380) in an open field.
    const struct {
        const char* name;
        int action, cone;
        Shape second;  // after the reset and one growth step
        Shape full;    // 130 deep, 50 to each side
    } cases[] = {
        {"left", Baobiao::kWalkLeft, Baobiao::kLeft,
         {Rect(120, 45, 10, 10), Point(0, 0.5f), Point(610, 380), Rect(610, 375, 10, 10)},
         {Rect(0, 0, 130, 100), Point(0, 0.5f), Point(490, 380), Rect(490, 330, 130, 100)}},
        {"right", Baobiao::kWalkRight, Baobiao::kRight,
         {Rect(0, 45, 5, 10), Point(1, 0.5f), Point(625, 380), Rect(620, 375, 5, 10)},
         {Rect(0, 0, 130, 100), Point(1, 0.5f), Point(750, 380), Rect(620, 330, 130, 100)}},
        {"up", Baobiao::kWalkUp, Baobiao::kUp,
         {Rect(45, 115, 10, 15), Point(0.5f, 1), Point(620, 395), Rect(615, 380, 10, 15)},
         {Rect(0, 0, 100, 130), Point(0.5f, 1), Point(620, 510), Rect(570, 380, 100, 130)}},
        {"down", Baobiao::kWalkDown, Baobiao::kDown,
         {Rect(45, 0, 10, 10), Point(0.5f, 0), Point(620, 370), Rect(615, 370, 10, 10)},
         {Rect(0, 0, 100, 130), Point(0.5f, 0), Point(620, 250), Rect(570, 250, 100, 130)}},
    };
    // The hidden cones sit reset at the guard.
    const Rect resetRect[] = {Rect(), Rect(125, 50, 5, 0), Rect(0, 0, 0, 0), Rect(50, 120, 0, 10), Rect(0, 0, 0, 5)};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Baobiao* guard = grown("open", c.action, 2);
        expectShape(guard->coneSprite(c.cone), c.second);
        for (int other = Baobiao::kLeft; other <= Baobiao::kDown; ++other) {
            if (other == c.cone) continue;
            const engine::Sprite* hidden = guard->coneSprite(other);
            EXPECT_FALSE(hidden->isVisible());
            EXPECT_EQ(hidden->textureRect(), resetRect[other]);
            EXPECT_EQ(hidden->position(), Point(620, 380));
        }
        for (int i = 0; i < 38; ++i) guard->updateShiye();
        expectShape(guard->coneSprite(c.cone), c.full);
        EXPECT_EQ(guard->coneDepth(c.cone), 130);
        clearGuards();
    }

    // An alert walk keeps the cone of the last normal walk; the next normal walk turns it.
    Baobiao* guard = grown("open", Baobiao::kWalkRight, 3);
    guard->playActionIndex(Baobiao::kAlertDown, -1);
    guard->updateShiye();
    EXPECT_TRUE(guard->coneSprite(Baobiao::kRight)->isVisible());
    EXPECT_FALSE(guard->coneSprite(Baobiao::kDown)->isVisible());
    guard->playActionIndex(Baobiao::kWalkDown, -1);
    guard->updateShiye();
    EXPECT_FALSE(guard->coneSprite(Baobiao::kRight)->isVisible());
    EXPECT_TRUE(guard->coneSprite(Baobiao::kDown)->isVisible());
    guard->updateShiye();  // the right cone, hidden, is reset; the down cone grows from its reset
    EXPECT_EQ(guard->coneDepth(Baobiao::kRight), 0);
    EXPECT_EQ(guard->coneDepth(Baobiao::kDown), 10);
}

TEST_F(VisionTest, ConesStopAtWalls) {
    using Values = std::set<int>;
    const struct {
        const char* name;
        const char* map;
        const char* spot;
        int action, cone;
        Values depth, firstSide, secondSide;  // what the settled cone shows over four updates
    } cases[] = {
        // A wall cell with one free cell between: the tip stops at the wall's edge and steps over
        // it and back; an edge belongs to the cell right of it / above it.
        {"wall ahead, right", "cones.tmx", "ahead_right", Baobiao::kWalkRight, Baobiao::kRight, {55, 60}, {50}, {50}},
        {"wall ahead, left", "cones.tmx", "ahead_left", Baobiao::kWalkLeft, Baobiao::kLeft, {60, 65}, {50}, {50}},
        {"wall ahead, up", "cones.tmx", "ahead_up", Baobiao::kWalkUp, Baobiao::kUp, {60, 65}, {50}, {50}},
        {"wall ahead, down", "cones.tmx", "ahead_down", Baobiao::kWalkDown, Baobiao::kDown, {55, 60}, {50}, {50}},
        // A corridor one 40-point cell wide: the sides swing at the walls 20 points off the line.
        {"corridor", "cones.tmx", "corridor", Baobiao::kWalkRight, Baobiao::kRight, {130}, {20, 25}, {15, 20}},
        // Walls closer than 5 points on both sides: the sides settle at their least, 5.
        {"slit", "slit.tmx", "slit", Baobiao::kWalkRight, Baobiao::kRight, {130}, {5}, {5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        openMap(c.map);
        Baobiao* guard = grown(c.spot, c.action, 60);
        Values depth, first, second;
        for (int i = 0; i < 4; ++i) {
            guard->updateShiye();
            depth.insert(guard->coneDepth(c.cone));
            switch (c.cone) {
                case Baobiao::kLeft: first.insert(int(guard->leftUp)); second.insert(int(guard->leftDown)); break;
                case Baobiao::kRight: first.insert(int(guard->rightUp)); second.insert(int(guard->rightDown)); break;
                case Baobiao::kUp: first.insert(int(guard->upLeft)); second.insert(int(guard->upRight)); break;
                default: first.insert(int(guard->downLeft)); second.insert(int(guard->downRight)); break;
            }
        }
        EXPECT_EQ(depth, c.depth);
        EXPECT_EQ(first, c.firstSide);
        EXPECT_EQ(second, c.secondSide);
        clearGuards();
    }

    // The corridor cone's box spans its two unequal sides around the line of sight.
    openMap("cones.tmx");
    Baobiao* guard = grown("corridor", Baobiao::kWalkRight, 61);
    const Rect box = guard->coneSprite(Baobiao::kRight)->boundingBox();
    EXPECT_FLOAT_EQ(box.minY(), 140 - guard->rightDown);
    EXPECT_FLOAT_EQ(box.maxY(), 140 + guard->rightUp);
    EXPECT_FLOAT_EQ(box.minX(), 420);
    EXPECT_FLOAT_EQ(box.maxX(), 550);
}

TEST_F(VisionTest, ConeLeavingTheMapResetsAndRegrows) {
    openMap("cones.tmx");
    Baobiao* guard = grown("edge", Baobiao::kWalkLeft, 0);  // (20, 460), looking off the left edge
    std::vector<int> depths;
    for (int i = 0; i < 8; ++i) {
        guard->updateShiye();
        depths.push_back(guard->coneDepth(Baobiao::kLeft));
        EXPECT_TRUE(guard->coneSprite(Baobiao::kLeft)->isVisible());
    }
    EXPECT_EQ(depths, (std::vector<int>{5, 10, 15, 20, 5, 10, 15, 20}));
}

TEST_F(VisionTest, SightingBoxIncludesItsEdges) {
    openMap("cones.tmx");
    Data::shareData()->jiaoxueStep = 3;  // a sighting only reports its cone
    Baobiao* guard = grown("open", Baobiao::kWalkRight, 40);  // box (620, 330) 130 x 100
    ActionManager* ninja = addNinja(Point());
    const struct {
        Point at;
        int cone;
    } cases[] = {
        {Point(700, 380), Baobiao::kRight}, {Point(750, 380), Baobiao::kRight}, {Point(750, 430), Baobiao::kRight},
        {Point(620, 330), Baobiao::kRight}, {Point(751, 380), Baobiao::kNone},  {Point(700, 431), Baobiao::kNone},
        {Point(560, 380), Baobiao::kNone},  // behind the guard: the left cone is hidden
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y);
        ninja->setPosition(c.at);
        EXPECT_EQ(guard->isInShiye(ninja), c.cone);
        EXPECT_EQ(guard->targetPoint, c.at);
        EXPECT_FALSE(guard->isZhuisha || guard->isShowWarning);
    }
}

TEST_F(VisionTest, DetectionPassRaisesTheAlarmOnce) {
    openMap("cones.tmx");
    Data& data = *Data::shareData();
    jingTimer = 0.5f;
    Baobiao* guard = grown("open", Baobiao::kWalkRight, 40);
    ActionManager* ninja = addNinja(Point(700, 380));
    GuardVision::checkBaobShiYe(level());

    EXPECT_FALSE(data.starUnseen);
    EXPECT_EQ(delegate_.canying, 1);
    EXPECT_EQ(delegate_.hudun, 1);
    EXPECT_TRUE(isCanying && isHudun);
    EXPECT_TRUE(guard->isZhuisha);
    EXPECT_FLOAT_EQ(guard->moveTime, data.baoZhuiSpeed);
    EXPECT_FLOAT_EQ(bar_->percentage(), 100);
    EXPECT_EQ(musicStarts("jinzBackMusic.mp3"), 1);
    EXPECT_TRUE(engine::Audio::instance().isMusicLooping());
    EXPECT_TRUE(zhuimusic);

    // While the bar runs a new sighting neither restarts it nor speeds the guard up.
    runtime_.stepFrames(6);
    const float running = bar_->percentage();
    ASSERT_LT(running, 100);
    guard->moveTime = data.baobiaoSpeed;
    GuardVision::checkBaobShiYe(level());
    EXPECT_FLOAT_EQ(guard->moveTime, data.baobiaoSpeed);
    EXPECT_FLOAT_EQ(bar_->percentage(), running);
    EXPECT_EQ(musicStarts("jinzBackMusic.mp3"), 1);
    EXPECT_EQ(delegate_.canying, 1);

    // Bar run out, ninja out of sight: the level music returns; a guard calms down only between
    // steps, and not at all once a boss has died.
    runtime_.stepFrames(30);
    ASSERT_EQ(bar_->percentage(), 0);
    ninja->setPosition(100, 60);
    guard->moveTime = data.baoZhuiSpeed;
    guard->stopAllActions();
    guard->isMoving = true;
    GuardVision::checkBaobShiYe(level());
    EXPECT_FLOAT_EQ(guard->moveTime, data.baoZhuiSpeed);
    EXPECT_EQ(musicRestored_, 1);
    EXPECT_FALSE(zhuimusic);
    killBossNum = 1;
    guard->isMoving = false;
    GuardVision::checkBaobShiYe(level());
    EXPECT_FLOAT_EQ(guard->moveTime, data.baoZhuiSpeed);
    killBossNum = 0;
    guard->isZhuisha = true;
    GuardVision::checkBaobShiYe(level());
    EXPECT_FLOAT_EQ(guard->moveTime, data.baobiaoSpeed);
    EXPECT_FALSE(guard->isZhuisha);
    EXPECT_EQ(musicRestored_, 1);
}

TEST_F(VisionTest, AlertedGuardShootsOnlyOnSlotTwo) {
    const struct {
        const char* name;
        int action;
        bool shield;
        int step;     // jiaoxueStep
        int damage;   // per shot; 0: never shoots
    } cases[] = {
        {"alert walk", Baobiao::kAlertRight, false, 1, 20},
        {"alert walk, shield", Baobiao::kAlertRight, true, 1, 10},
        {"normal walk", Baobiao::kWalkRight, false, 1, 0},
        {"tutorial stage 3", Baobiao::kAlertRight, false, 3, 0},
    };
    Data& data = *Data::shareData();
    data.jiasuNum = data.huNum = 0;  // no automatic skills here
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        openMap("cones.tmx");
        data.jiaoxueStep = c.step;
        isHudun = c.shield;
        engine::Audio::instance().clearCalls();
        engine::clearCapturedLog();
        // In front of the guard but on its own cell: it cannot walk there, so it keeps its walk.
        Baobiao* guard = grown("open", Baobiao::kWalkRight, 20);
        guard->playActionIndex(c.action, -1);
        ActionManager* ninja = addNinja(Point(630, 380));
        int passes = 0, onSlotTwo = 0, shots = 0, wrong = 0;
        layer_->schedule(
            "pass",
            [&](float) {
                const bool slotTwo = guard->getCurrentFrame() == 2;
                const int before = ninja->blood;
                GuardVision::checkBaobShiYe(level());
                const bool shot = ninja->blood != before;
                ++passes;
                onSlotTwo += slotTwo;
                shots += shot;
                if (shot && before - ninja->blood != c.damage) ++wrong;
                if (shot != (slotTwo && c.damage > 0)) ++wrong;
            },
            0.02f);
        runtime_.stepFrames(90);
        layer_->unschedule("pass");
        EXPECT_EQ(guard->getActionIndex(), c.action);
        EXPECT_GT(passes, 60);
        EXPECT_GT(onSlotTwo, 0);
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(effectCount("gun.mp3"), shots);
        if (c.damage > 0) {
            EXPECT_EQ(shots, onSlotTwo);
            EXPECT_TRUE(engine::logContains("~~~~~blood:" + std::to_string(100 - c.damage) + "~~"));
        } else {
            EXPECT_EQ(shots, 0);
        }
        clearGuards();
    }
}

TEST_F(VisionTest, NobodySeesHerWhileProtectedHiddenDeadOrInTransit) {
    const struct {
        const char* name;
        std::function<void()> set;
    } cases[] = {
        {"invincible after a revive", [this] { isWudi_ = true; }},
        {"stealth", [] { isYinshen = true; }},
        {"thunder strike", [] { isLeijie = true; }},
        {"dead", [] { playerLive = false; }},
        {"teleporting", [] { ischuansong = true; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        openMap("cones.tmx");
        resetLevelState(*Data::shareData());
        isWudi_ = false;
        Data::shareData()->starUnseen = true;
        Baobiao* guard = grown("open", Baobiao::kWalkRight, 40);
        guard->isZhuisha = guard->canStopZhui = true;  // chasing, its end due once she is lost
        guard->targetPoint = Point(1, 1);
        addNinja(Point(700, 380));
        c.set();
        GuardVision::checkBaobShiYe(level());
        EXPECT_TRUE(Data::shareData()->starUnseen);
        EXPECT_EQ(guard->targetPoint, Point(1, 1));
        EXPECT_TRUE(guard->canStopZhui);
        EXPECT_FALSE(guard->isScheduled("Baobiao::stopZhui"));
        EXPECT_FLOAT_EQ(bar_->percentage(), 0);
        clearGuards();
    }
}

TEST_F(VisionTest, TutorialSightings) {
    Data& data = *Data::shareData();
    data.isJiaoxue = true;

    // Stage 3: the second guard steps 50 points down in 5 s once, and nobody chases or shoots.
    openMap("cones.tmx");
    data.jiaoxueStep = 3;
    point2 = false;
    grown("ahead_right", Baobiao::kWalkRight, 40);
    Baobiao* second = grown("open", Baobiao::kWalkRight, 40);
    second->playActionIndex(Baobiao::kAlertRight, -1);  // would shoot outside stage 3
    ActionManager* ninja = addNinja(Point(700, 380));
    GuardVision::checkBaobShiYe(level());
    EXPECT_FALSE(baobiaoMove);
    EXPECT_EQ(second->getActionIndex(), Baobiao::kWalkDown);
    EXPECT_FALSE(second->isZhuisha);
    EXPECT_EQ(delegate_.canying, 0);
    EXPECT_EQ(delegate_.pauses, 1);  // the first sighting of the run is explained
    EXPECT_EQ(dialogues_, (std::vector<std::pair<int, int>>{{0, 14}}));
    runtime_.stepSeconds(5.0);
    EXPECT_NEAR(second->position().y, 330, 0.01);
    EXPECT_EQ(ninja->blood, 100);

    // Later sightings in the tutorial are not explained again.
    openMap("cones.tmx");
    data.jiaoxueStep = 1;
    grown("open", Baobiao::kWalkRight, 40);
    ninja = addNinja(Point(700, 380));
    ninja->runAction(engine::MoveBy::create(1.0f, Point(1, 0)));
    GuardVision::checkBaobShiYe(level());
    EXPECT_EQ(delegate_.pauses, 1);
    EXPECT_EQ(dialogues_.size(), 1u);
    EXPECT_EQ(ninja->runningActionCount(), 1u);

    // A fresh run explains it, stopping her where she is.
    GuardVision::tutorialSightingPending = true;
    GuardVision::checkBaobShiYe(level());
    EXPECT_EQ(delegate_.pauses, 2);
    EXPECT_EQ(dialogues_.size(), 2u);
    EXPECT_EQ(ninja->runningActionCount(), 0u);
}

TEST_F(VisionTest, CameraAlarmSpeedsEveryGuardForThreeSeconds) {
    openMap("yard.tmx");
    Data& data = *Data::shareData();
    Baobiao* calm = spawn(object("baobiao1"));
    Baobiao* fast = spawn(object("baobiao2"));
    fast->moveTime = 0.3f;
    GuardVision::playerisfind(level());  // no alarm raised
    EXPECT_FALSE(baobiaoXun);
    EXPECT_FLOAT_EQ(calm->moveTime, data.baobiaoSpeed);

    isFind_ = true;
    GuardVision::playerisfind(level());
    GuardVision::playerisfind(level());
    EXPECT_TRUE(baobiaoXun);
    EXPECT_FLOAT_EQ(calm->moveTime, data.baoZhuiSpeed);
    EXPECT_FLOAT_EQ(fast->moveTime, 0.3f);
    EXPECT_FLOAT_EQ(bar_->percentage(), 100);
    EXPECT_EQ(musicStarts("jinzBackMusic.mp3"), 1);
    EXPECT_TRUE(warning_->isVisible());
    EXPECT_EQ(layer_->runningActionCount(), 1u);  // one 3 s timer, not one per pass
    runtime_.stepFrames(179);
    EXPECT_TRUE(isFind_);
    runtime_.stepFrame();
    EXPECT_FALSE(isFind_);
    EXPECT_FALSE(baobiaoXun);

    // With the level's own ending.
    int ended = 0;
    GuardLevel withEnd = level();
    withEnd.quxiaoXunluo = [&] {
        ++ended;
        GuardVision::quxiaoXunluo(&isFind_);
    };
    isFind_ = true;
    GuardVision::playerisfind(withEnd);
    runtime_.stepSeconds(3.0);
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(isFind_ || baobiaoXun);
}

}  // namespace
