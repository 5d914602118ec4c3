// Floor traps on traps.tmx: how each family is built and what the 4 s trap clock makes it do, the
// currents' falling bolts (every bolt tested), the arrow that a wall stops, spikes that kill only
// while up, insect eggs that burst once and summon the nearest free guard, and the trap death
// sequence that all deadly traps end in.
#include <algorithm>
#include <string>
#include <vector>

#include "opponents/Baobiao.h"
#include "opponents/Biao.h"
#include "opponents/GuardSquad.h"
#include "hazards/HazardDoors.h"
#include "hazards/Hazards.h"
#include "hazards/Jiguang.h"
#include "engine/actions.h"
#include "engine/director.h"
#include "engine/particle_node.h"
#include "engine/scheduler.h"
#include "game/fixtures/hazards/hazard_stage.h"

namespace {

using engine::Point;

// Fixture for the floor trap tests, all on one map. Each test sets the family counts in the shared
// Data before it calls the addLevel functions, calls start() once the scene is built, and then
// triggers a family with its playLevel function or the trap clock. For currents and spikes the
// trigger only begins the animation. The checkLevel call made on each tick both moves the trap to
// its next state and tests the ninja against it, so a test that steps frames without that call
// sees the trap stay in its trigger.
class TrapsTest : public HazardStage {
protected:
    void SetUp() override {
        HazardStage::SetUp();
        openMap("traps.tmx");
    }

    static bool meets(const ActionManager* a, const ActionManager* b) {
        return a->getBodyRect(a->scale()).intersectsRect(b->getBodyRect(b->scale()));
    }

