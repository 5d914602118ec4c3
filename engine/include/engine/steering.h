// Steering keys: the desktop host's arrow keys and WASD as a held direction.
//
// The host writes the direction whenever the held keys change; the game reads it once per frame
// (the joystick turns it into the same drag a finger would make). dx and dy are -1, 0 or 1, with
// +x right and +y up; opposite keys held together cancel out.
#pragma once

namespace engine {

struct SteeringKeys {
    int dx = 0;
    int dy = 0;
    bool operator==(const SteeringKeys&) const = default;
};

void setSteeringKeys(const SteeringKeys& keys);
SteeringKeys steeringKeys();

// The platform has a keyboard (the desktop host): the game shows which key does what (badges on
// the skill buttons, the key list in the help). Off by default, as on a phone.
void setKeyboardPresent(bool present);
bool keyboardPresent();

}  // namespace engine
