// Timers: the timing model, order inside a frame, rescheduling, pause and held timers.
#include "core_support.h"
#include "engine/actions.h"
#include "engine/trace.h"

namespace {

using SchedulerTest = coretest::CoreTest;
using engine::Node;

// A node in the running scene that counts its callbacks and remembers the frames they ran in.
struct Counter {
    // Callbacks keep a pointer to their Counter, so it must stay at the same address for as long
    // as its timers can run.
    int count = 0;
    std::vector<std::uint64_t> frames;
    // Inside a callback the runtime's frame number is still that of the last finished frame, so
    // one is added: a callback in the very first frame records 1.
    engine::Scheduler::Callback callback(engine::Runtime& rt) {
        return [this, &rt](float) {
            ++count;
            frames.push_back(rt.frame() + 1);  // the frame being run
        };
    }
};

// A frame lasts 1/60 s. An interval of 0.02 is first reached in frame 2, at 0.033 s, and the
// surplus is carried over, giving 50 runs in a second; restarting from zero each time would give
// 30. An interval of 0.005 is due 200 times but runs once a frame, 60 times.
TEST_F(SchedulerTest, IntervalTimersFireAtMostOncePerFrameAndKeepTheirRate) {
    engine::Scene* scene = runScene();
    struct Case {
        float interval;
        int timesIn60Frames;
        std::uint64_t firstFrame;
    } cases[] = {
        {0.0f, 60, 1},  {0.005f, 60, 1}, {0.01f, 60, 1}, {0.02f, 50, 2},
        {0.03f, 33, 2}, {0.2f, 5, 12},   {0.3f, 3, 18},  {1.0f, 1, 60},
    };
    // Sized up front because the callbacks hold the counters' addresses, which a growing vector
    // would move.
    std::vector<Counter> counters(std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        Node* n = Node::create();
        scene->addChild(n);
        n->schedule("tick", counters[i].callback(rt()), cases[i].interval);
    }
    rt().stepFrames(60);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(counters[i].count, cases[i].timesIn60Frames) << "interval " << cases[i].interval;
        // front() on an empty vector is undefined, so a timer that never ran must stop the test
        // here.
        ASSERT_FALSE(counters[i].frames.empty());
        EXPECT_EQ(counters[i].frames.front(), cases[i].firstFrame) << "interval " << cases[i].interval;
    }
    EXPECT_EQ(counters.back().frames, (std::vector<std::uint64_t>{60}));
}

TEST_F(SchedulerTest, OneShotRunsOnceInTheFrameItsDelayIsReached) {
    engine::Scene* scene = runScene();
    Counter twoSeconds, tenthSecond;
    scene->scheduleOnce("popFailLayer", twoSeconds.callback(rt()), 2.0f);
    scene->scheduleOnce("deluIsshow", tenthSecond.callback(rt()), 0.1f);
    // Runs well beyond both delays: a 0.1 s timer that repeated would add frames 12, 18 and so on
    // to the single 6 expected.
    rt().stepFrames(200);
    EXPECT_EQ(twoSeconds.frames, (std::vector<std::uint64_t>{120}));
    EXPECT_EQ(tenthSecond.frames, (std::vector<std::uint64_t>{6}));
    // A one-shot that has run is no longer scheduled, so its name is free to use again.
    EXPECT_FALSE(scene->isScheduled("popFailLayer"));
}

TEST_F(SchedulerTest, CallbacksRunInFirstScheduledOrderAcrossNodes) {
    engine::Scene* scene = runScene();
    Node* a = Node::create();
    Node* b = Node::create();
    a->setTag(1);
    b->setTag(2);
    // Children are added as b, a and tagged the other way round. The expected order, b, a, b,
    // therefore matches neither the tags nor a grouping by node, only the order of the schedule
    // calls.
    scene->addChild(b);
    scene->addChild(a);
    std::vector<std::string> order;
    b->schedule("b-first", [&](float) { order.push_back("b-first"); });
    a->schedule("a-second", [&](float) { order.push_back("a-second"); });
    b->schedule("b-third", [&](float) { order.push_back("b-third"); });
    // Rescheduling keeps the earlier place.
    b->schedule("b-first", [&](float) { order.push_back("b-first"); });
    // One frame is enough, as these timers have no interval. It also shows that the repeated
    // "b-first" did not become a second timer.
    rt().stepFrame();
    EXPECT_EQ(order, (std::vector<std::string>{"b-first", "a-second", "b-third"}));
}