    // Two pairs run in parallel by index: emitters_[i] drops bolts_[i], and launchers_[i] belongs
    // with arrows_[i]. eggs_ shrinks as eggs burst, while the other lists keep their size.
    engine::RefVector<ActionManager> emitters_, bolts_, launchers_, arrows_, spikes_, eggs_, guards_;
};

// Checks what the builders leave behind before any frame matters, then calls the clock tick by
// hand so that no waiting for its period is needed.
TEST_F(TrapsTest, BuildsEachFamilyAtItsObjectsAndTheClockTriggersIt) {
    Data& data = *Data::shareData();
    data.dianliuNum = 2;
    data.mujianNum = 1;
    data.zhuziNum = 2;
    data.chongluanNum = 2;
    data.jiankongNum = 0;
    EXPECT_EQ(addLevelDianliu(map_, data, emitters_, bolts_), 2);
    EXPECT_EQ(addLevelJian(map_, data, launchers_, arrows_), 1);
    EXPECT_EQ(addLevelZhuzi(map_, data, spikes_), 2);
    EXPECT_EQ(addLevelChongluan(map_, data, eggs_), 2);
    start();

    struct Family {
        const engine::RefVector<ActionManager>* bodies;
        const char* prefix;
        const char* ani;
        const char* texture;
        int z;
        const char* logWord;  // "创建第%d个<word>：<object>"
    };
    const Family families[] = {
        {&emitters_, "dianliu", "dianjiu.ani", "dianliujg.png", 49, "dianliu"},
        {&launchers_, "jian", "jiang.ani", "qiangbiao.png", 20, "箭"},
        {&spikes_, "zhuqian", "zhuzi.ani", "zhuzi.png", 49, "竹签"},
        {&eggs_, "chongluan", "chongluan.ani", "chongluan.png", 1, "虫卵"},
    };
    for (const Family& f : families) {
        // Map objects are numbered from 1 and the lists from 0, so spikes_[1] must stand on
        // "zhuqian2" and have its own creation line in the log.
        for (std::size_t i = 0; i < f.bodies->size(); ++i) {
            SCOPED_TRACE(testing::Message() << f.prefix << i + 1);
            const ActionManager* body = (*f.bodies)[i];
            const int n = static_cast<int>(i + 1);
            EXPECT_EQ(body->parent(), map_);
            EXPECT_EQ(body->zOrder(), f.z);
            EXPECT_EQ(body->position(), object(f.prefix + std::to_string(n)));
            EXPECT_EQ(body->getFileName(), f.ani);
            EXPECT_EQ(body->textures[0]->name(), f.texture);
            EXPECT_FLOAT_EQ(body->getActionSpeed(), 0.05f);
            EXPECT_EQ(body->getActionIndex(), kTrapRest);
            const std::string number = std::to_string(n);
            EXPECT_TRUE(engine::logContains("创建第" + number + "个" + f.logWord + "：" + f.prefix + number));
        }
    }
    // Projectiles: parked and hidden, kind 2, one per emitter or launcher.
    struct Shot {
        const ActionManager* projectile;
        const char* ani;
        int z;
        int tag;
        float scale;
    };
    const Shot shots[] = {
        {bolts_[0], "dianliu.ani", 49, engine::kNoTag, 1.0f},
        {bolts_[1], "dianliu.ani", 49, engine::kNoTag, 1.0f},
        {arrows_[0], "qiang1.ani", 1, 5004, 0.8f},
    };
    for (const Shot& s : shots) {
        SCOPED_TRACE(s.ani);
        // The list holds plain ActionManager pointers, so the cast also proves that the projectile
        // really is a Biao. The ASSERT stops the test before a null result is read.
        const auto* biao = dynamic_cast<const Biao*>(s.projectile);
        ASSERT_NE(biao, nullptr);
        EXPECT_EQ(biao->biaoKind, Biao::kTrap);
        EXPECT_EQ(biao->getFileName(), s.ani);
        EXPECT_EQ(biao->zOrder(), s.z);
        EXPECT_EQ(biao->tag(), s.tag);
        EXPECT_FLOAT_EQ(biao->scale(), s.scale);
        EXPECT_EQ(biao->position(), Point(-50, -50));
        EXPECT_FALSE(biao->isVisible());
        EXPECT_EQ(biao->tileMap, map_);
    }

    // The clock: currents and spikes trigger three times, arrows once; eggs are not driven.
    const TrapClockLists lists{&emitters_, nullptr, &launchers_, &spikes_};
    // Both spikes are still in their list, so it is the count in Data and not the list size that
    // decides whether the family is triggered. Putting the count back to 2 lets the next tick
    // start them.
    data.zhuziNum = 0;  // a family whose count is 0 is left alone
    trapClockTick(data, lists);
    EXPECT_EQ(spikes_[0]->getActionIndex(), kTrapRest);
    data.zhuziNum = 2;
    trapClockTick(data, lists);
    struct Trigger {
        const ActionManager* body;
        int loops;
    };
    // The emitters and the launcher have been through two ticks by now. Their loops still read 3
    // and 1, so a repeated trigger sets the loop count afresh and does not add to it.
    for (const Trigger& t : {Trigger{emitters_[0], 3}, Trigger{emitters_[1], 3}, Trigger{launchers_[0], 1},
                             Trigger{spikes_[0], 3}, Trigger{spikes_[1], 3}}) {
        EXPECT_EQ(t.body->getActionIndex(), kTrapTrigger);
        EXPECT_EQ(t.body->getLoops(), t.loops);
    }
    // The clock lists have no place for eggs, so the two ticks leave them at rest; only the ninja
    // stepping on them sets them off.
    EXPECT_EQ(eggs_[0]->getActionIndex(), kTrapRest);
}

TEST_F(TrapsTest, BothCurrentsDropTheirBoltsAndEveryBoltIsTested) {
    Data::shareData()->dianliuNum = 2;
    ASSERT_EQ(addLevelDianliu(map_, *Data::shareData(), emitters_, bolts_), 2);
    ActionManager* ninja = addNinja(Point(300, 300));
    start();
    playLevelDianliu(emitters_);
    bool wudi = true;
    HazardEvent last = HazardEvent::kNothing;
    // The lambda holds wudi by reference, so changing the variable later switches the running
    // check from invincible to vulnerable without registering it again.
    everyTick([&] { last = checkLevelDianliu(emitters_, bolts_, ninja, wudi); });

    // Invincible: the check does nothing at all, the emitters wait with their triggers done.
    runtime_.stepSeconds(2.0);
    EXPECT_EQ(emitters_[0]->getActionIndex(), kTrapTrigger);
    EXPECT_FALSE(emitters_[0]->getIsPlay());
    EXPECT_FALSE(bolts_[0]->isVisible());

    // From here the check acts again. The triggers have already finished, so the bolts must drop
    // within a few steps and not after another full trigger.
    wudi = false;
    ASSERT_TRUE(runtime_.stepUntil([&] { return bolts_[0]->isVisible() && bolts_[1]->isVisible(); }, 10));
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(emitters_[i]->getActionIndex(), kTrapRest);
        EXPECT_EQ(bolts_[i]->position().x, emitters_[i]->position().x);
        // An upper bound and not an equality: the bolt starts 50 below its emitter and may already
        // have fallen some way when the wait sees both bolts visible.
        EXPECT_LE(bolts_[i]->position().y, emitters_[i]->position().y - 50);
        EXPECT_EQ(bolts_[i]->getLoops(), -1);
        // The height is read again in each round because the step below moves both bolts. The
        // second round therefore measures the frame after the one measured in the first.
        const float y = bolts_[i]->position().y;
        runtime_.stepFrame();
        EXPECT_EQ(bolts_[i]->position().y, y - 4);  // both fall together, 4 a frame
    }
    EXPECT_TRUE(mDown);
    EXPECT_EQ(last, HazardEvent::kNothing);

