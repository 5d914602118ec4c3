/*
 * Turns pad events into session calls. Action buttons go straight to the session as a key or a
 * skill, while the d-pad and the stick update held state that direction() reduces to one steering
 * value. A change of that state ends in directionChanged(), which hands on only a value that
 * differs from the last one, to the callback if one is set, else to the session.
 */
#include "gamepad.h"

#include <utility>

#include "session.h"

namespace host {
namespace {

// The comparison is strict, so exactly 0.5 or -0.5 still counts as 0.
int axisDirection(float value) { return value > Gamepad::kDeadZone ? 1 : (value < -Gamepad::kDeadZone ? -1 : 0); }

}  // namespace

void Gamepad::button(PadButton button, bool down, const char* source) {
    switch (button) {
        case PadButton::Up: up_ = down; break;
        case PadButton::Down: down_ = down; break;
        case PadButton::Left: left_ = down; break;
        case PadButton::Right: right_ = down; break;
        default:
            // Letting go of an action button does nothing; only the four directions need their
            // release.
            if (!down) return;
            break;
    }
    switch (button) {
        case PadButton::A: session_.key(engine::Key::Confirm, source); return;
        case PadButton::B: session_.key(engine::Key::Back, source); return;
        case PadButton::Start: session_.key(engine::Key::Pause, source); return;
        case PadButton::X: session_.skillKey(1, source); return;
        case PadButton::Y: session_.skillKey(2, source); return;
        case PadButton::LeftShoulder: session_.skillKey(3, source); return;
        case PadButton::RightShoulder: session_.skillKey(4, source); return;
        case PadButton::RightTrigger: session_.skillKey(5, source); return;
        default: break;
    }
    // Opposite directions cancel: left and right together give 0, and with both axes at 0 the
    // stick steers.
    dpadX_ = (right_ ? 1 : 0) - (left_ ? 1 : 0);
    dpadY_ = (up_ ? 1 : 0) - (down_ ? 1 : 0);
    directionChanged(source);
}

void Gamepad::stick(float x, float y, const char* source) {
    stickX_ = axisDirection(x);
    stickY_ = axisDirection(y);
    directionChanged(source);
}

engine::SteeringKeys Gamepad::direction() const {
    if (dpadX_ != 0 || dpadY_ != 0) return engine::SteeringKeys{dpadX_, dpadY_};
    return engine::SteeringKeys{stickX_, stickY_};
}

void Gamepad::release(const char* source) {
    up_ = down_ = left_ = right_ = false;
    dpadX_ = dpadY_ = stickX_ = stickY_ = 0;
    directionChanged(source);
}

void Gamepad::directionChanged(const char* source) {
    const engine::SteeringKeys now = direction();
    if (now == last_) return;
    last_ = now;
    if (onDirection_)
        onDirection_(context_, now);
    else
        session_.steer(now, source);
}

}  // namespace host
