// The floating joystick driven through the headless runtime: a scene with a plain layer holding the
// joystick as the level does (z 50, tag 44, started without swallowing), real pictures ("10.png" is
// 160 wide: radius 80, dead circle 40; "rocker.png" 64 x 64).
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "controls/HRocker.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/layer.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "engine/touch.h"

namespace {

using engine::Point;

// Kept as a float so that exact comparisons with getR() work on the same rounded value; a double
// pi would differ from it in the later digits.
constexpr float kPi = std::numbers::pi_v<float>;
// The value is 100, as the literal checks below show. It lies outside the range -pi to pi, so it
// cannot be mistaken for an angle; 0 could not serve, because 0 means straight right.
constexpr float kNone = HRocker::kNoDirection;

// Runs one started joystick on a plain layer and feeds it touches through the runtime, so a test
// sees what dispatcher and joystick do together. The touch helpers step a frame after queueing,
// which lets a test check the result on the next line. Tests that need a joystick in another state
// add a second one with addRocker().
class HRockerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::setLogToStderr(false);
        engine::Files::setResourceRoot(SP_RESOURCE_ROOT);
        engine::Scene* scene = engine::Scene::create();
        host_ = engine::Layer::create();
        scene->addChild(host_);
        runtime_.director().runWithScene(scene);
        rocker_ = addRocker();
        rocker_->startRocker(false);
        runtime_.stepFrame();
    }
    void TearDown() override { runtime_.shutdown(); }

    // Further calls put more joysticks with the same tag 44 on the same layer, so a test has to
    // keep the returned pointer instead of looking the joystick up by tag. The layer holds it once
    // it is added.
    HRocker* addRocker() {
        HRocker* rocker = HRocker::createHRocker("rocker.png", "10.png", Point(110, 100));
        host_->addChild(rocker, 50, 44);
        return rocker;
    }

    // Queues the touch and steps one frame, so running actions also move on by a frame. The
    // default id 0 makes down, move and up one and the same finger.
    void down(Point p, int id = 0) {
        runtime_.touchDown(id, p.x, p.y);
        runtime_.stepFrame();
    }
    void move(Point p, int id = 0) {
        runtime_.touchMove(id, p.x, p.y);
        runtime_.stepFrame();
    }
    void up(Point p, int id = 0) {
        runtime_.touchUp(id, p.x, p.y);
        runtime_.stepFrame();
    }

    // The joystick's registrations of one kind.
    std::vector<engine::TouchReceiverInfo> registrations(const HRocker* rocker, bool targeted) const {
        std::vector<engine::TouchReceiverInfo> found;
        for (const engine::TouchReceiverInfo& info : engine::touchDispatcher().receivers())
            if (info.node == rocker && info.targeted == targeted) found.push_back(info);
        return found;
    }

    // Not the opposite of hidden(): with only one of knob and base visible both return false, so a
    // half-shown joystick fails whichever of the two a test expects.
    bool shown() const { return rocker_->knob()->isVisible() && rocker_->base()->isVisible(); }
    bool hidden() const { return !rocker_->knob()->isVisible() && !rocker_->base()->isVisible(); }

    engine::Runtime runtime_;
    engine::Layer* host_ = nullptr;
    HRocker* rocker_ = nullptr;
};

TEST_F(HRockerTest, CreationBuildsHiddenChildrenThenStartShowsThemAtTheStartPoint) {
    // A second joystick that is not started, because the one from SetUp() already is and could not
    // show the state right after creation.
    HRocker* fresh = addRocker();
    EXPECT_EQ(fresh->childByTag(HRocker::kTagKnob), fresh->knob());
    EXPECT_EQ(fresh->childByTag(HRocker::kTagBase), fresh->base());
    EXPECT_EQ(fresh->knob()->zOrder(), 1);
    EXPECT_EQ(fresh->base()->zOrder(), 0);
    EXPECT_FALSE(fresh->knob()->isVisible());
    EXPECT_FALSE(fresh->base()->isVisible());
    EXPECT_EQ(fresh->knob()->position(), Point(110, 100));
    EXPECT_EQ(fresh->base()->position(), Point(110, 100));
    EXPECT_EQ(fresh->centerPoint, Point(110, 100));
    // Half the width of the base picture: 160 / 2 = 80. The dead circle is derived from it as
    // radius - 40, which is 40 here.
    EXPECT_EQ(fresh->radius, 80.0f);
    EXPECT_EQ(fresh->getR(), 100.0f);
    EXPECT_FALSE(fresh->isActive);
    EXPECT_TRUE(registrations(fresh, true).empty()) << "no single-touch receiver before startRocker";

    EXPECT_TRUE(shown());
    EXPECT_EQ(rocker_->knob()->position(), Point(110, 100));
}

