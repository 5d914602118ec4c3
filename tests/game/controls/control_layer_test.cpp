// The on-screen buttons driven through the headless runtime: a plain host layer in a running scene
// holds the control layer, whose delegate records the operations it receives. Real pictures: the
// five skill buttons are 64 x 64, "renshu.png" and "02.png" 60 x 60, "22.png" 72 x 72.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "game/game_test.h"
#include "state/Data.h"
#include "screens/PauseLayer.h"
#include "app/SkillKeys.h"
#include "controls/XControlLayer.h"
#include "engine/steering.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/kvstore.h"
#include "engine/layer.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "engine/texture.h"
#include "engine/touch.h"

namespace {

using engine::Point;
using engine::Sprite;
using Calls = std::vector<std::string>;

// Each callback appends its own name to one list, so a single vector comparison checks which
// operations ran, how often and in what order. The list only grows until a test clears it.
class RecordingDelegate : public XControlLayerDelegate {
public:
    virtual ~RecordingDelegate() = default;
    Calls calls;
    void prePlayFeibiao() override { calls.push_back("prePlayFeibiao"); }
    void playFeibiao() override { calls.push_back("playFeibiao"); }
    void playCanying() override { calls.push_back("playCanying"); }
    void playYinshen() override { calls.push_back("playYinshen"); }
    void playHudun() override { calls.push_back("playHudun"); }
    void playBisha() override { calls.push_back("playBisha"); }
    void huifu() override { calls.push_back("huifu"); }
    void gotoShaop() override { calls.push_back("gotoShaop"); }
    void paseGame() override { calls.push_back("paseGame"); }
    void resumeGame() override { calls.push_back("resumeGame"); }
    void relifecallback() override { calls.push_back("relifecallback"); }
};

std::string imageOf(const Sprite* button) {
    return button && button->texture() ? button->texture()->name() : std::string("<none>");
}

class ControlLayerTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // The audio recorder is a shared instance, so sounds left from earlier work are dropped
        // before a test counts its own.
        engine::Audio::instance().clearCalls();

        engine::Scene* scene = engine::Scene::create();
        host_ = engine::Layer::create();
        scene->addChild(host_);
        // The scene is running and has had a frame before any test adds controls, so a control
        // layer added to the host enters a live tree, where it can register for touches.
        runtime_.director().runWithScene(scene);
        runtime_.stepFrame();
    }
    // Undoes SetUp in reverse order: the runtime is shut down while the fixture's members,
    // including the recorder the control layer points to, still exist.
    void TearDown() override {
        runtime_.shutdown();
        GameTest::TearDown();
    }

    // A control layer for the mode, on screen with touches on and the recorder as delegate.
    XControlLayer* addControls(int controlModel, bool tutorial) {
        // Both values live in the shared Data object and are written before create(), because the
        // layout and the presence of the shop button depend on them. They stay set for later
        // layers until written again.
        Data::shareData()->controlModel = controlModel;
        Data::shareData()->isJiaoxue = tutorial;
        XControlLayer* controls = XControlLayer::create();
        controls->setControlDelegate(&delegate_);
        host_->addChild(controls, 10, 2020);
        runtime_.stepFrame();
        return controls;
    }

    // Sends one press and runs a frame, so its effects can be checked on return. The default id
    // makes a plain down() and up() pair the same finger.
    void down(Point p, int id = 0) {
        runtime_.touchDown(id, p.x, p.y);
        runtime_.stepFrame();
    }
    void up(Point p, int id = 0) {
        runtime_.touchUp(id, p.x, p.y);
        runtime_.stepFrame();
    }
    // Sends several fingers as one event. Separate down() calls would arrive as separate events
    // and could not show how one finger affects the others beside it.
    void event(engine::TouchPhase phase, const std::vector<engine::TouchPoint>& points) {
        runtime_.touches(phase, points);
        runtime_.stepFrame();
    }
    // A press and release at one point; returns what the delegate got.
    // The pause button opens the pause layer, which swallows every later touch: take it away.
    static void closePause(XControlLayer* controls) {
        // The matches are gathered first and removed afterwards, since removing a child changes
        // the list being walked. With no pause layer open this does nothing.
        std::vector<engine::Node*> pauses;
        for (engine::Node* child : controls->children())
            if (dynamic_cast<PauseLayer*>(child)) pauses.push_back(child);
        for (engine::Node* pause : pauses) pause->removeFromParent();
    }

    // The result covers the press and the release together: a hit on the shield gives its
    // operation and then "huifu", while a tap on an empty spot gives "huifu" alone. After tapping
    // the pause button the caller has to run closePause() before further taps.
    Calls tapAt(Point p) {
        delegate_.calls.clear();
        down(p);
        up(p);
        return delegate_.calls;
    }

    engine::Runtime runtime_;
    // Plain pointer to a layer that the running scene holds; use it only until the runtime is shut
    // down.
    engine::Layer* host_ = nullptr;
    RecordingDelegate delegate_;
};

