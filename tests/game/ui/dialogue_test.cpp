// The tutorial dialogue and the input mask through the headless runtime. Dialogues stand on a
// plain host layer of a running scene (the level puts them at z 1), report to a recording delegate,
// and read the real portrait animations "JX_nv.ani" / "JX_nan.ani". Button taps hit the control
// layer's button boxes: joystick mode (mode 1) or tap mode (mode 2).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "game/game_test.h"
#include "state/Data.h"
#include "controls/XControlLayer.h"
#include "ui/XDialogueLayer.h"
#include "ui/ZheZhaoLayer.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/kvstore.h"
#include "engine/layer.h"
#include "engine/log.h"
#include "engine/ref.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "engine/texture.h"
#include "engine/touch.h"

namespace {

using engine::Point;
using Calls = std::vector<std::string>;

// Puts the argument into the recorded text, so comparing two call lists checks the order and the
// numbers together.
std::string withNumber(const char* name, int n) { return std::string(name) + "(" + std::to_string(n) + ")"; }

// Writes each callback down as text in the order it arrives. The dialogue and the control layer
// report through the same interface, so one class can stand in for the receiver of either.
class RecordingDelegate : public XControlLayerDelegate {
public:
    virtual ~RecordingDelegate() = default;
    Calls calls;
    void prePlayFeibiao() override { calls.push_back("prePlayFeibiao"); }
    void playCanying() override { calls.push_back("playCanying"); }
    void playYinshen() override { calls.push_back("playYinshen"); }
    void playHudun() override { calls.push_back("playHudun"); }
    void playBisha() override { calls.push_back("playBisha"); }
    void huifu() override { calls.push_back("huifu"); }
    void dialogueOver(int step) override { calls.push_back(withNumber("dialogueOver", step)); }
    // Coordinates are cut to whole numbers for the record, so tests that compare them tap at whole
    // points.
    void zhishiPosition(Point p) override {
        calls.push_back("zhishiPosition(" + std::to_string(static_cast<int>(p.x)) + "," +
                        std::to_string(static_cast<int>(p.y)) + ")");
    }
    void dialogueJiguanOver() override { calls.push_back("dialogueJiguanOver"); }
    void openCszCallback() override { calls.push_back("openCszCallback"); }
    void gotoshengji(int type) override { calls.push_back(withNumber("gotoshengji", type)); }
};

// A stand-in for the level layer's own multi-touch receiver at -1.
class MultiTouchProbe : public engine::Layer {
public:
    // Counts whole events, not fingers: two fingers landing together raise began by one.
    ENGINE_CREATE(MultiTouchProbe)
    int began = 0;
    int ended = 0;
    // Registered as a multi-touch receiver with priority -1, the same number a dialogue uses for
    // its targeted receiver.
    void registerTouchReceivers() override { engine::touchDispatcher().addMulti(this, -1); }
    void onTouchesBegan(const std::vector<engine::Touch*>&) override { ++began; }
    void onTouchesEnded(const std::vector<engine::Touch*>&) override { ++ended; }
};

// Button centres by control mode.
struct Buttons {
    // Named members let a test choose a button with a pointer to member and look it up in either
    // layout.
    Point canying, yinshen, hudun, feibiao, bisha;
};
// The two layouts place every button differently, so a tap that hits a button in one mode misses
// that button in the other.
const Buttons kJoystick{{765, 144}, {680, 120}, {656, 50}, {750, 50}, {360, 35}};
const Buttons kTapMode{{160, 30}, {280, 30}, {520, 30}, {640, 30}, {400, 35}};

// Opens dialogues on a host layer that is already running and collects their callbacks. The pair
// of numbers given to open picks the conversation.
class DialogueTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        Data::shareData()->isJiaoxue = true;