TEST_F(HRockerTest, StartRegistersAt126WithTheSwallowFlagAndStopUnregisters) {
    // The joystick from SetUp() stays registered during this loop, so the size of 1 below holds
    // only because registrations() looks at a single node.
    for (bool swallow : {false, true}) {
        SCOPED_TRACE(swallow ? "swallowing" : "not swallowing");
        HRocker* rocker = addRocker();
        rocker->startRocker(swallow);
        auto targeted = registrations(rocker, true);
        ASSERT_EQ(targeted.size(), 1u);
        EXPECT_EQ(targeted[0].priority, 126);
        EXPECT_EQ(targeted[0].swallows, swallow);
        EXPECT_TRUE(rocker->knob()->isVisible() && rocker->base()->isVisible());

        rocker->stopRocker();
        EXPECT_TRUE(registrations(rocker, true).empty());
        // The "or" inside EXPECT_FALSE demands that both pictures are hidden; one that stayed
        // visible would fail the line.
        EXPECT_FALSE(rocker->knob()->isVisible() || rocker->base()->isVisible());
        rocker->removeFromParent();
    }

    // Stopped, the joystick no longer sees touches; started again, it does.
    rocker_->stopRocker();
    // Drops the deliveries recorded so far, so the loop below judges only the two touches sent
    // after the stop.
    engine::touchDispatcher().clearDeliveries();
    down({400, 300});
    up({400, 300});
    for (const engine::TouchDelivery& d : engine::touchDispatcher().deliveries())
        EXPECT_FALSE(d.node == rocker_ && d.targeted) << "stopped joystick got a touch";
    // (400, 300) lies outside the reserved zones, so a joystick that still listened would have
    // moved its centre there.
    EXPECT_EQ(rocker_->centerPoint, Point(110, 100));

    rocker_->startRocker(false);
    EXPECT_TRUE(shown());
    down({400, 300});
    EXPECT_EQ(rocker_->centerPoint, Point(400, 300));
    EXPECT_TRUE(rocker_->isActive);
}