    // Her box on either bolt is a kill, the later bolt too; off both, nothing; invincible, nothing.
    for (std::size_t i = 0; i < 2; ++i) {
        // No frame runs in this loop, so the bolts hang still while she is placed on them. With i
        // = 1 she is off the first bolt, and the kill is found only if the search goes on past it.
        ninja->setPosition(bolts_[i]->position());
        EXPECT_EQ(checkLevelDianliu(emitters_, bolts_, ninja, false), HazardEvent::kTrapKill) << i;
        EXPECT_EQ(checkLevelDianliu(emitters_, bolts_, ninja, true), HazardEvent::kNothing) << i;
    }
    ninja->setPosition(Point(460, 200));
    EXPECT_EQ(checkLevelDianliu(emitters_, bolts_, ninja, false), HazardEvent::kNothing);
}

TEST_F(TrapsTest, AnArrowKillsAboveTheWallAndIsGoneBeyondIt) {
    Data::shareData()->mujianNum = 1;
    ASSERT_EQ(addLevelJian(map_, *Data::shareData(), launchers_, arrows_), 1);
    ActionManager* ninja = addNinja(Point(0, 0));
    start();
    ActionManager* arrow = arrows_[0];
    // Each case fires the same arrow again with her at another spot, and dies tells whether that
    // flight should hit her.
    struct Case {
        Point at;
        bool dies;
    };
    const Case cases[] = {
        {{627, 300}, true},   // under the launcher, above the wall (y 200 ... 240)
        {{627, 150}, false},  // beyond the wall
        {{700, 300}, false},  // beside the arrow's line
    };
    // A hit shows only in the result of the tick on which it happens, so killed latches it for the
    // whole flight. lowest begins at 1000, well above the arrow's first visible height of at most
    // 355, so that any real position replaces it.
    bool killed = false;
    float lowest = 1000;
    everyTick([&] {
        killed = killed || checkLevelJian(launchers_, arrows_, ninja, false) == HazardEvent::kTrapKill;
        if (arrow->isVisible()) lowest = std::min(lowest, arrow->position().y);
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y);
        ninja->setPosition(c.at);
        // The tick callback shares these two variables across the cases, so they are reset before
        // each launch; otherwise the hit in the first case would count for the next two.
        killed = false;
        lowest = 1000;
        playLevelJian(launchers_);
        ASSERT_TRUE(runtime_.stepUntil([&] { return arrow->isVisible(); }, 60));
        EXPECT_EQ(arrow->position().x, 627);
        EXPECT_LE(arrow->position().y, 355);
        // Waiting until the arrow is hidden ends the flight and also makes the next round's wait
        // for visibility mean a new launch.
        ASSERT_TRUE(runtime_.stepUntil([&] { return !arrow->isVisible(); }, 60));
        EXPECT_EQ(killed, c.dies);
        // The wall fills y 200 to 240. An arrow last seen above 200 went out inside the wall or
        // before it, which is why she survives at y 150 on the same line.
        EXPECT_GT(lowest, 200.0f);  // the wall took it
        EXPECT_TRUE(engine::logContains("碰撞块，飞镖消失！"));
    }
}

