// Touch dispatch (kinds, priorities, swallowing, changes during an event) and the back/menu keys.
#include "core_support.h"

namespace {

using InputTest = coretest::CoreTest;
using coretest::Journal;
using coretest::Probe;

// A layer registering itself through the touch flag's hook, as the game's layers do.
class Receiver : public Probe {
public:
    // One row of the test tables: registerTouchReceivers reads targeted, priority and swallows,
    // create passes claims on as the began handler's answer, and name prefixes the journal lines.
    // For a multi-touch row swallows has no effect, since addMulti takes no such argument.
    struct Setup {
        const char* name;
        bool targeted;
        int priority;
        bool swallows;
        bool claims;
    };
    // setup_ is filled before the touch flag goes up because the hook behind the flag reads it. In
    // the other order a registration could pick up the zeroed defaults, which mean multi-touch at
    // priority 0.
    static Receiver* create(Journal* journal, const Setup& setup) {
        return engine::createNodeWith<Receiver>([&](Receiver& r) {
            r.setup_ = setup;
            r.claim = setup.claims;
            r.setTouchEnabled(true);
            return r.initProbe(journal, setup.name);
        });
    }
    void registerTouchReceivers() override {
        if (setup_.targeted)
            engine::touchDispatcher().addTargeted(this, setup_.priority, setup_.swallows);
        else
            engine::touchDispatcher().addMulti(this, setup_.priority);
    }

private:
    Setup setup_{};
};

// Short names keep one receiver of a table on one line: T or M fills targeted, S or N fills
// swallows.
constexpr bool T = true, M = false, S = true, N = false, CLAIMS = true, REFUSES = false;

// Targeted receivers are asked before multi-touch ones, the lower priority number goes first, and
// among equal targeted ones the latest registered leads. A swallowing receiver that claims ends
// the walk. In the shop row, shop (-1) claims without swallowing, mask (0, newer than list) claims
// and swallows, so list and control see nothing. In the journal "began" is the targeted handler
// and "Began" the multi-touch one.
TEST_F(InputTest, WhoSeesATapTargetedFirstByPriorityNewestFirstSwallowingHides) {
    struct Case {
        const char* situation;
        std::vector<Receiver::Setup> receivers;  // in registration order
        Journal expected;
    } cases[] = {
        {"failure screen at -128 hides the tap from 0 and 1",
         {{"mask", T, 0, S, CLAIMS}, {"control", M, 1, N, CLAIMS}, {"failure", T, -128, S, CLAIMS}},
         {"failure:began 0", "failure:ended 0"}},
        {"a non-swallowing receiver at -1 shares it",
         {{"list", T, 0, S, CLAIMS}, {"control", M, 1, N, CLAIMS}, {"mask", T, 0, S, CLAIMS}, {"shop", T, -1, N, CLAIMS}},
         {"shop:began 0", "mask:began 0", "shop:ended 0", "mask:ended 0"}},
        {"the thunder strike's mask T(0, s) hides it from the level layer M(-1)",
         {{"game", M, -1, N, CLAIMS}, {"control", M, 1, N, CLAIMS}, {"joystick", T, 126, N, CLAIMS},
          {"mask", T, 0, S, CLAIMS}},
         {"mask:began 0", "mask:ended 0"}},
        {"joystick mode: nobody swallows",
         {{"control", M, 1, N, CLAIMS}, {"game", M, -1, N, CLAIMS}, {"joystick", T, 126, N, CLAIMS}},
         {"joystick:began 0", "game:Began 0", "control:Began 0", "joystick:ended 0", "game:Ended 0",
          "control:Ended 0"}},
        {"a pop-up over the menu; its close item refuses a touch off the item",
         {{"menu", T, 0, S, CLAIMS}, {"closeItem", T, -128, S, REFUSES}, {"popup", T, 0, S, CLAIMS}},
         {"closeItem:began 0", "popup:began 0", "popup:ended 0"}},
        {"a refusing receiver never hides",
         {{"game", M, -1, N, CLAIMS}, {"comic", T, 0, S, REFUSES}},
         {"comic:began 0", "game:Began 0", "game:Ended 0"}},
        {"the reward layer over a dialogue",
         {{"dialogue", T, -1, S, CLAIMS}, {"reward", T, -2, S, CLAIMS}},
         {"reward:began 0", "reward:ended 0"}},
        {"the pause layer opened over a dialogue at the same priority",
         {{"dialogue", T, -1, S, CLAIMS}, {"pause", T, -1, S, CLAIMS}, {"game", M, -1, N, CLAIMS}},
         {"pause:began 0", "pause:ended 0"}},
    };
    for (const Case& c : cases) {
        engine::Scene* scene = engine::Scene::create();
        // The receivers join a scene that is not running yet, so they register when it enters, in
        // the order of the table.
        for (const Receiver::Setup& setup : c.receivers) scene->addChild(Receiver::create(&journal, setup));
        director().replaceScene(scene);
        rt().stepFrame();
        // The frame above performs the scene change; clearing after it drops the enter and exit
        // lines, which leaves the tap alone to be compared.
        journal.clear();
        rt().tap(400, 240);
        rt().stepFrame();
        EXPECT_EQ(journal, c.expected) << c.situation;
    }
}

TEST_F(InputTest, ReceiversListInDispatchOrderDuplicatesIgnored) {
    engine::Scene* scene = runScene();
    // The setup order is scrambled on purpose of the check: control comes first here and last in
    // the result, while mask, registered after screen at the same priority, ends up ahead of it.
    const std::vector<Receiver::Setup> setups = {{"control", M, 1, N, CLAIMS}, {"game", M, -1, N, CLAIMS},
                                               {"joystick", T, 126, N, CLAIMS}, {"screen", T, 0, S, CLAIMS},
                                               {"mask", T, 0, S, CLAIMS}};
    for (const Receiver::Setup& setup : setups) scene->addChild(Receiver::create(&journal, setup));
    // All children share the default z order, so the last one is the mask that was added last.
    auto* mask = scene->children().back();
    engine::touchDispatcher().addTargeted(mask, 0, true);  // twice: ignored
    std::vector<std::string> order;
    // The cast holds because each node registered here was made by Receiver::create and is
    // therefore a Probe.
    for (const engine::TouchReceiverInfo& info : engine::touchDispatcher().receivers())
        order.push_back(static_cast<Probe*>(info.node)->name() + (info.targeted ? " T" : " M") +
                        std::to_string(info.priority) + (info.swallows ? "s" : ""));
    EXPECT_EQ(order, (std::vector<std::string>{"mask T0s", "screen T0s", "joystick T126", "game M-1", "control M1"}));
}

// One began event walks the receivers as they stood when it started: shop, mask, list, control.
// The shop's handler changes the tree in the middle of that walk, and the journal shows which
// effects are immediate (exit, enter) and which wait (registration, destruction).
TEST_F(InputTest, ChangesDuringAnEventWaitForItsEndAndRemovedReceiversStillServeIt) {
    engine::Scene* scene = runScene();
    scene->addChild(Receiver::create(&journal, {"control", M, 1, N, CLAIMS}));
    scene->addChild(Receiver::create(&journal, {"list", T, 0, S, CLAIMS}));
    Receiver* shop = Receiver::create(&journal, {"shop", T, -1, N, CLAIMS});
    // The mask hangs under the shop, so removing the shop takes both out of the running scene with
    // one call.
    shop->addChild(Receiver::create(&journal, {"mask", T, 0, S, CLAIMS}), -2);
    scene->addChild(shop);
    // The shop closes inside its own began handler and a dialogue opens.
    shop->onBegan = [&] {
        // The handler runs for the first tap only, as the shop is gone by the second. Its
        // reference captures stay valid because both taps happen inside this test body.
        shop->removeFromParent();
        scene->addChild(Receiver::create(&journal, {"dialogue", T, -5, S, CLAIMS}));
    };
    rt().stepFrame();  // only the tree holds them now
    journal.clear();
    rt().tap(10, 10);
    rt().stepFrame();
    // Both dtor lines come after "mask:began 0" and before the end of the touch, so the removed
    // nodes stay alive for the rest of the began event. The list stays silent, because the mask is
    // newer at the same priority and swallows.
    EXPECT_EQ(journal, (Journal{"shop:began 0", "mask:exit", "shop:exit", "dialogue:enter", "dialogue:etf",
                                "mask:began 0", "shop:dtor", "mask:dtor", "control:Ended 0"}))
        << "the removed mask still swallowed the began; its claim went with it, so the end reached the "
           "multi-touch receiver; the new dialogue waited for the next event";
    journal.clear();
    rt().tap(10, 10);
    rt().stepFrame();
    // At -5 the dialogue is asked first and swallows, which keeps both phases from the list and
    // the control.
    EXPECT_EQ(journal, (Journal{"dialogue:began 0", "dialogue:ended 0"}));
}

// Keeps a copy of each touch it gets in began and moved, so that coordinates can be checked after
// the frame. Ended and cancelled touches are not kept, which matters for the count the test
// expects.
class Tracker : public engine::Layer {
public:
    ENGINE_CREATE(Tracker)
    std::vector<engine::Touch> seen;
    bool onTouchBegan(engine::Touch& t) override {
        seen.push_back(t);
        return true;
    }
    void onTouchMoved(engine::Touch& t) override { seen.push_back(t); }
    void registerTouchReceivers() override { engine::touchDispatcher().addTargeted(this, 0, false); }
};

// Targeted receivers get two fingers landing together as two separate calls, while the multi-touch
// one gets both in a single call ("game:Began 1 2"). The comic refuses each began and hears
// nothing more of that touch. The joystick claimed both, so it gets the move, the cancel and the
// end; the stray end of touch 9 reaches only the game, which needs no claim.
TEST_F(InputTest, ClaimedTouchesPhasesSeveralTouchesAndCancels) {
    engine::Scene* scene = runScene();
    scene->addChild(Receiver::create(&journal, {"game", M, -1, N, CLAIMS}));
    scene->addChild(Receiver::create(&journal, {"comic", T, 0, S, REFUSES}));
    scene->addChild(Receiver::create(&journal, {"joystick", T, 126, N, CLAIMS}));
    auto* tracker = Tracker::create();
    tracker->setTouchEnabled(true);
    scene->addChild(tracker);
    journal.clear();
    rt().touches(engine::TouchPhase::Began, {{1, {10, 10}}, {2, {20, 20}}});  // two fingers landing together
    rt().touchMove(1, 15, 12);
    rt().touchCancel(2, 20, 20);
    rt().touchUp(1, 16, 12);
    rt().touchUp(9, 0, 0);  // an end whose began nobody saw
    rt().stepFrame();
    EXPECT_EQ(journal, (Journal{"comic:began 1", "joystick:began 1", "comic:began 2", "joystick:began 2",
                                "game:Began 1 2", "joystick:moved 1", "game:Moved 1", "joystick:cancelled 2",
                                "game:Cancelled 2", "joystick:ended 1", "game:Ended 1", "game:Ended 9"}));
    // Two began touches and one move make three; the cancel and the end are not recorded. Index 2
    // is therefore the move of touch 1 from (10, 10) to (15, 12).
    ASSERT_EQ(tracker->seen.size(), 3u);
    EXPECT_EQ(tracker->seen[2].location, engine::Point(15, 12));
    EXPECT_EQ(tracker->seen[2].previousLocation, engine::Point(10, 10));
    EXPECT_EQ(tracker->seen[2].startLocation, engine::Point(10, 10));
    // Tracker and comic share priority 0, and the tracker registered later, so it heads the
    // record. The comic is listed as "Probe" there, not under its journal name.
    const auto& deliveries = director().touchDispatcher().deliveries();
    ASSERT_GE(deliveries.size(), 2u);
    EXPECT_EQ(deliveries[0].name, "Tracker");
    EXPECT_TRUE(deliveries[0].claimed);
    EXPECT_EQ(deliveries[1].name, "Probe");
    EXPECT_FALSE(deliveries[1].claimed) << "the comic refused";
}

TEST_F(InputTest, ATouchThatBeginsAgainBelongsOnlyToWhoClaimsItNow) {
    // Its end never came (ends are dropped during a transition); the same id then lands again.
    engine::Scene* scene = runScene();
    Receiver* joystick = Receiver::create(&journal, {"joystick", T, 126, N, CLAIMS});
    scene->addChild(joystick);
    rt().touchDown(3, 10, 10);
    rt().stepFrame();
    // The joystick claimed touch 3 above and refuses from here on. If the first claim survived the
    // second began, the journal would also hold "joystick:ended 3".
    joystick->claim = false;
    journal.clear();
    rt().touchDown(3, 50, 50);
    rt().touchUp(3, 50, 50);
    rt().stepFrame();
    EXPECT_EQ(journal, (Journal{"joystick:began 3"})) << "the old claim is gone with the old touch";
}

TEST_F(InputTest, RegistrationsFollowTheTouchFlagAndTheRunningScene) {
    engine::Scene* scene = runScene();
    auto* plain = engine::Layer::create();
    plain->setTouchEnabled(true);  // before entering: registers on enter, with the harmless default
    EXPECT_TRUE(engine::touchDispatcher().receivers().empty());
    scene->addChild(plain);
    ASSERT_EQ(engine::touchDispatcher().receivers().size(), 1u);
    // A plain layer's default hook registers it as multi-touch at priority 0.
    EXPECT_FALSE(engine::touchDispatcher().receivers()[0].targeted);
    EXPECT_EQ(engine::touchDispatcher().receivers()[0].priority, 0);
    plain->setTouchEnabled(false);
    EXPECT_TRUE(engine::touchDispatcher().receivers().empty());

    // A direct registration goes when the node leaves the running scene; the flag's hook runs again
    // when it comes back.
    Receiver* joystick = Receiver::create(&journal, {"joystick", T, 126, N, CLAIMS});
    // This reference guarantees that the joystick outlives its removal, so the same object can be
    // added again further down.
    engine::RefPtr<Receiver> keep = joystick;
    scene->addChild(joystick);
    // The joystick is already registered as targeted through its hook; the multi-touch entry
    // counts separately and makes two.
    engine::touchDispatcher().addMulti(joystick, 5);
    EXPECT_EQ(engine::touchDispatcher().receivers().size(), 2u);
    scene->removeChild(joystick, false);
    EXPECT_TRUE(engine::touchDispatcher().receivers().empty());
    // Leaving removed both entries, and coming back runs only the hook, so the count is one and
    // not two.
    scene->addChild(joystick);
    EXPECT_EQ(engine::touchDispatcher().receivers().size(), 1u);

    // A layer that never enters never registers.
    Receiver::create(&journal, {"throwaway", T, 0, S, CLAIMS});
    EXPECT_EQ(engine::touchDispatcher().receivers().size(), 1u);
}

// A key needs both the keypad flag and a place in the running scene. "deaf" has the place without
// the flag, "offstage" the flag without the place, and neither logs a key. "offstage:dtor" appears
// because nothing holds that probe past the frame.
TEST_F(InputTest, BackAndMenuKeysReachKeypadLayersInTheRunningScene) {
    engine::Scene* scene = runScene();
    Probe* level = Probe::create(&journal, "level");
    level->setKeypadEnabled(true);
    scene->addChild(level);
    scene->addChild(Probe::create(&journal, "deaf"));
    Probe* offstage = Probe::create(&journal, "offstage");
    offstage->setKeypadEnabled(true);
    journal.clear();
    rt().keyBack();
    rt().keyMenu();
    rt().stepFrame();
    EXPECT_EQ(journal, (Journal{"level:back", "level:menu", "offstage:dtor"}));
    journal.clear();
    level->setKeypadEnabled(false);
    rt().keyBack();
    rt().stepFrame();
    EXPECT_TRUE(journal.empty());
    level->setKeypadEnabled(true);
    // The flag is still on here, so what silences the key is that the layer has left the scene.
    level->removeFromParent();
    rt().keyBack();
    rt().stepFrame();
    EXPECT_EQ(journal, (Journal{"level:exit", "level:dtor"}));
}

// Pause, confirm and start go from the layer drawn on top downwards and stop at the first that
// takes them; back still reaches everyone.
TEST_F(InputTest, DesktopKeysGoTopmostFirstAndStopWhereTaken) {
    engine::Scene* scene = runScene();
    Probe* level = Probe::create(&journal, "level");
    Probe* popup = Probe::create(&journal, "popup");
    Probe* hud = Probe::create(&journal, "hud");
    for (Probe* p : {level, popup, hud}) p->setKeypadEnabled(true);
    scene->addChild(popup, 100);  // added first, drawn on top
    scene->addChild(level, 0);
    level->addChild(hud, 10);     // the level's child: drawn over the level, under the pop-up
    journal.clear();

    struct Case {
        engine::Key key;
        const char* word;
    } cases[] = {{engine::Key::Pause, "pause"}, {engine::Key::Confirm, "confirm"}, {engine::Key::Start, "start"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        const std::string w = c.word;
        journal.clear();
        rt().key(c.key);
        rt().stepFrame();
        // The pop-up at z 100 leads although it was added first, then the hud, drawn over its
        // parent, then the level itself.
        EXPECT_EQ(journal, (Journal{"popup:" + w, "hud:" + w, "level:" + w}));
        // A layer that takes the key still logs it; those below it do not, so only the level's
        // line disappears.
        hud->takesKeys = true;
        journal.clear();
        rt().key(c.key);
        rt().stepFrame();
        EXPECT_EQ(journal, (Journal{"popup:" + w, "hud:" + w}));
        popup->takesKeys = true;
        journal.clear();
        rt().key(c.key);
        rt().stepFrame();
        EXPECT_EQ(journal, (Journal{"popup:" + w}));
        // Both flags go back to false so that the next key starts again with all three layers
        // listening.
        popup->takesKeys = hud->takesKeys = false;
    }
    // Even with the pop-up taking keys, back gives three journal lines, one for each layer.
    popup->takesKeys = true;
    journal.clear();
    rt().keyBack();
    rt().stepFrame();
    EXPECT_EQ(journal.size(), 3u);  // every receiver, whatever the others do
    EXPECT_EQ(std::string(engine::keyName(engine::Key::Confirm)), "confirm");
}

}  // namespace