        engine::Scene* scene = engine::Scene::create();
        host_ = engine::Layer::create();
        scene->addChild(host_);
        runtime_.director().runWithScene(scene);
        // One frame gets the host scene running before a dialogue is added.
        runtime_.stepFrame();
    }
    void TearDown() override {
        // The test's own reference is dropped while the runtime is still up, so the dialogue is
        // not kept past the shutdown below.
        dialogue_.reset();
        runtime_.shutdown();
        GameTest::TearDown();
    }

    // Opens (female, male) at z 1 and runs its first frame. The test keeps a reference so a closed
    // dialogue can still be asked whether it has a parent.
    XDialogueLayer* open(int female, int male, int controlModel = 1) {
        // The mode is set before the dialogue is created and applies to this opening only, because
        // each call sets it again.
        Data::shareData()->controlModel = controlModel;
        XDialogueLayer* dialogue = XDialogueLayer::CreateXDialogue(female, male);
        // Set before the dialogue joins the scene, so callbacks from its first frame on have a
        // receiver.
        dialogue->setDelegate(&delegate_);
        host_->addChild(dialogue, 1);
        dialogue_ = dialogue;
        runtime_.stepFrame();
        return dialogue;
    }
    // Returns only the calls this tap and the frame after it caused; earlier ones are dropped
    // first, including those made while opening.
    Calls tapAt(Point p) {
        delegate_.calls.clear();
        runtime_.tap(p.x, p.y);
        runtime_.stepFrame();
        return delegate_.calls;
    }
    // Closing takes the dialogue off its parent. Asking for the parent afterwards works because
    // dialogue_ still holds a reference.
    bool isOpen() const { return dialogue_ && dialogue_->parent() == host_; }

    // Declared first and so destroyed last, after the delegate and the dialogue reference.
    engine::Runtime runtime_;
    engine::Layer* host_ = nullptr;
    // Dialogues get this object's address, so it has to live as long as they can call it.
    RecordingDelegate delegate_;
    engine::RefPtr<XDialogueLayer> dialogue_;
};

TEST_F(DialogueTest, OpensWithBothPortraitsAFadingPromptAndASwallowingReceiver) {
    XDialogueLayer* dialogue = open(0, 4);
    ActionManager* woman = dialogue->femaleFigure();
    ActionManager* man = dialogue->maleFigure();
    EXPECT_EQ(woman->getFileName(), "JX_nv.ani");
    EXPECT_EQ(man->getFileName(), "JX_nan.ani");
    EXPECT_EQ(woman->position(), Point(700, 0));
    EXPECT_EQ(man->position(), Point(100, 0));
    EXPECT_FLOAT_EQ(woman->getActionSpeed(), 0.2f);
    EXPECT_FLOAT_EQ(man->getActionSpeed(), 0.5f);
    EXPECT_EQ(dialogue->femaleAction(), 0);
    EXPECT_EQ(dialogue->maleAction(), 4);
    // Action 4 is in use here, so a portrait file without it would have left a line in the log.
    EXPECT_FALSE(engine::logContains("没有该动画")) << "both portrait files carry the actions";

    engine::Label* prompt = dialogue->prompt();
    EXPECT_EQ(prompt->text(), "点击继续");
    EXPECT_EQ(prompt->fontSize(), 26);
    EXPECT_EQ(prompt->position(), Point(400, 100));
    // In over 0.8 s, out over 0.6 s, for ever; sampled at quarter points of each half.
    runtime_.stepSeconds(0.4 - engine::Runtime::kFrameTime);
    // open has already run one frame, which is why the first wait is one frame short. The samples
    // then fall at 0.4, 0.8, 1.1 and 1.4 s: half, full, half and zero opacity. The margin of 8
    // allows for frame rounding.
    EXPECT_NEAR(prompt->opacity(), 128, 8);
    runtime_.stepSeconds(0.4);
    EXPECT_NEAR(prompt->opacity(), 255, 8);
    runtime_.stepSeconds(0.3);
    EXPECT_NEAR(prompt->opacity(), 128, 8);
    runtime_.stepSeconds(0.3);
    EXPECT_NEAR(prompt->opacity(), 0, 8);
    // Three more full cycles of 1.4 s end at the same point of the fade.
    runtime_.stepSeconds(1.4 * 3);
    EXPECT_NEAR(prompt->opacity(), 0, 8) << "still cycling";

    std::vector<engine::TouchReceiverInfo> mine;
    // Other nodes may have receivers as well, so only the dialogue's own are collected. Exactly
    // one is expected, since a second would handle each tap twice.
    for (const engine::TouchReceiverInfo& info : engine::touchDispatcher().receivers())
        if (info.node == dialogue) mine.push_back(info);
    ASSERT_EQ(mine.size(), 1u);
    EXPECT_TRUE(mine[0].targeted);
    EXPECT_EQ(mine[0].priority, -1);
    EXPECT_TRUE(mine[0].swallows);
}