// The corner cases pin the zones as rectangles with inclusive edges: x 580 to 800 and y 0 to 200
// for zone 1, for instance. Half a point outside, as at x = 579.5, the joystick moves to the
// finger again.
TEST_F(HRockerTest, ReservedZonesKeepTheJoystickWhereItIsEdgesIncluded) {
    struct Case {
        Point touch;
        bool moves;
    } cases[] = {
        {{700, 100}, false},    // zone 1, the skill buttons
        {{580, 0}, false},      // zone 1 lower-left corner
        {{800, 200}, false},    // zone 1 upper-right corner
        {{579.5f, 150}, true},  // just left of zone 1
        {{750, 200.5f}, true},  // just above zone 1, below zone 5
        {{320, 0}, false},      // zone 2 corners
        {{410, 80}, false},
        {{410.5f, 40}, true},
        {{365, 80.5f}, true},
        {{0, 290}, false},  // zone 3 corners
        {{100, 480}, false},
        {{100.5f, 400}, true},
        {{50, 289.5f}, true},
        {{0, 0}, false},  // zone 4 corners
        {{70, 70}, false},
        {{70.5f, 35}, true},
        {{35, 70.5f}, true},
        {{695, 260}, false},  // zone 5 corners
        {{800, 480}, false},
        {{694.5f, 300}, true},
        {{750, 259.5f}, true},
        {{400, 300}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.touch.x << "," << c.touch.y);
        EXPECT_EQ(HRocker::inReservedZone(c.touch), !c.moves);

        // Puts the joystick back to a known state for each case. The glide started by the previous
        // lift may still be running and would shift the knob, so it is cancelled before the
        // positions are set. With the knob at (110, 100) its box covers x 78 to 142 and y 68 to
        // 132, which none of the zone touches hit; one on that box would steer.
        rocker_->stoptouch();  // hidden, like after a release
        rocker_->knob()->stopAllActions();
        rocker_->base()->setPosition(110, 100);
        rocker_->knob()->setPosition(110, 100);
        rocker_->centerPoint = Point(110, 100);
        engine::touchDispatcher().clearDeliveries();
        down(c.touch);

        // Starts as false so that a touch which is not delivered at all fails the check just like
        // one that is delivered and refused.
        bool claimed = false;
        for (const engine::TouchDelivery& d : engine::touchDispatcher().deliveries())
            if (d.node == rocker_ && d.targeted && d.phase == engine::TouchPhase::Began) claimed = d.claimed;
        EXPECT_TRUE(claimed) << "the joystick claims every touch";

        const Point expected = c.moves ? c.touch : Point(110, 100);
        EXPECT_EQ(rocker_->centerPoint, expected);
        EXPECT_EQ(rocker_->base()->position(), expected);
        EXPECT_EQ(rocker_->knob()->position(), expected);
        // In a zone the joystick stays hidden as stoptouch() left it; elsewhere the touch itself
        // has to show it.
        EXPECT_EQ(shown(), c.moves);
        EXPECT_EQ(rocker_->isActive, c.moves);
        up(c.touch);
        EXPECT_FALSE(rocker_->isActive);
    }
}

TEST_F(HRockerTest, AZoneTouchOnTheHiddenKnobStillSteersFromWhereItWas) {
    // Leave the knob at (120, 300): its 64 x 64 box reaches into zone 3 (x <= 100, y >= 290).
    down({120, 300});
    up({120, 300});
    // Longer than the 0.08 s glide, so the knob is certain to be at rest before its box is
    // measured.
    runtime_.stepSeconds(0.2);
    ASSERT_TRUE(hidden());
    // The box is centred on the knob: 120 - 32 = 88 and 300 - 32 = 268. It spans x 88 to 152, so
    // the strip from 88 to 100 overlaps zone 3.
    EXPECT_EQ(rocker_->knob()->boundingBox(), engine::Rect(88, 268, 64, 64));

    down({95, 300});  // zone 3, on the hidden knob's box
    EXPECT_TRUE(rocker_->isActive);
    EXPECT_EQ(rocker_->centerPoint, Point(120, 300));
    EXPECT_TRUE(hidden()) << "a zone touch does not show the joystick";
    move({120, 380});
    // The angle is taken from the old centre (120, 300), straight up to (120, 380). Measured from
    // the touch at (95, 300) it would be about 1.27 instead of pi / 2.
    EXPECT_EQ(rocker_->getR(), kPi / 2);
    up({120, 380});

    down({60, 400});  // zone 3, off the knob
    EXPECT_FALSE(rocker_->isActive);
    move({200, 400});
    EXPECT_EQ(rocker_->getR(), kNone) << "moves of a touch that did not activate are ignored";
    up({200, 400});
}

TEST_F(HRockerTest, InsideTheDeadCircleTheKnobFollowsTheFingerWithoutADirection) {
    // All cases are moves within this one drag. The quiet ones come first, so they run while no
    // direction has been set yet.
    down({400, 300});
    struct Case {
        Point finger;
        bool steers;
    } cases[] = {
        {{410, 300}, false},
        {{400, 290}, false},
        {{400, 339.9f}, false},
        {{372, 272}, false},  // 39.6 away
        {{440, 300}, true},   // exactly radius - 40: a direction
        {{400, 260}, true},
        {{372, 271}, true},   // 40.3 away
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.finger.x << "," << c.finger.y);
        move(c.finger);
        if (!c.steers) {
            EXPECT_EQ(rocker_->getR(), 100.0f);
            EXPECT_EQ(rocker_->knob()->position(), c.finger);
        } else {
            EXPECT_NE(rocker_->getR(), 100.0f);
            // Once a direction is set the knob no longer follows the finger; it stays 40 from the
            // centre, however far out the finger is.
            EXPECT_NEAR(rocker_->knob()->position().distance(Point(400, 300)), 40.0f, 1e-3f);
        }
        EXPECT_EQ(rocker_->base()->position(), Point(400, 300)) << "the base stays where the finger went down";
    }
}