TEST_F(TrapsTest, SpikesKillOnlyWhileUp) {
    Data::shareData()->zhuziNum = 2;
    ASSERT_EQ(addLevelZhuzi(map_, *Data::shareData(), spikes_), 2);
    ActionManager* ninja = addNinja(Point(100, 100));  // on the first spike
    start();
    // One entry per run of the check, holding the first spike's state and the result that came
    // with it.
    struct Pass {
        int action;
        bool playing;
        HazardEvent event;
        int second;  // the other spike steps in the same passes
    };
    std::vector<Pass> passes;
    bool wudi = false;
    everyTick([&] {
        // The check runs first and the state is read after it. The pass that raises the spikes
        // must therefore kill at once, and the pass that lowers them must already be harmless.
        const HazardEvent e = checkLevelZhuzi(spikes_, ninja, wudi);
        passes.push_back({spikes_[0]->getActionIndex(), spikes_[0]->getIsPlay(), e, spikes_[1]->getActionIndex()});
    });
    playLevelZhuzi(spikes_);
    // The warning takes 0.9 s and the raised phase 0.5 s, 1.4 s together, so 4 s covers the whole
    // cycle and ends with the spikes back at rest.
    runtime_.stepSeconds(4.0);

    int warning = 0, up = 0, kills = 0;
    for (std::size_t i = 0; i < passes.size(); ++i) {
        const Pass& p = passes[i];
        SCOPED_TRACE(i);
        // Compares two truths, so it fails both for a kill while the spikes are down and for a
        // missed kill while they are up.
        EXPECT_EQ(p.event == HazardEvent::kTrapKill, p.action == kTrapDeadly);
        EXPECT_EQ(p.second, p.action);
        warning += p.action == kTrapTrigger;
        up += p.action == kTrapDeadly;
        kills += p.event == HazardEvent::kTrapKill;
    }
    EXPECT_GT(warning, 40);  // 3 x 0.3 s standing on the warning spikes
    EXPECT_GT(up, 10);       // 0.5 s up
    EXPECT_EQ(kills, up);
    EXPECT_EQ(passes.back().action, kTrapRest);
    EXPECT_EQ(passes.back().event, HazardEvent::kNothing);

    // Which points the raised spikes reach: the point 20 below hers inside the tile-sized box.
    playLevelZhuzi(spikes_);
    // The callback registered above still runs with wudi false and carries the spikes from warning
    // to raised. No frame is stepped after this until all the spots are checked, so they stay up
    // throughout.
    ASSERT_TRUE(runtime_.stepUntil([&] { return spikes_[0]->getActionIndex() == kTrapDeadly; }, 120));
    struct Spot {
        Point at;
        bool dies;
    };
    // The pairs close in on the edges. At y 115 the tested point is at 95 and inside, at y 117 it
    // is at 97 and outside, so the top edge lies between them. The left edge lies between x 83 and
    // 84.
    const Spot spots[] = {
        {{100, 100}, true}, {{100, 115}, true}, {{100, 117}, false}, {{84, 100}, true}, {{83, 100}, false},
        {{180, 90}, true},  // the second spike is tested too
    };
    for (const Spot& s : spots) {
        ninja->setPosition(s.at);
        EXPECT_EQ(checkLevelZhuzi(spikes_, ninja, false) == HazardEvent::kTrapKill, s.dies) << s.at.x << "," << s.at.y;
        EXPECT_EQ(checkLevelZhuzi(spikes_, ninja, true), HazardEvent::kNothing);
    }

    // Invincible: not even the spikes' steps run; they wait until she can be hurt again.
    ASSERT_TRUE(runtime_.stepUntil([&] { return spikes_[0]->getActionIndex() == kTrapRest; }, 120));
    wudi = true;
    playLevelZhuzi(spikes_);
    runtime_.stepSeconds(3.0);
    // Three seconds are more than the 0.9 s warning needs. The animation has stopped, yet the
    // state is still the trigger because the skipped check never moved it on.
    EXPECT_EQ(spikes_[0]->getActionIndex(), kTrapTrigger);
    EXPECT_FALSE(spikes_[0]->getIsPlay());
}

