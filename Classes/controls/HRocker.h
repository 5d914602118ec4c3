// The floating on-screen joystick of the joystick control mode.
//
// A base and a knob appear wherever a finger goes down, except in five zones kept for the control
// layer's buttons and the HUD. Once the finger is at least `radius` - 40 points from the centre the
// joystick reports the finger's direction in radians (0 right, pi/2 up, -pi/2 down, pi left);
// otherwise it reports exactly 100.0, the only "no direction" value. The level's 0.02 s tick reads
// it through getR() and turns it into one of eight moves.
//
// Touches: a targeted receiver at priority 126 that never swallows (as the level starts it), so a
// touch on a button also reaches the joystick, which ignores it through the zones. It claims every
// touch it is offered, so it gets that touch's moves and end.
//
// Keyboard (desktop): setKeyDirection(dx, dy) steers as a drag to the rim would, see below.
#pragma once

#include <string>

#include "engine/geometry.h"
#include "engine/layer.h"
#include "engine/steering.h"
#include "engine/sprite.h"
#include "engine/touch.h"

class HRocker : public engine::Layer {
public:
    static constexpr int kTagKnob = 0;
    static constexpr int kTagBase = 1;
    static constexpr int kZKnob = 1;
    static constexpr int kZBase = 0;
    static constexpr int kTouchPriority = 126;
    // getR() when the joystick points nowhere; outside [-pi, pi] on purpose.
    static constexpr float kNoDirection = 100.0f;
    // The dead circle is `radius` - kDeadMargin; the knob is pinned on it while steering.
    static constexpr float kDeadMargin = 40.0f;
    // The knob's glide back to the base when the finger lifts.
    static constexpr float kReturnTime = 0.08f;

    // The layer with a hidden base (baseImage, z 0, tag 1) and knob (knobImage, z 1, tag 0) at
    // `point`. A missing picture gives an empty sprite and a log line, never a null joystick.
    static HRocker* createHRocker(const std::string& knobImage, const std::string& baseImage,
                                  const engine::Point& point);
    bool rockerInit(const std::string& knobImage, const std::string& baseImage, const engine::Point& point);
    std::string className() const override { return "HRocker"; }

    // Shows knob and base and registers the single-touch receiver (priority 126).
    void startRocker(bool swallowTouches);
    // Hides knob and base and unregisters.
    void stopRocker();
    // Hides knob and base and ends the steering; stays registered and keeps the direction value
    // (it changes with the next steering touch's move or end).
    void stoptouch();

    // The direction value: radians in [-pi, pi], or exactly kNoDirection.
    float getR() const { return direction_; }
    // Angle of `to` as seen from `from`, in [-pi, pi]; straight left gives +pi. The same point
    // twice has no angle and gives kNoDirection.
    static float getRad(const engine::Point& from, const engine::Point& to);

    // Desktop keys. dx, dy in {-1, 0, 1} (right/left, up/down; anything else is clamped with a log
    // line). A non-zero pair sets exactly what a steering drag from `centerPoint` to
    // centerPoint + (dx * radius, dy * radius) sets: the direction value comes from getRad() of
    // that point, the knob sits on the dead circle in that direction, and knob and base show.
    // So the arrows give 0, pi/2, pi, -pi/2 and the diagonals about +-pi/4 and +-3pi/4, the middles
    // of the eight move sectors. (0, 0) after keys steered: the direction value becomes 100.0 and
    // the knob glides back and hides, as when a finger lifts; (0, 0) otherwise does nothing, so a
    // key release never ends a finger's drag. Ignored while stopped (stopRocker), as touches are.
    // Repeating the same pair (e.g. every frame) is harmless.
    void setKeyDirection(int dx, int dy);
    bool isKeySteering() const { return keySteering_; }
    // Once per frame while started: applies the host's steering keys (engine/steering.h).
    void followSteeringKeys(float dt);

    bool onTouchBegan(engine::Touch& touch) override;
    void onTouchMoved(engine::Touch& touch) override;
    void onTouchEnded(engine::Touch& touch) override;

    engine::Sprite* knob() const { return knob_; }
    engine::Sprite* base() const { return base_; }
    bool isStarted() const { return started_; }
    // True when a touch beginning at `location` (window coordinates) may not move the joystick.
    static bool inReservedZone(const engine::Point& location);

    bool isActive = false;       // a touch is steering the knob
    engine::Point centerPoint;   // centre of the base, layer coordinates
    float radius = 0;            // half the base picture's width

private:
    // Puts the knob on the dead circle in the direction of `location` (or under it inside the
    // circle) and sets the direction value: the one path for finger moves and keys.
    void steerTowards(const engine::Point& location);
    void releaseKnob();
    void setShown(bool shown);

    engine::Sprite* knob_ = nullptr;  // child, tag 0
    engine::Sprite* base_ = nullptr;  // child, tag 1
    float direction_ = kNoDirection;
    bool started_ = false;
    bool keySteering_ = false;
    engine::SteeringKeys lastKeys_;
};

// The point (length * cos angle, length * sin angle).
engine::Point getAnglePosition(float length, float angle);