TEST_F(HRockerTest, DirectionsAndTheKnobPinnedOnTheDeadCircle) {
    const Point centre(400, 300);
    struct Case {
        const char* name;
        Point finger;
        float angle;
        bool exact;
    } cases[] = {
        {"right", {520, 300}, 0.0f, true},
        {"up", {400, 470}, kPi / 2, true},
        {"left", {300, 300}, kPi, true},
        {"down", {400, 150}, -kPi / 2, true},
        {"up-right", {450, 350}, kPi / 4, false},
        {"up-left", {350, 350}, 3 * kPi / 4, false},
        {"down-left", {350, 250}, -3 * kPi / 4, false},
        {"down-right", {450, 250}, -kPi / 4, false},
        {"far up, beyond the base", {400, 1000}, kPi / 2, true},
    };
    down(centre);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        move(c.finger);
        // On the axes the result is compared bit for bit with the float constant. On the diagonals
        // the last digits may differ, so those cases allow the few rounding steps of
        // EXPECT_FLOAT_EQ.
        if (c.exact)
            EXPECT_EQ(rocker_->getR(), c.angle);
        else
            EXPECT_FLOAT_EQ(rocker_->getR(), c.angle);
        const Point knob = rocker_->knob()->position();
        // The knob keeps the finger's angle but not its distance: a finger at (450, 350) is about
        // 70.7 away, and the knob lands near (428.3, 328.3).
        EXPECT_NEAR(knob.x, centre.x + 40 * std::cos(c.angle), 1e-3);
        EXPECT_NEAR(knob.y, centre.y + 40 * std::sin(c.angle), 1e-3);
    }
}

TEST_F(HRockerTest, AnglesAroundTheMoveSectorBoundariesComeOutAsTheFingerLies) {
    // The level splits at +-0.3925, +-1.1775, +-1.9635, +-2.7485 with strict comparisons; the
    // joystick must hand over the finger's angle faithfully on both sides of each.
    const Point centre(400, 240);
    down(centre);
    for (float boundary : {0.3925f, 1.1775f, 1.9635f, 2.7485f}) {
        for (float sign : {1.0f, -1.0f}) {
            // One finger just below each boundary, one on it and one just above. The tolerance of
            // 2e-5 is far smaller than the step of 0.01, so an angle that slipped to the other
            // side would fail.
            for (float offset : {-0.01f, 0.0f, 0.01f}) {
                const float a = sign * (boundary + offset);
                SCOPED_TRACE(testing::Message() << "angle " << a);
                // 60 from the centre is beyond the dead circle of 40, so each move sets a new
                // direction; at less than 40 the previous angle would stay unchecked.
                const Point finger(centre.x + 60 * std::cos(a), centre.y + 60 * std::sin(a));
                move(finger);
                EXPECT_NEAR(rocker_->getR(), a, 2e-5);
                // Uses the finger's already rounded coordinates for atan2, so this compares getRad
                // with the point it was really given rather than with the ideal angle.
                EXPECT_NEAR(HRocker::getRad(centre, finger), std::atan2(finger.y - centre.y, finger.x - centre.x), 2e-5);
            }
        }
    }
}

