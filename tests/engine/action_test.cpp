// Actions: start values, exact ends in whole frames, sequences, additive moves, stopping, easing.
#include <cmath>

#include "core_support.h"
#include "engine/actions.h"
#include "engine/trace.h"

namespace {

using ActionTest = coretest::CoreTest;
using engine::Node;
using engine::Point;

// Gives the runner something to drive with ProgressFromTo, which needs a PercentageTarget, while
// still being a Node with opacity, position and scale. One type can therefore serve every row of
// the case table below.
class Bar : public Node, public engine::PercentageTarget {
public:
    ENGINE_CREATE(Bar)
    float percentage() const override { return percent_; }
    void setPercentage(float p) override { percent_ = p; }

private:
    float percent_ = 0;
};

// Runs a table of finite actions and checks three moments of each: right after runAction, one
// frame before the end, and the end frame. Frames are 1/60 s, so a duration of 0.8 s must finish
// in frame 48, not 47 or 49.
TEST_F(ActionTest, StartValuesAtOnceCallsNeverInsideRunActionEndsExactInWholeFrames) {
    engine::Scene* scene = runScene();
    struct Case {
        const char* what;
        std::function<engine::Action*()> make;
        // Takes a plain Node, but the percentage row casts it down to Bar. That cast holds only
        // because the loop below creates nothing but Bar nodes.
        std::function<float(Node*)> read;
        // Compared with exact float equality, so an action has to land on its target value rather
        // than on a sum of per-frame steps, which could miss 10.3 by a rounding error.
        float atStart, atEnd;
        // Duration times 60, so 0.6 s gives 36 and 0.3 s gives 18.
        int endFrame;
    } cases[] = {
        {"fade in from full opacity", [] { return engine::FadeIn::create(0.8f); },
         [](Node* n) { return float(n->opacity()); }, 0, 255, 48},
        {"fade out", [] { return engine::FadeOut::create(0.6f); }, [](Node* n) { return float(n->opacity()); },
         255, 0, 36},
        {"fade to from current", [] { return engine::FadeTo::create(0.2f, 50); },
         [](Node* n) { return float(n->opacity()); }, 255, 50, 12},
        {"progress 100 to 0", [] { return engine::ProgressFromTo::create(0.3f, 100, 0); },
         [](Node* n) { return static_cast<Bar*>(n)->percentage(); }, 100, 0, 18},
        {"move to", [] { return engine::MoveTo::create(0.2f, Point(10.3f, -7.1f)); },
         [](Node* n) { return n->position().x; }, 0, 10.3f, 12},
        {"scale to", [] { return engine::ScaleTo::create(0.3f, 0.8f); }, [](Node* n) { return n->scale(); }, 1,
         0.8f, 18},
        {"jump to", [] { return engine::JumpTo::create(0.3f, Point(0, 0), 30, 3); },
         [](Node* n) { return n->position().y; }, 0, 0, 18},
    };
    for (const Case& c : cases) {
        // A fresh node per case matters: the start values rely on the defaults (opacity 255, scale
        // 1, position 0), which an earlier case would have changed.
        Bar* node = Bar::create();
        scene->addChild(node);
        engine::Action* action = c.make();
        node->runAction(action);
        EXPECT_EQ(c.read(node), c.atStart) << c.what << ": start value applied at once";
        rt().stepFrames(c.endFrame - 1);
        EXPECT_TRUE(node->runningActionCount() == 1) << c.what << ": still running one frame before the end";
        // This also works for the jump, whose start and end are both 0: in frame 17 of 18 the node
        // is still in the air on its third hop.
        EXPECT_NE(c.read(node), c.atEnd) << c.what;
        rt().stepFrame();
        EXPECT_EQ(c.read(node), c.atEnd) << c.what << ": exact end value";
        EXPECT_EQ(node->runningActionCount(), 0u) << c.what;
    }
    int calls = 0;
    scene->runAction(engine::CallFunc::create([&] { ++calls; }));
    EXPECT_EQ(calls, 0) << "never inside runAction";
    rt().stepFrame();
    EXPECT_EQ(calls, 1);
}

TEST_F(ActionTest, ZeroDurationMembersCompleteInTheFrameOfTheMemberBefore) {
    engine::Scene* scene = runScene();
    Node* map = Node::create();
    scene->addChild(map);
    std::vector<std::uint64_t> calls;
    // During a step the counter still holds the number of finished frames, so adding 1 gives the
    // number of the frame being run, counted from 1.
    auto mark = [&] { calls.push_back(rt().frame() + 1); };
    // A zero-length pan still calls its continuation, in the first frame.
    map->runAction(engine::Sequence::create({engine::MoveTo::create(0, Point(5, 5)), engine::CallFunc::create(mark),
                                             engine::DelayTime::create(0.2f), engine::CallFunc::create(mark),
                                             engine::CallFunc::create(mark)}));
    rt().stepFrames(20);
    // The zero-length move and its call share frame 1. The delay is measured from the start of the
    // sequence, so 0.2 s ends in frame 12 rather than 13, and both trailing calls run in that same
    // frame.
    EXPECT_EQ(calls, (std::vector<std::uint64_t>{1, 12, 12})) << "the sequence lasts its total duration";
    EXPECT_EQ(map->position(), Point(5, 5));
}

TEST_F(ActionTest, AStepChainStartedFromItsOwnCallTakesWholeFramesPerStep) {
    engine::Scene* scene = runScene();
    Node* ninja = Node::create();
    scene->addChild(ninja);
    std::vector<std::uint64_t> arrivals;
    // The function hands itself to the next sequence and captures the locals by reference, so the
    // chain has to end before the test returns. The size check ends it at the third arrival.
    std::function<void()> next = [&] {
        arrivals.push_back(rt().frame() + 1);
        if (arrivals.size() < 3)
            ninja->runAction(engine::Sequence::create(
                {engine::MoveBy::create(0.2f, Point(32, 0)), engine::CallFunc::create(next, "Game::moveOver")}));
    };
    ninja->runAction(engine::Sequence::create(
        {engine::MoveBy::create(0.2f, Point(32, 0)), engine::CallFunc::create(next, "Game::moveOver")}));
    rt().stepFrames(60);
    // A sequence started from a call in frame 12 gets its first time in frame 13 and ends in frame
    // 24. Advancing it in the frame that started it would shorten later steps, and skipping a
    // frame would lengthen them.
    EXPECT_EQ(arrivals, (std::vector<std::uint64_t>{12, 24, 36}));
    EXPECT_FLOAT_EQ(ninja->position().x, 96);
}

TEST_F(ActionTest, ConcurrentMoveBysAddUpTheLotteryStripTravelsExactly1275Points) {
    engine::Scene* scene = runScene();
    Node* strip = Node::create();
    scene->addChild(strip);
    int steps = 0;
    // Steps 1 to 14 move for 0.1 s, while steps 15 to 17 take 0.5 s but still start 0.1 s apart,
    // so they overlap. The total is 17 * -75 = -1275 only if each MoveBy adds its own share to the
    // current position instead of writing an absolute one.
    scene->schedule("updatejingling", [&](float) {
        ++steps;
        strip->runAction(engine::MoveBy::create(steps <= 14 ? 0.1f : 0.5f, Point(-75, 0)));
        // The timer removes itself from inside its own callback, and the step count of 17 below
        // shows that it does not fire again.
        if (steps == 17) scene->unschedule("updatejingling");
    }, 0.1f);
    rt().stepSeconds(3.0);
    EXPECT_EQ(steps, 17);
    EXPECT_EQ(strip->runningActionCount(), 0u);
    EXPECT_NEAR(strip->position().x, -1275, 1e-3);
    // The 19th icon at 34 + 75 * 18 in the strip ends at 109, the middle of the 220-point window.
    EXPECT_NEAR(34 + 75 * 18 + strip->position().x, 109, 1e-3);
}

TEST_F(ActionTest, StopAllLeavesThingsWhereTheyAreKillsTheRestButNotTimers) {
    engine::Scene* scene = runScene();
    Node* guard = Node::create();
    scene->addChild(guard);
    bool teleported = false;
    int animationFrames = 0;
    guard->schedule("updataUI", [&](float) { ++animationFrames; }, 0.03f);
    guard->runAction(engine::Sequence::create({engine::MoveBy::create(0.2f, Point(32, 0)),
                                               engine::DelayTime::create(0.6f),
                                               engine::CallFunc::create([&] { teleported = true; })}));
    rt().stepFrames(6);
    guard->stopAllActions();
    // The uncut sequence would make its call after 0.8 s, in frame 48, so 60 more frames are
    // enough to show that the call is gone.
    rt().stepFrames(60);
    // Six of the twelve frames have run, hence half of the 32 points.
    EXPECT_FLOAT_EQ(guard->position().x, 16) << "cut short between tiles";
    EXPECT_FALSE(teleported);
    // 66 frames are 1.1 s, and 1.1 / 0.03 gives 36 whole intervals. The timer must carry the
    // remainder over: firing on every second frame would give only 33.
    EXPECT_EQ(animationFrames, 36) << "the animation is a timer and keeps running";
}

TEST_F(ActionTest, SeveralActionsRunSideBySideInStartOrderTheNewestHasTheLastWord) {
    engine::Scene* scene = runScene();
    Bar* clock = Bar::create();
    scene->addChild(clock);
    clock->runAction(engine::ProgressFromTo::create(1.0f, 100, 0));
    rt().stepFrames(30);
    clock->runAction(engine::ProgressFromTo::create(0.5f, 100, 50));
    EXPECT_EQ(clock->percentage(), 100);
    rt().stepFrames(15);
    // After 45 frames the first action is at 25 and the second, halfway from 100 to 50, is at 75.
    // Running them in the other order would leave 25.
    EXPECT_NEAR(clock->percentage(), 75, 1e-3) << "both ran; the second one wrote last";
    const auto actions = director().actionRunner().actionsOf(clock);
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(actions[0].type, "ProgressFromTo");
    EXPECT_NEAR(actions[0].elapsed, 0.75, 1e-9);
    EXPECT_FLOAT_EQ(actions[1].duration, 0.5f);
    EXPECT_FALSE(actions[1].paused);
}

TEST_F(ActionTest, BlinkJumpRepeatsAndBounceEasing) {
    engine::Scene* scene = runScene();
    Node* clock = Node::create();
    scene->addChild(clock);
    clock->runAction(engine::Blink::create(1.0f, 1));
    std::vector<bool> shown;
    for (int i = 0; i < 60; ++i) {
        rt().stepFrame();
        shown.push_back(clock->isVisible());
    }
    // One blink in 1 s hides the node for the first half and shows it for the second; index 10 is
    // frame 11 and index 40 is frame 41.
    EXPECT_FALSE(shown[10]);
    EXPECT_TRUE(shown[40]);
    EXPECT_TRUE(shown.back()) << "ends with the visibility it started with";

    Node* level = Node::create();
    scene->addChild(level);
    level->runAction(engine::JumpTo::create(0.3f, Point(0, 0), 30, 3));
    // Three hops in 18 frames are six frames each, so the peak of 30 comes at frame 3.
    rt().stepFrames(3);  // the top of the first hop
    EXPECT_NEAR(level->position().y, 30, 1e-3);
    rt().stepFrames(15);
    EXPECT_EQ(level->position(), Point(0, 0));

    Node* prompt = Node::create();
    scene->addChild(prompt);
    prompt->runAction(engine::RepeatForever::create(
        engine::Sequence::create({engine::FadeOut::create(0.6f), engine::FadeIn::create(0.8f)})));
    rt().stepFrames(36);
    EXPECT_EQ(prompt->opacity(), 0);
    rt().stepFrames(48);
    EXPECT_EQ(prompt->opacity(), 255);
    // A round is 36 + 48 = 84 frames, so frame 120 is the end of the second fade out, provided no
    // frame is lost between rounds.
    rt().stepFrames(36);
    EXPECT_EQ(prompt->opacity(), 0) << "second round";

    Node* twice = Node::create();
    scene->addChild(twice);
    twice->runAction(engine::Repeat::create(engine::MoveBy::create(0.1f, Point(1, 0)), 2));
    // The two rounds need only 12 frames; the surplus shows that no third one follows.
    rt().stepFrames(30);
    EXPECT_FLOAT_EQ(twice->position().x, 2);

    // In the usual bounce curve 0.5 falls in the second arc: 7.5625 * (0.5 - 1.5/2.75)^2 + 0.75 =
    // 0.015625 + 0.75.
    EXPECT_EQ(engine::bounceOut(0.5f), 0.765625f);
    EXPECT_EQ(engine::bounceOut(1.0f), 1.0f);
    EXPECT_EQ(engine::bounceIn(0.0f), 0.0f);
    Node* stamp = Node::create();
    scene->addChild(stamp);
    stamp->setScale(2);
    stamp->runAction(engine::EaseBounceIn::create(engine::ScaleTo::create(0.15f, 1.0f)));
    rt().stepFrames(9);
    EXPECT_EQ(stamp->scale(), 1.0f);
}

TEST_F(ActionTest, ACallInsideARepeatRunsEveryRoundAndAFinishedActionCanRunAgain) {
    engine::Scene* scene = runScene();
    Node* pulse = Node::create();
    scene->addChild(pulse);
    int forever = 0, thrice = 0, again = 0;
    pulse->runAction(engine::RepeatForever::create(engine::Sequence::create(
        {engine::DelayTime::create(0.1f), engine::CallFunc::create([&] { ++forever; })})));
    pulse->runAction(engine::Repeat::create(
        engine::Sequence::create({engine::DelayTime::create(0.1f), engine::CallFunc::create([&] { ++thrice; })}), 3));
    // The RefPtr keeps the action alive after its first run has finished, so the same object can
    // be started again.
    engine::RefPtr<engine::Action> once = engine::CallFunc::create([&] { ++again; });
    pulse->runAction(once);
    // This frame completes the first run. Without it the second runAction would meet an action
    // that is still running and be refused.
    rt().stepFrame();
    pulse->runAction(once);
    rt().stepSeconds(1.0);
    // 61 frames have passed and a round takes 6, which makes ten full rounds.
    EXPECT_EQ(forever, 10) << "one call per 0.1 s round";
    EXPECT_EQ(thrice, 3);
    EXPECT_EQ(again, 2) << "a call that finished calls again when run again";
}

TEST_F(ActionTest, ActionsOfANodeOutsideTheSceneWaitForItToEnter) {
    engine::Scene* scene = runScene();
    // Held by a RefPtr because no parent owns the node until addChild.
    engine::RefPtr<Node> tip = Node::create();
    tip->runAction(engine::FadeIn::create(0.8f));
    EXPECT_EQ(tip->opacity(), 0);
    rt().stepFrames(30);
    EXPECT_EQ(tip->opacity(), 0);
    scene->addChild(tip);
    // The full 48 frames are needed from here, since the 30 frames spent outside the scene did not
    // count towards the fade.
    rt().stepFrames(48);
    EXPECT_EQ(tip->opacity(), 255);
    // A node that never enters takes its actions with it.
    Node* throwaway = Node::create();
    throwaway->runAction(engine::RepeatForever::create(engine::FadeOut::create(1)));
    rt().stepFrame();
    // The count covers all nodes; the fade on the tip has finished by now, so zero means the
    // endless action went with its node.
    EXPECT_EQ(director().actionRunner().count(), 0u);
}

TEST_F(ActionTest, ACallMayRemoveItsOwnNodeWhichStaysAliveUntilItReturns) {
    engine::Scene* scene = runScene();
    coretest::Probe* layer = coretest::Probe::create(&journal, "fail");
    scene->addChild(layer);
    layer->runAction(engine::Sequence::create({engine::CallFunc::create([&] {
                                                   layer->removeFromParent();
                                                   layer->note("callback-after-removal");
                                               }),
                                               engine::CallFunc::create([&] { layer->note("never"); })}));
    rt().stepFrame();
    // The destructor entry comes after the callback's own note, so the node is held for the length
    // of the call. The second call never runs, although it was due in the same frame.
    EXPECT_EQ(journal, (coretest::Journal{"fail:enter", "fail:etf", "fail:exit", "fail:callback-after-removal",
                                          "fail:dtor"}));
    // Running an action that is already running is refused with a log line.
    Node* n = Node::create();
    scene->addChild(n);
    engine::Action* move = engine::MoveBy::create(1, Point(1, 1));
    n->runAction(move);
    n->runAction(move);
    EXPECT_EQ(n->runningActionCount(), 1u);
    EXPECT_TRUE(engine::logContains("already running"));
}

}  // namespace