// Expected button centres for one control mode. The pause and shop buttons are left out because
// they stand at the same place in every mode tested.
struct Placement {
    int controlModel;
    Point canying, yinshen, hudun, feibiao, bisha, renshu;
};

TEST_F(ControlLayerTest, ButtonsStandWhereTheirControlModePutsThem) {
    const Placement joystick{1, {765, 144}, {680, 120}, {656, 50}, {750, 50}, {360, 35}, {520, 35}};
    const Placement tap{2, {160, 30}, {280, 30}, {520, 30}, {640, 30}, {400, 35}, {45, 35}};
    Placement otherValue = tap;  // every mode but 1 lays the buttons out for tapping
    otherValue.controlModel = 0;

    for (const Placement& want : {joystick, tap, otherValue}) {
        SCOPED_TRACE("controlModel " + std::to_string(want.controlModel));
        XControlLayer* controls = addControls(want.controlModel, false);
        EXPECT_EQ(controls->size, engine::Size(800, 480));
        struct Row {
            Sprite* button;
            Point at;
            const char* image;
            // Null for the revive pack and the shop button, which have no stored hit box to
            // compare; they are hit-tested with their current box.
            const engine::Rect* rect;
        } rows[] = {
            {controls->canyingBtn, want.canying, "14.png", &controls->canyingRect},
            {controls->yinshenBtn, want.yinshen, "18.png", &controls->yinshenRect},
            {controls->hudunBtn, want.hudun, "16.png", &controls->hudunRect},
            {controls->feibiaoBtn, want.feibiao, "12.png", &controls->feibiaoRect},
            {controls->bishaBtn, want.bisha, "20.png", &controls->bishaRect},
            {controls->renshuBtn, want.renshu, "renshu.png", nullptr},
            {controls->pauseBtn, {45, 445}, "02.png", &controls->pauseRect},
            {controls->shopBtn, {750, 430}, "22.png", nullptr},
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(row.image);
            ASSERT_NE(row.button, nullptr);
            EXPECT_EQ(row.button->parent(), controls);
            EXPECT_EQ(row.button->position(), row.at);
            EXPECT_EQ(imageOf(row.button), row.image);
            if (row.rect) {
                // At build time the stored hit box and the sprite's own box must agree. They may
                // part later, when a button is moved or scaled.
                EXPECT_EQ(*row.rect, row.button->boundingBox());
            }
        }
        // Checks the box against plain numbers as well, independent of boundingBox(): in mode 1
        // the centre (765, 144) less half of 64 gives a corner at (733, 112).
        EXPECT_EQ(controls->canyingRect, engine::Rect(want.canying.x - 32, want.canying.y - 32, 64, 64));
        EXPECT_EQ(controls->shopBtn->zOrder(), XControlLayer::kZShop);
        // Takes this layer off the screen before the next mode builds its own at the same tag.
        controls->removeFromParent();
    }
}

