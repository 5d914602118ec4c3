// A gamepad (SDL's game controller layout) as the game's input: the left stick and the d-pad
// steer exactly as the arrow keys do, X, Y, LB, RB and the right trigger are the skill keys 1 to 5
// (afterimage, stealth, shield, dart, thunder strike), A is the confirm key, B the back key and
// Start the pause key. The window feeds real pads into it; the script's "pad" lines feed the same
// mapping, so tests drive it headless.
#pragma once

#include <string_view>

#include "engine/steering.h"
#include "pad_button.h"

namespace host {

class Session;

class Gamepad {
public:
    // A stick axis beyond this share of its travel counts as a held direction (the same for the
    // right trigger as a press).
    static constexpr float kDeadZone = 0.5f;

    explicit Gamepad(Session& session) : session_(session) {}

    // A button going down or up (presses act when the button goes down).
    void button(PadButton button, bool down, const char* source);
    // The left stick, each axis -1..1, +x right, +y up.
    void stick(float x, float y, const char* source);
    // The direction the pad holds (d-pad first, else the stick); the host merges it with the keys.
    engine::SteeringKeys direction() const;
    // A pad went away: nothing it held stays held.
    void release(const char* source);

    // Called with the pad's new direction whenever it changes (the host then steers).
    void setOnDirection(void (*callback)(void*, const engine::SteeringKeys&), void* context) {
        onDirection_ = callback;
        context_ = context;
    }

private:
    void directionChanged(const char* source);

    Session& session_;
    int dpadX_ = 0, dpadY_ = 0;
    int stickX_ = 0, stickY_ = 0;
    bool up_ = false, down_ = false, left_ = false, right_ = false;
    engine::SteeringKeys last_;
    void (*onDirection_)(void*, const engine::SteeringKeys&) = nullptr;
    void* context_ = nullptr;
};

}  // namespace host