// Needs no fixture: getRad and getAnglePosition are called here without a joystick, a scene or a
// runtime.
TEST(HRockerGetRad, AnglesFromThePointOfView) {
    struct Case {
        Point from, to;
        float angle;
    } cases[] = {
        {{0, 0}, {5, 0}, 0.0f},
        {{0, 0}, {0, 5}, std::numbers::pi_v<float> / 2},
        {{0, 0}, {-5, 0}, std::numbers::pi_v<float>},  // straight left is +pi, never -pi
        {{0, 0}, {0, -5}, -std::numbers::pi_v<float> / 2},
        {{10, 10}, {13, 14}, 0.92729521f},   // 3-4-5
        {{10, 10}, {7, 6}, -2.21429744f},
        {{100, 100}, {100, 100.5f}, std::numbers::pi_v<float> / 2},
        {{3, 3}, {3, 3}, HRocker::kNoDirection},  // no angle to itself: no direction, no NaN
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.to.x - c.from.x << "," << c.to.y - c.from.y);
        EXPECT_FLOAT_EQ(HRocker::getRad(c.from, c.to), c.angle);
    }
    EXPECT_EQ(getAnglePosition(40, 0), Point(40, 0));
    // The float pi / 2 is not exact, so its cosine is tiny but not 0. A relative comparison with 0
    // would reject that, hence the absolute tolerance.
    EXPECT_NEAR(getAnglePosition(40, std::numbers::pi_v<float> / 2).x, 0.0f, 1e-5);
    EXPECT_FLOAT_EQ(getAnglePosition(40, std::numbers::pi_v<float> / 2).y, 40.0f);
}

TEST_F(HRockerTest, LiftingReturnsNoDirectionAtOnceAndGlidesTheKnobHome) {
    down({400, 300});
    move({400, 450});
    ASSERT_EQ(rocker_->getR(), kPi / 2);
    up({400, 450});
    EXPECT_EQ(rocker_->getR(), 100.0f);
    EXPECT_FALSE(rocker_->isActive);
    EXPECT_TRUE(hidden());
    // The frame stepped by up() has passed, but the glide lasts 0.08 s, so it is still the one
    // action running on the knob.
    EXPECT_EQ(rocker_->knob()->runningActionCount(), 1u);
    runtime_.stepSeconds(0.1);  // longer than the 0.08 s glide
    EXPECT_EQ(rocker_->knob()->position(), Point(400, 300));
    EXPECT_EQ(rocker_->knob()->runningActionCount(), 0u);

    // A new finger right after a release is not pulled back by the glide.
    down({500, 350});
    move({500, 450});
    up({500, 450});
    down({300, 150});
    runtime_.stepSeconds(0.1);
    // Had the earlier glide gone on, the knob would have been carried off towards (500, 350), the
    // centre of the drag that just ended.
    EXPECT_EQ(rocker_->knob()->position(), Point(300, 150));
}

TEST_F(HRockerTest, StoptouchHidesAndKeepsTheDirectionUntilTheNextSteeringTouch) {
    down({400, 300});
    move({300, 300});
    ASSERT_EQ(rocker_->getR(), kPi);

    rocker_->stoptouch();
    EXPECT_TRUE(hidden());
    EXPECT_FALSE(rocker_->isActive);
    // stoptouch() differs from lifting the finger here: the last direction stays readable, so a
    // caller that wants it cleared cannot rely on this call.
    EXPECT_EQ(rocker_->getR(), kPi);
    EXPECT_EQ(registrations(rocker_, true).size(), 1u) << "stays registered";

    move({400, 450});  // the same finger no longer steers
    EXPECT_EQ(rocker_->getR(), kPi);
    // The lift belongs to a touch that no longer steers, so it does not reset the direction
    // either. Only the lift of the next steering touch brings back 100.
    up({400, 450});
    EXPECT_EQ(rocker_->getR(), kPi);

    down({450, 250});
    EXPECT_TRUE(shown());
    move({450, 400});
    EXPECT_EQ(rocker_->getR(), kPi / 2);
    up({450, 400});
    EXPECT_EQ(rocker_->getR(), 100.0f);
}

TEST_F(HRockerTest, AHiddenKnobKeepsItsBoundingBox) {
    rocker_->stoptouch();
    ASSERT_FALSE(rocker_->knob()->isVisible());
    // 110 - 32 = 78 and 100 - 32 = 68 for the knob; the base gives 110 - 80 = 30 and 100 - 80 =
    // 20. The check for a touch on the hidden knob depends on this box staying valid.
    EXPECT_EQ(rocker_->knob()->boundingBox(), engine::Rect(78, 68, 64, 64));
    EXPECT_EQ(rocker_->base()->boundingBox(), engine::Rect(30, 20, 160, 160));
}