TEST_F(TrapsTest, AnEggBurstsOnceAndCallsTheNearestFreeGuard) {
    Data& data = *Data::shareData();
    data.chongluanNum = 2;
    data.baobiaoNum = 1;
    GuardSquad::addBaobiao(map_, guards_);
    ASSERT_EQ(guards_.size(), 1u);
    auto* guard = static_cast<Baobiao*>(guards_[0]);
    const Point her(320, 100);  // on both eggs
    ActionManager* ninja = addNinja(her);
    start();

    // The alarm is expected in every row. What differs is whether the guard is summoned: a guard
    // already chasing or an invincible ninja prevents that. Unlike currents and spikes, eggs still
    // react while she is invincible.
    struct Case {
        const char* name;
        bool chasing;
        bool wudi;
        bool summoned;
    };
    const Case cases[] = {
        {"free guard", false, false, true},
        {"a guard already chases", true, false, false},  // the alarm still goes up
        {"invincible after a revive", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs two unburst eggs, as the previous case emptied the list. The burst ones
        // stay on the map but are no longer tested.
        eggs_.clear();
        ASSERT_EQ(addLevelChongluan(map_, data, eggs_), 2);
        // A copy of the list, because the check removes a burst egg from eggs_ and the test still
        // has to look at that egg afterwards.
        const engine::RefVector<ActionManager> armed = eggs_;
        guard->isCalled = false;
        guard->isZhuisha = c.chasing;
        // A point she never stands on, so an unchanged target shows that the guard was not sent
        // anywhere.
        guard->targetPoint = Point(-1, -1);
        bool isFind = false;
        Point alarmAt;

        EXPECT_EQ(checkLevelChongluan(eggs_, ninja, guards_, isFind, c.wudi, &alarmAt), HazardEvent::kAlarm);
        EXPECT_TRUE(isFind);
        EXPECT_EQ(alarmAt, her);
        EXPECT_EQ(armed[0]->getActionIndex(), kTrapTrigger);
        EXPECT_EQ(armed[0]->getLoops(), 1);
        // She stands on both eggs, yet the first pass bursts just one. The other stays armed and
        // in the list for the next pass.
        EXPECT_EQ(armed[1]->getActionIndex(), kTrapRest);  // one egg per pass
        ASSERT_EQ(eggs_.size(), 1u);
        EXPECT_EQ(guard->isCalled, c.summoned);
        EXPECT_EQ(guard->targetPoint, c.summoned ? her : Point(-1, -1));

        // The second egg on the next pass; then nothing is left to burst, however often she steps on them.
        guard->isCalled = true;  // summoned now: the next egg calls no one
        isFind = false;
        EXPECT_EQ(checkLevelChongluan(eggs_, ninja, guards_, isFind, c.wudi), HazardEvent::kAlarm);
        EXPECT_EQ(armed[1]->getActionIndex(), kTrapTrigger);
        EXPECT_TRUE(eggs_.empty());
        // Cleared again so that the last check shows that a pass over an empty list leaves the
        // flag alone.
        isFind = false;
        EXPECT_EQ(checkLevelChongluan(eggs_, ninja, guards_, isFind, c.wudi), HazardEvent::kNothing);
        EXPECT_FALSE(isFind);
        EXPECT_EQ(armed[0]->parent(), map_);  // burst, still on the map
    }
}

// Builds a level in full play by hand, with a firing gate, stealth and shield effects and a
// running clock, so that each thing the death sequence must stop or hide is really active
// beforehand.
TEST_F(TrapsTest, TrapDeathStopsTheLevelOnceAndHandsOverToTheFailureScreen) {
    Data::shareData()->baobiaoNum = 1;
    GuardSquad::addBaobiao(map_, guards_);
    ActionManager* ninja = addNinja(Point(300, 300));
    engine::RefVector<ActionManager> gates;
    engine::RefVector<engine::Texture> gateTextures;
    gateTextures.pushBack(engine::TextureCache::load("jiguang.png"));
    Jiguang* gate = Jiguang::create("jiguang.ani", gateTextures, 0);
    map_->addChild(gate, 10);
    gate->addJiguangX();
    gates.pushBack(gate);
    engine::Node* hudun = engine::Node::create();
    engine::Node* yinshen = engine::Node::create();
    engine::Node* bar = engine::Node::create();
    engine::Node* barBg = engine::Node::create();
    for (engine::Node* effect : {hudun, yinshen, bar, barBg}) ninja->addChild(effect);
    start();
    // The gate has to be running before the death; its timers are what the end of the test expects
    // to find paused.
    gate->playJiguang(map_);
    // Gives the bar an action that would outlast the test, so a count of 0 afterwards means it was
    // stopped and did not simply finish.
    bar->runAction(engine::DelayTime::create(10));
    // The clock falls from 100 to 0 in 100 s, about 1 per second, so even a short run after the
    // death would change the percentage compared at the end.
    clock_->runAction(engine::ProgressFromTo::create(100, 100, 0));
    layer_->schedule("Game::mUpdate", [](float) {}, 0.02f);
    engine::Audio::instance().playMusic("gameBackMusic.mp3", true);
    playerLive = true;
    isYinshen = isHudun = isCanying = true;
    ischuansong = false;
    ninja->setOpcity(128);  // in stealth
    runtime_.stepFrames(10);

    int dieCalls = 0, failCalls = 0, door = 0;
    TrapDeathScene scene;
    scene.layer = layer_;
    scene.map = map_;
    scene.guards = &guards_;
    scene.gates = &gates;
    scene.hudunAni = hudun;
    scene.yinshenAni = yinshen;
    scene.yinBar = bar;
    scene.yinBarBg = barBg;
    scene.chuansongDoor = &door;
    // The two callbacks only count. The sequence schedules them on the layer under the names
    // checked below, and the counters show when and how often they run.
    scene.playerDieAction = [&](float) { ++dieCalls; };
    scene.popFailLayer = [&](float) { ++failCalls; };
    const float clockBefore = clock_->percentage();
    playTrapDeath(scene);
    playTrapDeath(scene);  // a second trap in the same pass

    EXPECT_FALSE(playerLive);
    EXPECT_EQ(playerdieindex, 1);
    // The effect, the overlay and the petals are each counted as exactly one, which is how the
    // test sees that the second call added nothing.
    EXPECT_EQ(effectCount("fail2.mp3"), 1);
    EXPECT_TRUE(engine::Audio::instance().isMusicPaused());
    EXPECT_EQ(ninja->getActionIndex(), 24);
    EXPECT_EQ(ninja->getLoops(), 1);
    EXPECT_EQ(ninja->zOrder(), 50);
    EXPECT_FALSE(isYinshen || isHudun || isCanying);
    EXPECT_EQ(ninja->opcity, 255);  // out of stealth
    EXPECT_FALSE(yinshen->isVisible() || bar->isVisible() || barBg->isVisible() || hudun->isVisible());
    EXPECT_EQ(bar->runningActionCount(), 0u);
    EXPECT_TRUE(static_cast<Baobiao*>(guards_[0])->isStop);
    EXPECT_FALSE(layer_->isScheduled("Game::mUpdate"));
    EXPECT_TRUE(layer_->isScheduled("Game::playerDieAction"));
    EXPECT_TRUE(layer_->isScheduled("Game::popFailLayer"));
    ASSERT_EQ(engine::Runtime::childrenWithTag(map_, 5009).size(), 1u);
    auto* overlay = dynamic_cast<engine::LayerColor*>(map_->childByTag(5009));
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->zOrder(), 49);
    // Read before any frame has run since the death, so the overlay starts out fully transparent.
    EXPECT_EQ(overlay->opacity(), 0);
    EXPECT_EQ(overlay->contentSize(), engine::Size(800, 960));
    EXPECT_EQ(overlay->color(), (engine::Color3B{0, 0, 0}));
    ASSERT_EQ(engine::Runtime::childrenWithTag(layer_, 5010).size(), 1u);
    auto* petals = dynamic_cast<engine::ParticleNode*>(layer_->childByTag(5010));
    ASSERT_NE(petals, nullptr);
    EXPECT_EQ(petals->zOrder(), 2);
    EXPECT_EQ(petals->position(), Point(800.0f / 3, 480));
    EXPECT_TRUE(engine::logContains("忍者死亡了，游戏失败。"));
    EXPECT_TRUE(engine::logContains("!!!!!test"));

    // At 60 frames a second, 0.1 s is 6 frames and 2.0 s is 120. After 119 frames the die callback
    // has run 19 times (frame 114) and the failure callback not yet; frame 120 brings both the
    // 20th call and the failure.
    runtime_.stepFrames(119);
    EXPECT_EQ(failCalls, 0);
    EXPECT_EQ(dieCalls, 19);
    runtime_.stepFrame();
    EXPECT_EQ(failCalls, 1);  // 2.0 s after the death
    EXPECT_EQ(dieCalls, 20);  // every 0.1 s
    EXPECT_EQ(clock_->percentage(), clockBefore);  // the level clock stopped
    const auto gateTimers = engine::Director::instance().scheduler().timersOf(gate);
    EXPECT_EQ(gateTimers.size(), 3u);  // frames, beam, cycle: all frozen
    for (const engine::TimerInfo& timer : gateTimers) EXPECT_TRUE(timer.paused) << timer.name;
    // Another full delay passes without a second call, so the failure callback fires once and does
    // not repeat.
    runtime_.stepSeconds(2.0);
    EXPECT_EQ(failCalls, 1);
}

}  // namespace