// One table drives both modes. Buttons are named by pointer to member, so a row works for
// whichever layer is current, and the touch point is read from the button itself because the modes
// place it differently.
TEST_F(ControlLayerTest, EachButtonPressCallsItsOperationAndTheReleaseRestoresIt) {
    struct Press {
        const char* name;
        Sprite* XControlLayer::*button;
        const char* operation;
        const char* pressedImage;  // null: the button does not change its picture
        const char* normalImage;
        bool sound;
        // False only for the dart: lifting a finger over that button does not report "huifu".
        bool huifuOnRelease;
    } presses[] = {
        {"afterimage", &XControlLayer::canyingBtn, "playCanying", "15.png", "14.png", false, true},
        {"stealth", &XControlLayer::yinshenBtn, "playYinshen", "19.png", "18.png", false, true},
        {"shield", &XControlLayer::hudunBtn, "playHudun", "17.png", "16.png", false, true},
        {"thunder", &XControlLayer::bishaBtn, "playBisha", "21.png", "20.png", false, true},
        {"dart", &XControlLayer::feibiaoBtn, "prePlayFeibiao", "13.png", "12.png", false, false},
        {"shop", &XControlLayer::shopBtn, "gotoShaop", nullptr, "22.png", true, true},
        {"pause", &XControlLayer::pauseBtn, "paseGame", nullptr, "02.png", true, true},
        {"revive pack", &XControlLayer::renshuBtn, "relifecallback", nullptr, "renshu.png", false, true},
    };
    for (int mode : {1, 2}) {
        XControlLayer* controls = addControls(mode, false);
        for (const Press& press : presses) {
            SCOPED_TRACE(std::string(press.name) + " in mode " + std::to_string(mode));
            Sprite* button = controls->*press.button;
            const Point at = button->position();
            delegate_.calls.clear();
            engine::Audio::instance().clearCalls();

            down(at);
            EXPECT_EQ(delegate_.calls, Calls{press.operation});
            EXPECT_EQ(imageOf(button), press.pressedImage ? press.pressedImage : press.normalImage);
            EXPECT_EQ(engine::Audio::instance().effectsPlayed(),
                      press.sound ? std::vector<std::string>{"btn.mp3"} : std::vector<std::string>{});
            if (button == controls->renshuBtn) {
                // The revive pack shows a press by growing to 1.2 instead of changing its picture;
                // the release below must bring it back to 1.0.
                EXPECT_FLOAT_EQ(button->scale(), 1.2f);
            }

            // Cleared between press and release so that each half is judged alone.
            delegate_.calls.clear();
            up(at);
            // Has to follow the release, which still reaches the control layer and is expected to
            // report "huifu". Without it the open pause layer would swallow the revive pack's
            // press, the next row.
            closePause(controls);
            EXPECT_EQ(delegate_.calls, press.huifuOnRelease ? Calls{"huifu"} : Calls{});
            EXPECT_EQ(imageOf(button), press.normalImage);
            EXPECT_FLOAT_EQ(controls->renshuBtn->scale(), 1.0f);
        }
        controls->removeFromParent();
    }
}

// Opacity decides whether a skill button is ready. The values sit on both sides of the limit: 249
// is ignored and 250 fires, with 0 and 255 as the ends.
TEST_F(ControlLayerTest, SkillButtonsBelowOpacity250IgnoreTouches) {
    struct Skill {
        Sprite* XControlLayer::*button;
        const char* operation;
    } skills[] = {
        {&XControlLayer::canyingBtn, "playCanying"}, {&XControlLayer::yinshenBtn, "playYinshen"},
        {&XControlLayer::hudunBtn, "playHudun"},     {&XControlLayer::bishaBtn, "playBisha"},
        {&XControlLayer::feibiaoBtn, "prePlayFeibiao"},
    };
    XControlLayer* controls = addControls(1, false);
    for (const Skill& skill : skills) {
        Sprite* button = controls->*skill.button;
        // Read before any press, as the reference for telling whether the pressed picture is
        // showing.
        const std::string normal = imageOf(button);
        for (int opacity : {0, 100, 249, 250, 255}) {
            SCOPED_TRACE(std::string(skill.operation) + " at opacity " + std::to_string(opacity));
            button->setOpacity(opacity);
            delegate_.calls.clear();
            down(button->position());
            const bool fires = opacity >= 250;
            EXPECT_EQ(delegate_.calls, fires ? Calls{skill.operation} : Calls{});
            EXPECT_EQ(imageOf(button) != normal, fires) << "the pressed picture shows only when it fires";
            // The release puts the normal picture back, so the next opacity starts from the same
            // state.
            up(button->position());
        }
        button->setOpacity(255);
    }
}