TEST_F(HRockerTest, LeavingTheSceneDropsTheRegistration) {
    // Holds a reference of the test's own, because removal drops the layer's; without it the
    // pointer could dangle in the checks below.
    rocker_->retain();
    rocker_->removeFromParent();
    EXPECT_TRUE(registrations(rocker_, true).empty());
    EXPECT_TRUE(registrations(rocker_, false).empty());
    rocker_->release();
}

TEST_F(HRockerTest, KeysGiveWhatTheEquivalentDragGives) {
    struct Case {
        int dx, dy;
        float low, high;  // the level's move sector the angle must fall strictly inside
    } cases[] = {
        {1, 0, -0.3925f, 0.3925f},   {1, 1, 0.3925f, 1.1775f},    {0, 1, 1.1775f, 1.9635f},
        {-1, 1, 1.9635f, 2.7485f},   {-1, 0, 2.7485f, 3.1416f},   {-1, -1, -2.7485f, -1.9635f},
        {0, -1, -1.9635f, -1.1775f}, {1, -1, -1.1775f, -0.3925f},
    };
    const Point centre(420, 260);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "keys " << c.dx << "," << c.dy);
        const Point rim(centre.x + c.dx * rocker_->radius, centre.y + c.dy * rocker_->radius);
        // The drag runs first because it also sets the centre. The keys do not move it, so both
        // ways of steering are measured from (420, 260).
        down(centre);
        move(rim);
        const float dragged = rocker_->getR();
        const Point draggedKnob = rocker_->knob()->position();
        up(rim);
        // Lets the glide from the lift finish; otherwise it could still be moving the knob while
        // the keys place it.
        runtime_.stepSeconds(0.1);

        rocker_->setKeyDirection(c.dx, c.dy);
        EXPECT_TRUE(rocker_->isKeySteering());
        EXPECT_EQ(rocker_->getR(), dragged);
        EXPECT_EQ(rocker_->getR(), HRocker::getRad(centre, rim));
        EXPECT_EQ(rocker_->knob()->position(), draggedKnob);
        EXPECT_TRUE(shown());
        EXPECT_GT(rocker_->getR(), c.low);
        EXPECT_LT(rocker_->getR(), c.high);
        // Repeating the same step must change nothing, neither the angle nor the state.
        rocker_->setKeyDirection(c.dx, c.dy);  // held: the same again
        EXPECT_EQ(rocker_->getR(), dragged);

        // (0, 0) stands for released keys. It acts like a lifted finger: no direction, hidden at
        // once, and the knob glides back to the centre.
        rocker_->setKeyDirection(0, 0);
        EXPECT_EQ(rocker_->getR(), 100.0f);
        EXPECT_FALSE(rocker_->isKeySteering());
        EXPECT_TRUE(hidden());
        runtime_.stepSeconds(0.1);
        EXPECT_EQ(rocker_->knob()->position(), centre);
    }
}

TEST_F(HRockerTest, KeysLeaveFingersAloneAndRespectStopAndBadInput) {
    // Releasing keys that never steered does not end a finger's drag.
    down({400, 300});
    move({400, 200});
    rocker_->setKeyDirection(0, 0);
    EXPECT_EQ(rocker_->getR(), -kPi / 2);
    EXPECT_TRUE(shown());
    up({400, 200});

    // Out-of-range steps are clamped, with a log line.
    engine::clearCapturedLog();
    rocker_->setKeyDirection(5, -3);
    EXPECT_TRUE(engine::logContains("HRocker: key direction (5, -3) taken as (1, -1)"));
    EXPECT_FLOAT_EQ(rocker_->getR(), -kPi / 4);
    rocker_->setKeyDirection(0, 0);

    // A stopped joystick ignores key presses, but a release still clears what keys set.
    rocker_->setKeyDirection(-1, 0);
    rocker_->stopRocker();
    rocker_->setKeyDirection(0, 1);
    // The press of "up" is ignored, so the left direction set before the stop is still there. pi /
    // 2 would mean that the stopped joystick had listened.
    EXPECT_EQ(rocker_->getR(), kPi);
    rocker_->setKeyDirection(0, 0);
    EXPECT_EQ(rocker_->getR(), 100.0f);
    rocker_->setKeyDirection(0, 1);
    EXPECT_EQ(rocker_->getR(), 100.0f);
    EXPECT_TRUE(hidden());

    // stoptouch keeps a held key's direction like a finger's; the key release clears it.
    rocker_->startRocker(false);
    rocker_->setKeyDirection(1, 0);
    rocker_->stoptouch();
    // 0 is a real direction, straight right, and not a cleared value; the cleared one is the 100
    // checked after the release.
    EXPECT_EQ(rocker_->getR(), 0.0f);
    rocker_->setKeyDirection(0, 0);
    EXPECT_EQ(rocker_->getR(), 100.0f);
}

