// The director: scene changes and transitions, the frame loop, resolution policies, the
// application's start and end.
#include "core_support.h"
#include "engine/actions.h"
#include "engine/application.h"
#include "engine/trace.h"
#include "engine/transition.h"

namespace {

using DirectorTest = coretest::CoreTest;
using coretest::Probe;
using engine::Node;
using engine::Point;

// A scene holding one probe layer, so the journal shows the scene's notifications.
engine::Scene* probeScene(coretest::Journal* journal, const std::string& name, int tag = engine::kNoTag) {
    engine::Scene* scene = engine::Scene::create();
    scene->setTag(tag);
    scene->addChild(Probe::create(journal, name));
    return scene;
}

// Trace lines of one kind as "FRAME NODE".
std::vector<std::string> lifecycle() {
    std::vector<std::string> out;
    // The leading space ties the match to the node name that follows the frame and the event, so
    // lines about other nodes, such as the scenes themselves, drop out.
    for (const std::string& line : engine::Trace::lines())
        if (line.find(" Probe") != std::string::npos) out.push_back(line);
    return out;
}

TEST_F(DirectorTest, FadeReplaceFinishesAfterExactlyItsDurationOldExitBeforeNewFinishes) {
    director().runWithScene(probeScene(&journal, "logo", 1));
    engine::Scene* logo = director().runningScene();
    Probe* menu = Probe::create(&journal, "menu");
    // The tag sits on the probe itself, so the trace says Probe#2 here but plain Probe for the
    // logo, whose tag 1 belongs to its scene.
    menu->setTag(2);
    engine::RefPtr<engine::Scene> next = engine::Scene::create();  // built early, kept until used
    next->addChild(menu);
    // The callback captures next by reference, so next has to stay alive and set until frame 10. A
    // delay of 10/60 s fires on the tenth frame.
    logo->scheduleOnce("step", [&](float) { director().replaceScene(engine::FadeTransition::create(1.0f, next)); },
                       10.0f / 60);
    // Tracing starts after the logo has entered, so that enter shows in the journal below but not
    // in the trace.
    rt().setTrace(true);
    rt().stepFrames(9);
    EXPECT_EQ(director().runningScene(), logo);
    rt().stepFrame();  // frame 10: the change starts after the callbacks
    auto* transition = director().activeTransition();
    ASSERT_NE(transition, nullptr);
    EXPECT_EQ(director().runningScene(), transition) << "while it runs, the transition is the running scene";
    EXPECT_EQ(director().runningScene()->tag(), engine::kNoTag);
    EXPECT_STREQ(transition->kind(), "fade");
    EXPECT_FLOAT_EQ(transition->duration(), 1.0f);
    // Frame 10 starts the fade at elapsed 0. Frames 11 to 69 bring it to 59/60 s, and frame 70
    // completes the second.
    rt().stepFrames(59);
    EXPECT_NEAR(transition->elapsed(), 59.0 / 60, 1e-9);
    EXPECT_TRUE(logo->isRunning()) << "both scenes run during the transition";
    rt().stepFrame();  // frame 70
    EXPECT_EQ(director().runningScene(), next.get());
    EXPECT_EQ(director().activeTransition(), nullptr);
    next.reset();
    EXPECT_EQ(lifecycle(), (std::vector<std::string>{"10 enter Probe#2", "70 exit Probe", "70 enter-transition-finished Probe#2"}));
    EXPECT_EQ(journal, (coretest::Journal{"logo:enter", "logo:etf", "menu:enter", "logo:exit", "logo:dtor",
                                          "menu:etf"}))
        << "the replaced scene is released before the new one finishes entering";
}

TEST_F(DirectorTest, PushKeepsTheCoveredSceneInTheStackAfterItsExit) {
    director().runWithScene(probeScene(&journal, "level", 1000));
    engine::Scene* level = director().runningScene();
    int levelTicks = 0;
    level->schedule("mUpdate", [&](float) { ++levelTicks; });
    // The push is carried out at the end of the first frame, after that frame's tick. The fade
    // then takes 0.8 * 60 = 48 frames, so the level ticks 1 + 48 = 49 times.
    director().pushScene(engine::FadeTransition::create(0.8f, probeScene(&journal, "menu")));
    rt().stepFrames(49);
    EXPECT_EQ(levelTicks, 49) << "the covered level keeps playing during the push";
    EXPECT_EQ(director().sceneStack().size(), 2u);
    EXPECT_EQ(director().sceneStack()[0], level);
    EXPECT_FALSE(level->isRunning());
    // There is no level:dtor: the stack still holds the level after its exit, which lets the pop
    // below bring back the same object.
    EXPECT_EQ(journal, (coretest::Journal{"level:enter", "level:etf", "menu:enter", "level:exit", "menu:etf"}));
    rt().stepFrames(10);
    EXPECT_EQ(levelTicks, 49) << "inert once covered";
    // The game never pops, but it is harmless: the covered scene comes back.
    journal.clear();
    director().popScene();
    // The pop is only a request until a frame runs. Without a transition, the exit, the release
    // and the return of the level all fit in this one frame.
    rt().stepFrame();
    EXPECT_EQ(journal, (coretest::Journal{"menu:exit", "menu:dtor", "level:enter", "level:etf"}));
    EXPECT_EQ(director().runningScene(), level);
}

// Leaving for good from a pushed scene: the covered scenes go too, released before the new screen
// enters, and the stack holds only the new one.
TEST_F(DirectorTest, ReplaceWholeStackReleasesTheCoveredScenes) {
    director().runWithScene(probeScene(&journal, "level", 1000));
    director().pushScene(probeScene(&journal, "menu"));
    // A push without a transition is complete after one frame, so the level is already covered and
    // has had its exit.
    rt().stepFrame();
    ASSERT_EQ(director().sceneStack().size(), 2u);
    journal.clear();
    engine::Scene* next = probeScene(&journal, "select");
    director().replaceWholeStack(engine::FadeTransition::create(0.5f, next));
    // One frame starts the fade and 0.5 * 60 = 30 more finish it, so 40 leaves some slack.
    rt().stepFrames(40);
    ASSERT_EQ(director().sceneStack().size(), 1u);
    EXPECT_EQ(director().runningScene(), next);
    // The level goes without a second exit, since it had its exit when it was covered. The menu is
    // still on screen as the outgoing scene, so it lives until the fade ends.
    EXPECT_EQ(journal, (coretest::Journal{"level:dtor", "select:enter", "menu:exit", "menu:dtor", "select:etf"}));
    director().replaceWholeStack(nullptr);
    EXPECT_TRUE(engine::logContains("replaceWholeStack without a scene"));
}

TEST_F(DirectorTest, ChangesAskedForDuringATransitionWaitForItsEndInputIsDropped) {
    director().runWithScene(probeScene(&journal, "menu"));
    // The cast holds because probeScene adds exactly one child, and that child is a Probe.
    Probe* menuLayer = static_cast<Probe*>(director().runningScene()->children()[0]);
    menuLayer->setTouchEnabled(true);
    director().replaceScene(engine::TileFadeTransition::create(1.0f, probeScene(&journal, "select")));
    // This frame starts the tile fade. The requests and input that follow therefore arrive while a
    // transition is active.
    rt().stepFrame();
    director().replaceScene(probeScene(&journal, "loading"));  // a second tap during the fade
    rt().tap(100, 100);
    rt().keyBack();
    rt().stepFrames(59);
    EXPECT_STREQ(director().activeTransition()->kind(), "tile-fade");
    // The transition needs 60 frames after its start, and 59 have passed. This one ends it and
    // also runs the held replace, so select finishes entering and leaves again within the same
    // frame.
    rt().stepFrame();
    EXPECT_EQ(journal, (coretest::Journal{"menu:enter", "menu:etf", "select:enter", "menu:exit", "menu:dtor",
                                          "select:etf", "select:exit", "select:dtor", "loading:enter",
                                          "loading:etf"}))
        << "the held replace ran right after the transition; the touch and key reached nobody";
    EXPECT_EQ(director().touchDispatcher().deliveries().size(), 0u);
}

TEST_F(DirectorTest, AChangeAskedForInAFrameStartsAfterItsCallbacksAndBeforeDrawing) {
    auto recorder = std::make_unique<coretest::RecordingRenderer>();
    // The director's renderer takes over the recorder, so a plain pointer is kept for reading the
    // recorded calls.
    coretest::RecordingRenderer* calls = recorder.get();
    rt().setRenderer(std::move(recorder));
    engine::Scene* first = runScene();
    engine::Scene* second = engine::Scene::create();
    second->addChild(engine::LayerColor::create(engine::Color4B{9, 9, 9, 255}));
    std::vector<engine::Scene*> seenByLaterCallback;
    // The second callback shows that a request leaves runningScene() alone for the rest of the
    // callbacks. The drawing check further down shows that the swap does not wait for the next
    // frame either.
    first->schedule("changer", [&](float) { director().replaceScene(second); });
    first->schedule("later", [&](float) { seenByLaterCallback.push_back(director().runningScene()); });
    rt().stepFrame();
    EXPECT_EQ(seenByLaterCallback, (std::vector<engine::Scene*>{first}));
    EXPECT_EQ(director().runningScene(), second);
    EXPECT_EQ(calls->calls, (std::vector<std::string>{"fill 9,9,9,255"})) << "the new scene is drawn in that frame";
}

TEST_F(DirectorTest, TransitionsDrawTheirScenesWithFadesAndTiles) {
    EXPECT_EQ(engine::FadeTransition::overlayOpacity(0), 0);
    // The overlay rises to full at the halfway point and falls again. A quarter through it is half
    // of 255, 127.5, rounded to 128.
    EXPECT_EQ(engine::FadeTransition::overlayOpacity(0.25f), 128);
    EXPECT_EQ(engine::FadeTransition::overlayOpacity(0.5f), 255);
    EXPECT_EQ(engine::FadeTransition::overlayOpacity(1), 0);
    // The wave starts bottom-left and reaches the top-right corner last.
    using Tiles = engine::TileFadeTransition;
    EXPECT_EQ(Tiles::tileOpacity(0, 0, 0), 255);
    // Tile (8, 5) lies between the two corners, so it must be more opaque than the first tile and
    // less opaque than the last one while the wave passes.
    EXPECT_LT(Tiles::tileOpacity(0, 0, 0.3f), Tiles::tileOpacity(8, 5, 0.3f));
    EXPECT_LT(Tiles::tileOpacity(8, 5, 0.6f), Tiles::tileOpacity(Tiles::kColumns - 1, Tiles::kRows - 1, 0.6f));
    EXPECT_EQ(Tiles::tileOpacity(Tiles::kColumns - 1, Tiles::kRows - 1, 1), 0);

    auto recorder = std::make_unique<coretest::RecordingRenderer>();
    coretest::RecordingRenderer* calls = recorder.get();
    rt().setRenderer(std::move(recorder));
    engine::Scene* out = runScene();
    out->addChild(engine::LayerColor::create(engine::Color4B{1, 1, 1, 255}));
    engine::Scene* in = engine::Scene::create();
    in->addChild(engine::LayerColor::create(engine::Color4B{2, 2, 2, 255}));
    director().replaceScene(engine::FadeTransition::create(1.0f, in, engine::colors::white));
    // The first frame only starts the fade, so 16 frames give 15/60 = 0.25. The list holds just
    // two calls after all of them, so the recorder keeps the latest frame only.
    rt().stepFrames(16);  // a quarter through
    EXPECT_EQ(calls->calls, (std::vector<std::string>{"fill 1,1,1,255", "fill 255,255,255,128"}));
    // Now 45/60 = 0.75 is reached. Past the midpoint the incoming scene is drawn, under the same
    // opacity as at a quarter.
    rt().stepFrames(30);  // three quarters
    EXPECT_EQ(calls->calls, (std::vector<std::string>{"fill 2,2,2,255", "fill 255,255,255,128"}));
    rt().stepFrames(14);

    director().replaceScene(engine::TileFadeTransition::create(1.0f, engine::Scene::create()));
    // The fade stands at 59/60 here, so the new request is held. The first of these frames ends
    // the fade and starts the tiles, and the second advances them to 1/60, the progress used in
    // the last check.
    rt().stepFrames(2);
    ASSERT_GE(calls->calls.size(), 4u);
    // The outgoing scene is drawn once into a capture, and the tiles are then cut from that
    // picture instead of drawing the scene again for each tile.
    EXPECT_EQ(calls->calls[0], "capture 0");
    EXPECT_EQ(calls->calls[1], "fill 2,2,2,255");
    EXPECT_EQ(calls->calls[2], "end-capture");
    EXPECT_EQ(calls->calls[3], "tile 0 0,0 op=" + std::to_string(Tiles::tileOpacity(0, 0, 1.0f / 60)));
}

TEST_F(DirectorTest, StoppedDrawingLoopRunsNothingAndRestartsWithoutABurst) {
    engine::Scene* scene = runScene();
    auto* receiver = engine::Layer::create();
    // With a layer ready to take touches, an empty delivery list at the end means that the stopped
    // loop dropped the tap, not that nobody was listening.
    receiver->setTouchEnabled(true);
    scene->addChild(receiver);
    Node* node = Node::create();
    scene->addChild(node);
    int ticks = 0;
    node->schedule("clock", [&](float) { ++ticks; }, 1.0f);
    node->runAction(engine::MoveBy::create(2.0f, Point(120, 0)));
    // Half a second passes: the move covers 30 of its 120 points, and the one-second timer is
    // halfway to its first tick.
    rt().stepFrames(30);
    director().stopAnimation();
    rt().tap(1, 1);
    rt().stepFrames(600);
    EXPECT_FALSE(director().isAnimating());
    EXPECT_EQ(ticks, 0);
    EXPECT_FLOAT_EQ(node->position().x, 30);
    director().startAnimation();
    // At 60 points a second, one frame adds one point: 30 becomes 31, where the full five seconds
    // would have ended the move.
    director().runFrame(5.0);  // a long stall arrives as one frame interval
    EXPECT_NEAR(node->position().x, 31, 1e-4);
    // 30 + 1 + 29 frames make exactly one second of running time, so the clock ticks once and the
    // stopped period counts for nothing.
    rt().stepFrames(29);
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(director().touchDispatcher().deliveries().size(), 0u);

    // The main loop's pause holds timers and actions too.
    director().pause();
    rt().stepFrames(60);
    EXPECT_EQ(ticks, 1);
    EXPECT_TRUE(director().isPaused());
    director().resume();
    // These frames complete the second running second, which brings the second tick and the end of
    // the move at 120.
    rt().stepFrames(60);
    EXPECT_EQ(ticks, 2);
    EXPECT_FLOAT_EQ(node->position().x, 120);
}

TEST_F(DirectorTest, ResolutionPoliciesMapTheDesignAreaAndTouchPoints) {
    struct Case {
        // LetterBox takes the smaller scale and centres the rest: 960x640 gives min(1.2, 1.333) =
        // 1.2, a height of 480 * 1.2 = 576 and bars of (640 - 576) / 2 = 32. Stretch scales each
        // axis on its own, so 1024x768 gives 1.28 and 1.6.
        int w, h;
        engine::ResolutionPolicy policy;
        engine::Viewport expected;
        Point framePixel, design;
    } cases[] = {
        {800, 480, engine::ResolutionPolicy::Stretch, {0, 0, 1, 1, 800, 480}, {0, 0}, {0, 480}},
        {1024, 768, engine::ResolutionPolicy::Stretch, {0, 0, 1.28f, 1.6f, 1024, 768}, {512, 384}, {400, 240}},
        {960, 640, engine::ResolutionPolicy::LetterBox, {0, 32, 1.2f, 1.2f, 960, 640}, {0, 32}, {0, 480}},
        {800, 800, engine::ResolutionPolicy::LetterBox, {0, 160, 1, 1, 800, 800}, {10, 10}, {10, 630}},
        {720, 480, engine::ResolutionPolicy::LetterBox, {0, 24, 0.9f, 0.9f, 720, 480}, {360, 240}, {400, 240}},
    };
    for (const Case& c : cases) {
        director().attachView(c.w, c.h);
        director().setDesignResolution(800, 480, c.policy);
        const engine::Viewport& v = director().viewport();
        EXPECT_NEAR(v.x, c.expected.x, 1e-4) << c.w << "x" << c.h;
        EXPECT_NEAR(v.y, c.expected.y, 1e-4) << c.w << "x" << c.h;
        EXPECT_NEAR(v.scaleX, c.expected.scaleX, 1e-5) << c.w << "x" << c.h;
        EXPECT_NEAR(v.scaleY, c.expected.scaleY, 1e-5) << c.w << "x" << c.h;
        EXPECT_EQ(rt().renderer().viewport().outputWidth, c.w);
        // Frame pixels count down from the top and design points up from the bottom. In the
        // 800x800 case pixel y 10 lies in the upper bar: 480 - (10 - 160) = 630, outside the
        // design area and not clamped.
        const Point p = director().frameToDesign(c.framePixel);
        EXPECT_NEAR(p.x, c.design.x, 1e-3) << c.w << "x" << c.h;
        EXPECT_NEAR(p.y, c.design.y, 1e-3) << c.w << "x" << c.h;
        EXPECT_EQ(director().visibleSize(), engine::Size(800, 480));
        EXPECT_EQ(director().winSize(), engine::Size(800, 480));
        EXPECT_EQ(director().visibleOrigin(), Point(0, 0));
    }
}

class TestApp : public engine::Application {
public:
    explicit TestApp(coretest::Journal* journal) : journal_(journal) {}
    bool launch() override {
        journal_->push_back("launch");
        engine::Director& d = engine::Director::instance();
        d.setDesignResolution(800, 480, engine::ResolutionPolicy::Stretch);
        d.setAnimationInterval(1.0 / 60);
        d.setDisplayStats(false);
        d.runWithScene(probeScene(journal_, "logo", 7));
        return true;
    }
    void didEnterBackground() override {
        journal_->push_back("background");
        engine::Director::instance().stopAnimation();
    }
    void willEnterForeground() override {
        journal_->push_back("foreground");
        engine::Director::instance().startAnimation();
    }

private:
    // Borrowed from the fixture, which has to outlive the application.
    coretest::Journal* journal_;
};

TEST_F(DirectorTest, RendererStartLaunchesOnceAndEndReleasesEveryScene) {
    auto make = [this] { return new TestApp(&journal); };
    EXPECT_TRUE(rt().startRenderer(800, 480, make));
    engine::Scene* logo = director().runningScene();
    // The second start changes nothing: no new launch entry, the same running scene, and a frame
    // size still at 800x480.
    EXPECT_FALSE(rt().startRenderer(1024, 768, make)) << "a re-created surface";
    EXPECT_EQ(director().runningScene(), logo);
    EXPECT_EQ(director().frameSize(), engine::Size(800, 480));
    EXPECT_EQ(rt().nodeByTags({}), logo);

    rt().background();
    EXPECT_FALSE(director().isAnimating());
    // These steps run no scene code while the loop is stopped, yet they count in the frame number
    // checked at the end.
    rt().stepFrames(5);
    rt().foreground();
    EXPECT_TRUE(director().isAnimating());

    director().pushScene(probeScene(&journal, "menu"));
    rt().stepFrame();
    logo->schedule("quit", [&](float) { director().end(); });  // covered: never runs
    engine::Scene* menu = director().runningScene();
    menu->schedule("quit", [&](float) {
        // end() only asks for the shutdown. The callback runs on to its last line, and the scenes
        // are torn down afterwards.
        director().end();
        journal.push_back("after-end-call");
    });
    rt().stepFrame();
    EXPECT_TRUE(rt().ended());
    EXPECT_TRUE(director().sceneStack().empty());
    // The logo has one exit, from being covered by the push. At the end only the running menu
    // exits, and then the stack is released from the bottom up.
    EXPECT_EQ(journal, (coretest::Journal{"launch", "logo:enter", "logo:etf", "background", "foreground",
                                          "logo:exit", "menu:enter", "menu:etf", "after-end-call", "menu:exit",
                                          "logo:dtor", "menu:dtor"}));
    rt().stepFrames(3);  // nothing runs any more
    // 5 stopped frames, 1 for the push and 1 that ended the run make 7. The three steps after the
    // end are not counted.
    EXPECT_EQ(rt().frame(), 7u);
}

}  // namespace