TEST_F(SchedulerTest, ReschedulingKeepsTheOneTimerAndItsCountUnscheduleMakesANewOne) {
    engine::Scene* scene = runScene();
    Counter clock;
    scene->schedule("changetime", clock.callback(rt()), 1.0f);
    rt().stepFrames(30);
    // Scheduling it again "only keeps it running": no restart, no second timer.
    scene->schedule("changetime", clock.callback(rt()), 1.0f);
    // The 30 frames already counted must survive the second schedule call. The timer then fires in
    // frame 60; a restart would have moved it to frame 90.
    ASSERT_EQ(director().scheduler().timersOf(scene).size(), 1u);
    EXPECT_NEAR(director().scheduler().timersOf(scene)[0].elapsed, 0.5, 1e-9);
    rt().stepFrames(30);
    EXPECT_EQ(clock.frames, (std::vector<std::uint64_t>{60}));

    // A pending one-shot is never doubled.
    Counter fail;
    scene->scheduleOnce("popFailLayer", fail.callback(rt()), 0.1f);
    scene->scheduleOnce("popFailLayer", fail.callback(rt()), 0.1f);
    // The clock now stands at frame 80, and the one-shot has run and left the scene's timer list,
    // so only "other" and "changetime" are expected further down.
    rt().stepFrames(20);
    EXPECT_EQ(fail.count, 1);

    // Unschedule then schedule: a new timer, counting from zero, at the end of the order.
    Counter late;
    scene->schedule("other", late.callback(rt()), 1.0f);
    scene->unschedule("changetime");
    scene->schedule("changetime", clock.callback(rt()), 1.0f);
    const auto timers = director().scheduler().timersOf(scene);
    ASSERT_EQ(timers.size(), 2u);
    EXPECT_EQ(timers[0].name, "other");
    EXPECT_EQ(timers[1].name, "changetime");
    EXPECT_EQ(timers[1].elapsed, 0.0);
    rt().stepFrames(60);
    // The new timer starts at frame 80 and needs 60 frames, hence 140. Had unschedule kept the old
    // count, it would have fired in frame 120.
    EXPECT_EQ(clock.frames, (std::vector<std::uint64_t>{60, 140}));
}

TEST_F(SchedulerTest, ChangesInsideAFrameStayConsistent) {
    engine::Scene* scene = runScene();
    Node* trap = Node::create();
    scene->addChild(trap);
    std::vector<std::string> ran;
    // Both one-second timers come due in frame 60, and this one runs first because it was
    // scheduled first. That lets its callback cancel the other in the same frame.
    scene->schedule("mUpdate", [&](float) {
        ran.push_back("mUpdate");
        // A death in the main tick: the trap clock due in this same frame must not run,
        // and the callbacks scheduled now first run in a later frame.
        trap->unschedule("playerjiguan");
        // A delay of zero is already reached, yet the callback must wait for frame 61: a timer
        // added during a frame does not join it.
        scene->scheduleOnce("popFailLayer", [&](float) { ran.push_back("popFailLayer"); }, 0.0f);
        // The timer removes itself while its callback is running. The line after it still uses the
        // captured references, so the callback must stay alive until it returns.
        scene->unschedule("mUpdate");
        ran.push_back("mUpdate-finished");
    }, 1.0f);
    trap->schedule("playerjiguan", [&](float) { ran.push_back("playerjiguan"); }, 1.0f);
    rt().stepFrames(60);
    EXPECT_EQ(ran, (std::vector<std::string>{"mUpdate", "mUpdate-finished"}));
    rt().stepFrame();
    EXPECT_EQ(ran, (std::vector<std::string>{"mUpdate", "mUpdate-finished", "popFailLayer"}));
}

TEST_F(SchedulerTest, UnscheduleAllStopsTimersAndUpdateButNotActions) {
    // Counts the per-frame update() calls, which scheduleUpdate() starts separately from the named
    // timers.
    struct Updating : engine::Layer {
        int updates = 0;
        void update(float) override { ++updates; }
    };
    engine::Scene* scene = runScene();
    auto* level = engine::createNode<Updating>();
    scene->addChild(level);
    level->scheduleUpdate();
    Counter tick;
    level->schedule("tick", tick.callback(rt()));
    level->runAction(engine::MoveBy::create(1.0f, engine::Point(60, 0)));
    rt().stepFrames(30);
    // Both counts must stay at 30 from here on, while the move covers its second half and reaches
    // x = 60.
    level->unscheduleAllCallbacks();
    rt().stepFrames(30);
    EXPECT_EQ(level->updates, 30);
    EXPECT_EQ(tick.count, 30);
    EXPECT_FLOAT_EQ(level->position().x, 60) << "the move went on";
    level->unschedule("never-scheduled");  // harmless
}