// One step of a conversation: where to tap, which callbacks must arrive in which order, and what
// is on display afterwards.
struct Tap {
    Point at;
    Calls calls;
    int female, male;  // the pair afterwards (ignored once closed)
    bool open;
};
struct Script {
    const char* name;
    int female, male;
    // Can differ from the pair asked for, because some conversations change a portrait's action in
    // their first frame: (0, 7) opens as (6, 7) and (0, 5) as (0, 18).
    int openingFemale, openingMale;  // the pair after the first frame
    std::vector<Tap> taps;
};

// Plays each conversation tap by tap. The stage-1 opening goes from (0, 1) to (1, 0) and (0, 2),
// then closes on the third tap and passes on that tap's position. The taps must run in order, as
// each reply depends on the pair the previous one left.
TEST_F(DialogueTest, TapsPageThroughEveryConversationTheGameOpens) {
    const Point p{300, 250};
    const Script scripts[] = {
        {"(0, 1) stage-1 opening", 0, 1, 0, 1,
         {{p, {"dialogueOver(2)"}, 1, 0, true},
          {p, {"dialogueOver(3)", "dialogueOver(19)"}, 0, 2, true},
          {{312, 260}, {"zhishiPosition(312,260)"}, 0, 0, false}}},
        {"(2, 0) exit shown", 2, 0, 2, 0, {{{123, 321}, {"zhishiPosition(123,321)"}, 0, 0, false}}},
        {"(0, 3) stage-2 opening", 0, 3, 0, 3,
         {{p, {"dialogueOver(6)", "dialogueOver(3)", "zhishiPosition(300,250)"}, 0, 0, false}}},
        {"(3, 0) how to kill", 3, 0, 3, 0, {{p, {}, 0, 0, false}}},
        {"(0, 6) control modes", 0, 6, 0, 6, {{p, {"zhishiPosition(300,250)"}, 0, 0, false}}},
        {"(0, 7) camera", 0, 7, 6, 7, {{p, {"dialogueJiguanOver"}, 0, 0, false}}},
        {"(0, 8) insect eggs", 0, 8, 11, 8, {{p, {"dialogueJiguanOver"}, 0, 0, false}}},
        {"(0, 9) electric trap", 0, 9, 7, 9, {{p, {"dialogueJiguanOver"}, 0, 0, false}}},
        {"(0, 10) bamboo spikes", 0, 10, 8, 10, {{p, {"dialogueJiguanOver"}, 0, 0, false}}},
        {"(0, 11) laser gates", 0, 11, 9, 11, {{p, {"dialogueJiguanOver"}, 0, 0, false}}},
        {"(0, 12) arrow launchers", 0, 12, 10, 12, {{p, {"dialogueJiguanOver"}, 0, 0, false}}},
        {"(0, 13) teleport door", 0, 13, 0, 13,
         {{p, {}, 12, 0, true}, {p, {"openCszCallback"}, 0, 0, false}}},
        {"(0, 14) first sighting", 0, 14, 0, 14,
         {{p, {}, 13, 0, true}, {{50, 60}, {"dialogueOver(8)", "zhishiPosition(50,60)"}, 0, 0, false}}},
        {"(0, 5) stealth lead-in", 0, 5, 0, 18, {{p, {}, 0, 18, true}}},
        {"(0, 0) nothing to say", 0, 0, 0, 0, {{p, {}, 0, 0, true}, {p, {}, 0, 0, true}}},
        {"(0, 16) placeholder", 0, 16, 0, 16, {{p, {}, 0, 16, true}}},
    };
    for (const Script& script : scripts) {
        SCOPED_TRACE(script.name);
        XDialogueLayer* dialogue = open(script.female, script.male);
        EXPECT_EQ(dialogue->femaleAction(), script.openingFemale);
        EXPECT_EQ(dialogue->maleAction(), script.openingMale);
        for (std::size_t i = 0; i < script.taps.size(); ++i) {
            const Tap& tap = script.taps[i];
            SCOPED_TRACE("tap " + std::to_string(i + 1));
            EXPECT_EQ(tapAt(tap.at), tap.calls);
            EXPECT_EQ(isOpen(), tap.open);
            // Once the dialogue has closed, its pair has no expected value.
            if (!tap.open) continue;
            EXPECT_EQ(dialogue->femaleAction(), tap.female);
            EXPECT_EQ(dialogue->maleAction(), tap.male);
        }
        // Some conversations stay up after their last tap. Left on the host, such a dialogue would
        // still hold a swallowing receiver while the next script runs.
        if (isOpen()) dialogue->removeFromParent();
    }
}