// Fingers in one event are handled in order. Landing on a dimmed skill button stops the handling
// there: fingers before it keep their effect and those after it are dropped. An empty spot stops
// nothing.
TEST_F(ControlLayerTest, ADimmedButtonEndsTheWholeEventItLandsIn) {
    XControlLayer* controls = addControls(1, false);
    controls->canyingBtn->setOpacity(100);
    const Point dimmed = controls->canyingBtn->position();
    const Point bright = controls->hudunBtn->position();
    const Point pause = controls->pauseBtn->position();
    struct Case {
        const char* name;
        std::vector<Point> fingers;
        Calls want;
    } cases[] = {
        {"dimmed, then pause", {dimmed, pause}, {}},
        {"pause, then dimmed", {pause, dimmed}, {"paseGame"}},
        {"bright, dimmed, pause", {bright, dimmed, pause}, {"playHudun"}},
        {"empty spot, then pause", {{400, 300}, pause}, {"paseGame"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<engine::TouchPoint> began, ended;
        for (std::size_t i = 0; i < c.fingers.size(); ++i) began.push_back({static_cast<int>(i), c.fingers[i]});
        delegate_.calls.clear();
        event(engine::TouchPhase::Began, began);
        EXPECT_EQ(delegate_.calls, c.want);
        // Lifts the same fingers with the same ids, so no press carries over into the next case.
        // What the release reports is not checked, and the recorder is cleared before the next
        // press.
        event(engine::TouchPhase::Ended, began);
        closePause(controls);
    }
}

TEST_F(ControlLayerTest, TheShopButtonPulsesOutsideTheTutorialAndIsAbsentInIt) {
    XControlLayer* controls = addControls(1, false);
    ASSERT_NE(controls->shopBtn, nullptr);
    // Two 0.45 s cycles, frame by frame: down to 0.8, back to 1.0, and again.
    std::vector<float> scales;
    // A 0.45 s cycle over 27 frames means 1/60 s a frame, so 54 samples cover two cycles. The
    // scale is read before each step.
    for (int frame = 0; frame < 54; ++frame) {
        scales.push_back(controls->shopBtn->scale());
        runtime_.stepFrame();
    }
    EXPECT_NEAR(*std::min_element(scales.begin(), scales.end()), 0.8f, 1e-3);
    EXPECT_NEAR(*std::max_element(scales.begin(), scales.end()), 1.0f, 1e-3);
    // Each sample of the first cycle must match the one 27 frames later; the last pair is 26 and
    // 53, the end of the list.
    for (int frame = 0; frame < 27; ++frame) EXPECT_NEAR(scales[frame], scales[frame + 27], 1e-3) << frame;
    // Ten seconds is 22 cycles (9.9 s) plus 0.1 s, so the check falls partway through a shrink. A
    // whole number of cycles, such as 9 s, would land near full size and look like a stopped
    // pulse.
    runtime_.stepSeconds(10);
    EXPECT_LT(controls->shopBtn->scale(), 1.0f - 1e-3) << "still pulsing";
    // Hit with its current box: the pulse never shrinks it away from its centre.
    EXPECT_EQ(tapAt(controls->shopBtn->position()), (Calls{"gotoShaop", "huifu"}));
    controls->removeFromParent();

    XControlLayer* tutorial = addControls(1, true);
    EXPECT_EQ(tutorial->shopBtn, nullptr);
    engine::Audio::instance().clearCalls();
    // The release alone still reports "huifu", so its presence without "gotoShaop" shows that the
    // press hit nothing.
    EXPECT_EQ(tapAt({750, 430}), Calls{"huifu"}) << "nothing lies under the shop's place";
    EXPECT_TRUE(engine::Audio::instance().effectsPlayed().empty());
}

TEST_F(ControlLayerTest, SkillAndPauseHitAreasStayWhereTheButtonsWereBuilt) {
    XControlLayer* controls = addControls(2, false);
    const Point built = controls->canyingBtn->position();
    controls->canyingBtn->setPosition(400, 300);
    // The sprite now stands at (400, 300), yet the press counts at its old centre (160, 30),
    // because the stored box is what is tested. The next tap shows that the new place is dead.
    EXPECT_EQ(tapAt(built), (Calls{"playCanying", "huifu"}));
    EXPECT_EQ(tapAt({400, 300}), Calls{"huifu"});

    controls->hudunBtn->setScale(2.0f);  // (520, 30): built box 488..552
    // At double scale the picture spans 456 to 584, so x = 560 lies on it but outside the built
    // box, and the press must miss.
    EXPECT_EQ(tapAt({560, 30}), Calls{"huifu"});
    controls->pauseBtn->setPosition(400, 200);
    EXPECT_EQ(tapAt({45, 445}), (Calls{"paseGame", "huifu"}));
    // The pause layer opened by the tap above would otherwise swallow the revive pack taps that
    // follow.
    closePause(controls);

    // The revive pack is tested with its current box: at 1.2 it reaches 81 instead of 75.
    EXPECT_EQ(tapAt({78, 35}), Calls{"huifu"});
    controls->renshuBtn->setScale(1.2f);
    EXPECT_EQ(tapAt({78, 35}), (Calls{"relifecallback", "huifu"}));
}

// In a release event with several fingers the order matters: a dart release first ends it with no
// call, while another release first reports "huifu" once, even if the dart follows.
TEST_F(ControlLayerTest, ReleasingAnywhereButOverTheDartButtonCallsHuifu) {
    XControlLayer* controls = addControls(1, false);
    const Point dart = controls->feibiaoBtn->position();
    const Point elsewhere{400, 300};

    // A finger that went down before the layer listened still counts when it lifts.
    controls->setTouchEnabled(false);
    down(elsewhere);
    controls->setTouchEnabled(true);
    delegate_.calls.clear();
    up(elsewhere);
    EXPECT_EQ(delegate_.calls, Calls{"huifu"});

    struct Case {
        const char* name;
        std::vector<Point> lifted;  // one release event, in this order
        Calls want;
    } cases[] = {
        {"over the dart", {dart}, {}},
        {"over the afterimage", {controls->canyingBtn->position()}, {"huifu"}},
        {"dart first, then elsewhere", {dart, elsewhere}, {}},
        {"elsewhere first, then dart", {elsewhere, dart}, {"huifu"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<engine::TouchPoint> points;
        // Ids start at 1, apart from finger 0 used by down() and up() above.
        for (std::size_t i = 0; i < c.lifted.size(); ++i) points.push_back({static_cast<int>(i) + 1, c.lifted[i]});
        controls->setTouchEnabled(false);  // the presses themselves are not under test
        event(engine::TouchPhase::Began, points);
        controls->setTouchEnabled(true);
        delegate_.calls.clear();
        event(engine::TouchPhase::Ended, points);
        EXPECT_EQ(delegate_.calls, c.want);
    }
}

// Calls pauseGame() directly, without a touch, so the log line and the delegate call are tied to
// the method itself and not to the button.
TEST_F(ControlLayerTest, PauseLogsAndPausesTheLevelThroughTheDelegate) {
    XControlLayer* controls = addControls(2, false);
    controls->pauseGame();
    EXPECT_TRUE(engine::logContains("游戏暂停"));
    EXPECT_EQ(delegate_.calls, Calls{"paseGame"});

    // Without a delegate the buttons log and do nothing.
    controls->setControlDelegate(nullptr);
    delegate_.calls.clear();
    // Emptied here so that "no delegate" can only come from what runs after the delegate was taken
    // away.
    engine::clearCapturedLog();
    down(controls->canyingBtn->position());
    up(controls->canyingBtn->position());
    controls->pauseGame();
    EXPECT_TRUE(delegate_.calls.empty());
    EXPECT_TRUE(engine::logContains("no delegate"));
}

TEST_F(ControlLayerTest, RegistersAMultiTouchReceiverAtOneWhileRunningWithTouchesOn) {
    // Filters the dispatcher's receivers down to one node, so the counts below ignore whatever
    // else is listening.
    auto registrations = [](const engine::Node* node) {
        std::vector<engine::TouchReceiverInfo> found;
        for (const engine::TouchReceiverInfo& info : engine::touchDispatcher().receivers())
            if (info.node == node) found.push_back(info);
        return found;
    };
    XControlLayer* controls = addControls(1, false);
    auto mine = registrations(controls);
    ASSERT_EQ(mine.size(), 1u);
    // Not targeted means the layer receives whole sets of touches, which the tests with several
    // fingers in one event rely on.
    EXPECT_FALSE(mine[0].targeted);
    EXPECT_EQ(mine[0].priority, 1);
    controls->setTouchEnabled(false);
    EXPECT_TRUE(registrations(controls).empty());
    // Not even "huifu" arrives: with the registration gone the layer hears neither the press nor
    // the release.
    EXPECT_TRUE(tapAt(controls->canyingBtn->position()).empty());

    // While on screen the layer holds each button besides the tree; leaving lets them go.
    EXPECT_EQ(controls->canyingBtn->referenceCount(), 2u);
    // Keeps the layer alive after it leaves the host, since the button pointers are read through
    // it below. The release() at the end balances this, and the layer must not be used after that.
    controls->retain();
    controls->removeFromParent();
    for (Sprite* b : {controls->canyingBtn, controls->yinshenBtn, controls->hudunBtn, controls->feibiaoBtn,
                      controls->bishaBtn, controls->renshuBtn, controls->shopBtn, controls->pauseBtn})
        EXPECT_EQ(b->referenceCount(), 1u);
    controls->release();
}

TEST_F(ControlLayerTest, ALayerThatNeverEntersNeverListensAndLeavesNothingBehind) {
    // Set by hand because addControls() is not used here; outside the tutorial the shop button is
    // built too, so its references are part of the count.
    Data::shareData()->isJiaoxue = false;
    // First build loads the pictures into the cache, so the count below sees only the layer.
    (void)XControlLayer::create();
    // Lets the unclaimed layer be freed before the starting count is taken, just as the step after
    // the loop does for the three probes.
    runtime_.stepFrame();
    const std::size_t before = engine::Runtime::liveRefs();
    for (int i = 0; i < 3; ++i) {
        XControlLayer* probe = XControlLayer::create();
        // The touch flag is on from creation, but it is only a wish: no receiver exists until the
        // layer enters a running scene.
        EXPECT_TRUE(probe->isTouchEnabled());
        for (const engine::TouchReceiverInfo& info : engine::touchDispatcher().receivers())
            EXPECT_NE(info.node, probe);
    }
    runtime_.stepFrame();
    // Equal counts mean that three layers with their buttons were freed without ever entering or
    // leaving a scene, so cleanup must not depend on leaving.
    EXPECT_EQ(engine::Runtime::liveRefs(), before);
}

}  // namespace

namespace {

// Desktop keys 1-5 tap the five skill buttons through the real dispatcher: a dimmed button ignores
// its key as it ignores a finger.
TEST_F(ControlLayerTest, NumberKeysTapTheSkillButtons) {
    XControlLayer* controls = addControls(1, false);
    // In key order, where the dart is key 4 and "playBisha" key 5; key n is looked up at index n -
    // 1.
    const char* const operations[] = {"playCanying", "playYinshen", "playHudun", "prePlayFeibiao", "playBisha"};
    for (int key = 1; key <= 5; ++key) {
        delegate_.calls.clear();
        SkillKeys::press(key);
        runtime_.stepFrames(2);  // taken in one frame, dispatched in the next
        // Searches for the operation instead of comparing the whole list, so other calls made by
        // the same tap, such as "huifu" on release, do not matter.
        EXPECT_NE(std::find(delegate_.calls.begin(), delegate_.calls.end(), operations[key - 1]),
                  delegate_.calls.end())
            << "key " << key;
    }
    // Below the limit of 250, so key 1 must not reach "playCanying". Only that call is ruled out;
    // others may still be recorded.
    controls->canyingBtn->setOpacity(100);
    delegate_.calls.clear();
    SkillKeys::press(1);
    runtime_.stepFrames(2);
    EXPECT_EQ(std::find(delegate_.calls.begin(), delegate_.calls.end(), "playCanying"), delegate_.calls.end());
}

}  // namespace