TEST_F(HRockerTest, AMissingBasePictureIsLoggedAndNeverGivesNaN) {
    engine::clearCapturedLog();
    HRocker* broken = HRocker::createHRocker("rocker.png", "no_such_base.png", Point(400, 300));
    ASSERT_NE(broken, nullptr);
    EXPECT_TRUE(engine::logContains("HRocker: base \"no_such_base.png\""));
    host_->addChild(broken, 50);
    // Stops the joystick from SetUp() so that only the one without a base picture answers the
    // touches.
    rocker_->stopRocker();
    broken->startRocker(false);
    down({400, 300});
    EXPECT_EQ(broken->getR(), 100.0f);
    // A finger exactly on the centre has no angle to it. The result has to be 100 and not NaN,
    // which would fail any equality check.
    move({400, 300});
    EXPECT_EQ(broken->getR(), 100.0f);
    move({500, 300});
    EXPECT_EQ(broken->getR(), 0.0f);
    up({500, 300});
}

}  // namespace

namespace {

// The host's steering keys reach a started joystick within one frame, exactly as setKeyDirection.
TEST_F(HRockerTest, HeldSteeringKeysSteerAStartedJoystick) {
    // The keys are set by a free function and not on the test's runtime, so the test puts them
    // back to none before it ends.
    engine::setSteeringKeys(engine::SteeringKeys{1, 1});
    runtime_.stepFrame();
    const float steered = rocker_->getR();
    engine::setSteeringKeys(engine::SteeringKeys{});
    runtime_.stepFrame();
    EXPECT_EQ(rocker_->getR(), HRocker::kNoDirection);

    rocker_->setKeyDirection(1, 1);
    // The steered value was saved while the host's keys were held, so both paths are compared for
    // the same step (1, 1) on the same joystick.
    EXPECT_EQ(steered, rocker_->getR());
    rocker_->setKeyDirection(0, 0);

    rocker_->stopRocker();
    engine::setSteeringKeys(engine::SteeringKeys{-1, 0});
    runtime_.stepFrame();
    EXPECT_EQ(rocker_->getR(), HRocker::kNoDirection) << "a stopped joystick ignores the keys";
    engine::setSteeringKeys(engine::SteeringKeys{});
}

// A finger that lands on the knob while keys steer takes over; when it lifts, the keys still
// held steer again (they are not pressed anew, so nothing else would bring them back).
TEST_F(HRockerTest, HeldKeysSteerAgainWhenATapOnTheKnobEnds) {
    engine::setSteeringKeys(engine::SteeringKeys{1, 0});
    runtime_.stepFrame();
    ASSERT_EQ(rocker_->getR(), 0.0f);
    // Read from the knob rather than written as a number, because the keys have already pulled it
    // 40 to the right of the centre.
    const Point knob = rocker_->knob()->position();
    down(knob);
    up(knob);
    // The lift alone would leave 100. Getting 0 again without a new key press shows that the held
    // key was taken up once more.
    EXPECT_EQ(rocker_->getR(), 0.0f) << "the held key lost its steering";
    EXPECT_TRUE(shown());
    engine::setSteeringKeys(engine::SteeringKeys{});
    runtime_.stepFrame();
    EXPECT_EQ(rocker_->getR(), HRocker::kNoDirection);
}

}  // namespace