// The first frame looks for an opening row matching the pair. (0, 7) has one: it is applied, the
// search ends, and the man's action speed goes from 0.5 to 0.2.
TEST_F(DialogueTest, TheOpeningRowRunsOnceAndTheCameraPageSpeedsTheManUp) {
    XDialogueLayer* camera = open(0, 7);
    EXPECT_FALSE(camera->isOpening());
    EXPECT_FLOAT_EQ(camera->maleFigure()->getActionSpeed(), 0.2f);
    EXPECT_EQ(camera->femaleFigure()->getLoops(), 1);
    // Taken off first, so that only the second dialogue runs in the frames below.
    camera->removeFromParent();

    XDialogueLayer* plain = open(0, 1);
    runtime_.stepFrames(5);
    EXPECT_TRUE(plain->isOpening()) << "no row matches (0, 1); it keeps looking";
    EXPECT_FLOAT_EQ(plain->maleFigure()->getActionSpeed(), 0.5f);
}

// These conversations teach one button each and can be left only by pressing it. The dialogue
// reports step 17 first and then triggers the ability itself; stealth also reports step 20 in
// between.
TEST_F(DialogueTest, ButtonDialoguesWaitForATapOnTheirButtonInEitherControlMode) {
    struct Gate {
        const char* name;
        int female, male;
        // A pointer to member, so one row serves both layouts through here.*button and
        // other.*button.
        Point Buttons::*button;
        Calls fired;
    } gates[] = {
        {"(0, 4) afterimage", 0, 4, &Buttons::canying, {"dialogueOver(17)", "playCanying"}},
        {"(4, 0) shield", 4, 0, &Buttons::hudun, {"dialogueOver(17)", "playHudun"}},
        {"(0, 5) stealth", 0, 5, &Buttons::yinshen, {"dialogueOver(17)", "dialogueOver(20)", "playYinshen"}},
        {"(5, 0) thunder", 5, 0, &Buttons::bisha, {"dialogueOver(17)", "playBisha"}},
        {"(0, 15) dart", 0, 15, &Buttons::feibiao, {"dialogueOver(17)", "prePlayFeibiao"}},
    };
    for (int mode : {1, 2}) {
        const Buttons& here = mode == 1 ? kJoystick : kTapMode;
        const Buttons& other = mode == 1 ? kTapMode : kJoystick;
        for (const Gate& gate : gates) {
            SCOPED_TRACE(std::string(gate.name) + " in mode " + std::to_string(mode));
            XDialogueLayer* dialogue = open(gate.female, gate.male, mode);
            // Read after opening and not taken from the row, since stealth opens as (0, 18)
            // although (0, 5) was asked for.
            const int female = dialogue->femaleAction();
            const int male = dialogue->maleAction();
            // Elsewhere, and where the same button stands in the other mode: nothing.
            for (Point miss : {Point(400, 300), other.*gate.button}) {
                EXPECT_EQ(tapAt(miss), Calls{});
                EXPECT_TRUE(isOpen());
                EXPECT_EQ(dialogue->femaleAction(), female);
                EXPECT_EQ(dialogue->maleAction(), male);
            }
            // Sent last, because this tap closes the dialogue; the misses have to come while it is
            // still up.
            EXPECT_EQ(tapAt(here.*gate.button), gate.fired);
            EXPECT_FALSE(isOpen());
        }
    }
}

