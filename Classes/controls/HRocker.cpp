#include "controls/HRocker.h"

#include <algorithm>
#include <cmath>

#include "engine/actions.h"
#include "engine/director.h"
#include "engine/log.h"

using engine::Point;
using engine::Rect;

namespace {

// The five places where a touch may not move the joystick (lower-left origins, edges included):
// the skill buttons, the thunder button, the HUD top left, the revive corner and the shop/pause
// column top right.
bool inZones(const Point& p, float w, float h) {
    const Rect zones[] = {
        Rect(w - 220, 0, 220, 200),
        Rect(w * 0.4f, 0, 90, 80),
        Rect(0, h - 190, 100, 190),
        Rect(0, 0, 70, 70),
        Rect(695, h - 220, 105, 220),
    };
    return std::any_of(std::begin(zones), std::end(zones), [&](const Rect& r) { return r.containsPoint(p); });
}

}  // namespace

engine::Point getAnglePosition(float length, float angle) {
    return Point(static_cast<float>(length * std::cos(static_cast<double>(angle))),
                 static_cast<float>(length * std::sin(static_cast<double>(angle))));
}

HRocker* HRocker::createHRocker(const std::string& knobImage, const std::string& baseImage,
                                const engine::Point& point) {
    return engine::createNodeWith<HRocker>(
        [&](HRocker& rocker) { return rocker.init() && rocker.rockerInit(knobImage, baseImage, point); });
}

bool HRocker::rockerInit(const std::string& knobImage, const std::string& baseImage, const engine::Point& point) {
    if (knob_ || base_) {
        engine::log("HRocker: rockerInit called twice; keeping the first knob and base");
        return false;
    }
    base_ = engine::Sprite::createWithFile(baseImage);
    base_->setPosition(point);
    base_->setVisible(false);
    addChild(base_, kZBase, kTagBase);

    knob_ = engine::Sprite::createWithFile(knobImage);
    knob_->setPosition(point);
    knob_->setVisible(false);
    addChild(knob_, kZKnob, kTagKnob);

    centerPoint = point;
    radius = base_->contentSize().width * 0.5f;
    if (radius <= kDeadMargin) {
        // The dead circle would vanish and every touch would steer.
        engine::log("HRocker: base \"%s\" is %g points wide, needs more than %g", baseImage.c_str(),
                    static_cast<double>(base_->contentSize().width), static_cast<double>(2 * kDeadMargin));
    }
    direction_ = kNoDirection;
    setTouchEnabled(true);
    return true;
}

void HRocker::setShown(bool shown) {
    knob_->setVisible(shown);
    base_->setVisible(shown);
}

void HRocker::startRocker(bool swallowTouches) {
    setShown(true);
    engine::touchDispatcher().addTargeted(this, kTouchPriority, swallowTouches);
    started_ = true;
    schedule(ENGINE_METHOD(HRocker, followSteeringKeys), 0);
}

void HRocker::followSteeringKeys(float) {
    const engine::SteeringKeys keys = engine::steeringKeys();
    if (keys == lastKeys_) return;
    lastKeys_ = keys;
    setKeyDirection(keys.dx, keys.dy);
}

void HRocker::stopRocker() {
    setShown(false);
    engine::touchDispatcher().remove(this);
    started_ = false;
    unschedule("HRocker::followSteeringKeys");
}

void HRocker::stoptouch() {
    setShown(false);
    isActive = false;
}

float HRocker::getRad(const engine::Point& from, const engine::Point& to) {
    const float dx = to.x - from.x;
    const float dy = from.y - to.y;
    const float dist = static_cast<float>(std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy));
    if (!(dist > 0)) return kNoDirection;  // no angle between a point and itself
    const float cosine = dx / dist;
    float angle = static_cast<float>(std::acos(static_cast<double>(cosine)));
    if (to.y < from.y) angle = -angle;
    return angle;
}

bool HRocker::inReservedZone(const engine::Point& location) {
    const engine::Size win = engine::Director::instance().winSize();
    return inZones(location, win.width, win.height);
}

bool HRocker::onTouchBegan(engine::Touch& touch) {
    const Point location = touch.location;
    if (!inReservedZone(location)) {
        base_->setPosition(location);
        base_->setVisible(true);
        knob_->setPosition(location);
        centerPoint = location;
        knob_->setVisible(true);
    }
    if (knob_->boundingBox().containsPoint(location)) {
        isActive = true;
        // A glide back from the last release would drag the knob away from the new finger.
        knob_->stopAllActions();
    }
    return true;  // claimed always, so the moves and the end come here
}

void HRocker::steerTowards(const engine::Point& location) {
    const double ddx = static_cast<double>(location.x) - centerPoint.x;
    const double ddy = static_cast<double>(location.y) - centerPoint.y;
    const double d = std::sqrt(ddx * ddx + ddy * ddy);
    if (d < static_cast<double>(radius - kDeadMargin)) {
        knob_->setPosition(location);
        direction_ = kNoDirection;
        return;
    }
    direction_ = getRad(centerPoint, location);
    if (direction_ == kNoDirection) {  // only with a degenerate base: finger on the centre
        knob_->setPosition(centerPoint);
        return;
    }
    knob_->setPosition(centerPoint + getAnglePosition(radius - kDeadMargin, direction_));
}

void HRocker::onTouchMoved(engine::Touch& touch) {
    if (!isActive) return;
    steerTowards(touch.location);
}

void HRocker::releaseKnob() {
    knob_->stopAllActions();
    knob_->runAction(engine::MoveTo::create(kReturnTime, base_->position()));
    setShown(false);
    direction_ = kNoDirection;
}

void HRocker::onTouchEnded(engine::Touch& touch) {
    (void)touch;
    if (!isActive) return;
    releaseKnob();
    isActive = false;
    // Keys still held steer again once the finger is off (a tap on a skill button near the knob
    // would otherwise end the keys' steering while they stay down).
    if (keySteering_) {
        keySteering_ = false;
        setKeyDirection(lastKeys_.dx, lastKeys_.dy);
    }
}

void HRocker::setKeyDirection(int dx, int dy) {
    const int cx = std::clamp(dx, -1, 1);
    const int cy = std::clamp(dy, -1, 1);
    if (cx != dx || cy != dy) engine::log("HRocker: key direction (%d, %d) taken as (%d, %d)", dx, dy, cx, cy);

    if (cx == 0 && cy == 0) {
        if (!keySteering_) return;
        keySteering_ = false;
        if (!isActive) releaseKnob();  // a finger still steering keeps its drag
        return;
    }
    if (!started_) return;
    keySteering_ = true;
    setShown(true);
    knob_->stopAllActions();
    steerTowards(Point(centerPoint.x + static_cast<float>(cx) * radius, centerPoint.y + static_cast<float>(cy) * radius));
}