TEST_F(SchedulerTest, PauseFreezesWhatTheNodeHasAndResumeContinuesIt) {
    engine::Scene* scene = runScene();
    Node* guard = Node::create();
    Node* splash = Node::create();
    guard->addChild(splash);
    scene->addChild(guard);
    Counter step, later, child;
    guard->schedule("allupdate", step.callback(rt()), 1.0f);
    // Moves one point per frame, so the position shows how many frames the action has really run.
    guard->runAction(engine::MoveBy::create(1.0f, engine::Point(60, 0)));
    splash->schedule("blood", child.callback(rt()));
    rt().stepFrames(30);
    // Freezes only the timers and actions the guard has at this moment. The splash child keeps
    // ticking, and whatever is added to the guard afterwards runs normally.
    guard->pause();
    // Added after the pause: not frozen.
    guard->schedule("later", later.callback(rt()));
    guard->runAction(engine::FadeOut::create(0.5f));
    rt().stepFrames(30);
    EXPECT_FLOAT_EQ(guard->position().x, 30) << "frozen mid-step";
    EXPECT_EQ(step.count, 0);
    EXPECT_EQ(later.count, 30);
    EXPECT_EQ(child.count, 60) << "children are not paused";
    // The fade was added after the pause and lasts 30 frames, so it is complete while the earlier
    // move still stands at x = 30.
    EXPECT_EQ(guard->opacity(), 0);
    const auto timers = director().scheduler().timersOf(guard);
    ASSERT_EQ(timers.size(), 2u);
    EXPECT_TRUE(timers[0].paused);
    EXPECT_NEAR(timers[0].elapsed, 0.5, 1e-9);
    EXPECT_FALSE(timers[1].paused);
    guard->resume();
    rt().stepFrames(30);
    EXPECT_FLOAT_EQ(guard->position().x, 60) << "the step finished with the time it had left";
    // The timer had counted 0.5 s by frame 30 and stood still until frame 60. The remaining 0.5 s
    // brings it to frame 90; without the pause it would have fired in frame 60.
    EXPECT_EQ(step.frames, (std::vector<std::uint64_t>{90}));
    guard->resume();  // not paused: nothing happens
}

TEST_F(SchedulerTest, TimersOfNodesOutsideTheRunningSceneAreHeld) {
    engine::Scene* scene = runScene();
    // The RefPtr keeps the node alive while no parent holds it, both before it is added and
    // between removeChild and the second addChild.
    engine::RefPtr<Node> figure = Node::create();  // built before it is shown, like a level's figures
    Counter frameStep;
    figure->schedule("updataUI", frameStep.callback(rt()), 0.1f);
    // Ten frames are longer than the 0.1 s interval, so a timer that was not held would already
    // have fired.
    rt().stepFrames(10);
    EXPECT_EQ(frameStep.count, 0);
    scene->addChild(figure);
    rt().stepFrames(6);
    EXPECT_EQ(frameStep.count, 1);
    scene->removeChild(figure, false);  // leaving without clean-up: held, not gone
    rt().stepFrames(30);
    EXPECT_EQ(frameStep.count, 1);
    EXPECT_TRUE(figure->isScheduled("updataUI"));
    scene->addChild(figure);
    // The held 30 frames add nothing, so a full six frames in the scene are needed for the second
    // run.
    rt().stepFrames(6);
    EXPECT_EQ(frameStep.count, 2);
}

TEST_F(SchedulerTest, MemberFunctionTimersCarryTheirNameIntoTheTrace) {
    struct Game : engine::Layer {
        int ticks = 0;
        void mUpdate(float) { ++ticks; }
        std::string className() const override { return "Game"; }
    };
    engine::Scene* scene = runScene();
    auto* game = engine::createNode<Game>();
    game->setTag(1010);
    scene->addChild(game);
    // The macro supplies the timer's name as well as the function, so the trace can print
    // "Game::mUpdate". An interval of 0.02 is first reached in frame 2, which gives one tick and
    // one line starting with 2.
    game->schedule(ENGINE_METHOD(Game, mUpdate), 0.02f);
    rt().setTrace(true);
    rt().stepFrames(2);
    EXPECT_EQ(game->ticks, 1);
    // The line holds the frame number, the kind of event, the node as className() and tag, and the
    // timer's name.
    EXPECT_EQ(rt().trace(), (std::vector<std::string>{"2 timer Game#1010 Game::mUpdate"}));
}

}  // namespace