// Three areas each lead to their own upgrade number. A tap outside them does nothing and leaves
// the dialogue up, so the player cannot skip the choice. Points on an area's edge belong to it.
TEST_F(DialogueTest, TheUpgradeDialogueChoosesBySkillAreaAndWaitsForAChoice) {
    struct Case {
        Point at;
        Calls calls;
        bool closes;
    } cases[] = {
        {{400, 400}, {}, false},
        {{200, 275}, {"gotoshengji(1)"}, true},
        {{150, 250}, {"gotoshengji(1)"}, true},  // corner counts
        {{470, 275}, {"gotoshengji(2)"}, true},
        {{200, 185}, {"gotoshengji(3)"}, true},
        {{300, 275}, {}, false},  // between the first two
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.at.x) + ", " + std::to_string(c.at.y));
        // A new dialogue for each point, because a tap that hits closes it.
        XDialogueLayer* dialogue = open(0, 17);
        EXPECT_EQ(tapAt(c.at), c.calls);
        EXPECT_EQ(isOpen(), !c.closes);
        if (isOpen()) dialogue->removeFromParent();
    }
}

// Stacks everything a level can hold over the host: a multi-touch receiver, the control buttons at
// z 10 and the mask at z 49. The dialogue is at z 1, below both, and still gets the touches first,
// so its receiver priority decides and not its drawing order.
TEST_F(DialogueTest, WhileUpNothingElseInTheLevelSeesATouch) {
    Data::shareData()->controlModel = 1;
    Data::shareData()->isJiaoxue = false;
    MultiTouchProbe* level = MultiTouchProbe::create();
    level->setTouchEnabled(true);
    host_->addChild(level);
    XControlLayer* controls = XControlLayer::create();
    // A recorder of its own for the control layer, so a press that got through to the real button
    // can be told from the dialogue's callback.
    RecordingDelegate buttons;
    controls->setControlDelegate(&buttons);
    host_->addChild(controls, 10, 2020);
    ZheZhaoLayer* mask = ZheZhaoLayer::create();
    host_->addChild(mask, 49);
    XDialogueLayer* dialogue = open(0, 4, 1);

    // Drops deliveries from the setup, so the loop further down sees only the touches sent here.
    engine::touchDispatcher().clearDeliveries();
    // An empty place, a button this dialogue does not wait for, and then the one it does. The last
    // closes it.
    for (Point p : {Point(400, 300), kJoystick.hudun, kJoystick.canying}) {
        runtime_.touchDown(0, p.x, p.y);
        runtime_.stepFrame();
        // If the touch-down closed the dialogue, lifting the finger is left until after the
        // checks. A release sent now would go to whatever lies beneath.
        if (isOpen()) {
            runtime_.touchUp(0, p.x, p.y);
            runtime_.stepFrame();
        }
    }
    for (const engine::TouchDelivery& d : engine::touchDispatcher().deliveries())
        if (d.phase == engine::TouchPhase::Began) {
            EXPECT_EQ(d.node, dialogue) << d.name;
        }
    EXPECT_EQ(level->began, 0);
    EXPECT_EQ(delegate_.calls, (Calls{"dialogueOver(17)", "playCanying"})) << "fired once, by the dialogue";
    EXPECT_TRUE(buttons.calls.empty());
    // The plain button picture is still in place, which a real press would have changed.
    EXPECT_EQ(controls->canyingBtn->texture()->name(), "14.png") << "the button itself was never pressed";
    EXPECT_FALSE(isOpen());
    // Ends the touch held back in the loop, so no finger is down when the test finishes.
    runtime_.touchUp(0, kJoystick.canying.x, kJoystick.canying.y);
    runtime_.stepFrame();
}

// The probe has priority -1 and the mask 0, yet the mask wins: it is a targeted, swallowing
// receiver, and what it claims does not reach a multi-touch one. The mask is fully transparent, so
// it blocks input without being visible.
TEST_F(DialogueTest, TheMaskSwallowsEveryTouchOverTheLevelsMultiTouchReceiver) {
    MultiTouchProbe* level = MultiTouchProbe::create();
    level->setTouchEnabled(true);
    host_->addChild(level);
    ZheZhaoLayer* mask = ZheZhaoLayer::create();
    EXPECT_TRUE(mask->isTouchEnabled());
    EXPECT_EQ(mask->fillColor(), (engine::Color4B{0, 0, 0, 0}));
    EXPECT_EQ(mask->contentSize(), engine::Size(800, 480));
    host_->addChild(mask, 49, 101);
    runtime_.stepFrame();

    std::vector<engine::TouchReceiverInfo> mine;
    for (const engine::TouchReceiverInfo& info : engine::touchDispatcher().receivers())
        if (info.node == mask) mine.push_back(info);
    ASSERT_EQ(mine.size(), 1u);
    EXPECT_TRUE(mine[0].targeted);
    EXPECT_EQ(mine[0].priority, 0);
    EXPECT_TRUE(mine[0].swallows);

    // The last point lies outside the 800 by 480 area. It is swallowed too, so the mask does not
    // depend on where the touch is.
    for (Point p : {Point(0, 0), Point(400, 240), Point(799, 479), Point(-50, 900)}) {
        runtime_.tap(p.x, p.y);
        runtime_.stepFrame();
    }
    // Two fingers in a single event: the mask has to claim both, because one left over would still
    // reach the probe.
    runtime_.touches(engine::TouchPhase::Began, {{1, {10, 10}}, {2, {700, 400}}});
    runtime_.stepFrame();
    runtime_.touches(engine::TouchPhase::Ended, {{1, {10, 10}}, {2, {700, 400}}});
    runtime_.stepFrame();
    EXPECT_EQ(level->began, 0);
    EXPECT_EQ(level->ended, 0);

    // The counter-check: with the mask gone the same kind of tap reaches the probe, so the zeros
    // above were the mask's doing.
    host_->removeChildByTag(101);
    runtime_.tap(400, 240);
    runtime_.stepFrame();
    EXPECT_EQ(level->began, 1);
    EXPECT_EQ(level->ended, 1);
}

TEST_F(DialogueTest, TapsLeaveNoThrowAwayControlLayersBehind) {
    XDialogueLayer* dialogue = open(0, 4);
    tapAt({400, 300});  // the first tap loads the button pictures into the cache
    // Counts live engine objects once the pictures are cached. Five missed taps must leave the
    // number as it was; one object kept per tap would raise it by 5.
    const std::size_t before = engine::Runtime::liveRefs();
    for (int i = 0; i < 5; ++i) tapAt({400, 300});
    EXPECT_EQ(engine::Runtime::liveRefs(), before);
    EXPECT_EQ(dialogue->parent(), host_);
}

TEST_F(DialogueTest, WithoutADelegateTapsStillPageAndClose) {
    // Built by hand because open would set a delegate. (0, 13) needs two taps, so both turning the
    // page and closing are tried without one.
    XDialogueLayer* dialogue = XDialogueLayer::CreateXDialogue(0, 13);
    host_->addChild(dialogue, 1);
    dialogue_ = dialogue;
    runtime_.stepFrame();
    tapAt({300, 250});
    EXPECT_EQ(dialogue->femaleAction(), 12);
    // The missing receiver is reported in the log, and the conversation goes on regardless.
    EXPECT_TRUE(engine::logContains("no delegate"));
    tapAt({300, 250});
    EXPECT_FALSE(isOpen());
    EXPECT_TRUE(delegate_.calls.empty());
}

}  // namespace
