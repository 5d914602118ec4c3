// The desktop's pause, confirm and start keys act as the tap a player would make: on a button, on
// the ninja, or where a dialogue asks for one. The tap goes through the touch dispatcher like any
// other (in the next frame), so priorities and swallowing decide exactly as for a finger.
#pragma once

#include "engine/geometry.h"

namespace engine {
class Node;
}

namespace KeyTaps {

// The touch id of key taps: clear of the mouse (0), the fingers (1, 2, ...) and the skill keys (91-95).
inline constexpr int kTouchId = 96;

// A tap (down and up) at a design point.
void tapAt(const engine::Point& location);
// A tap on the middle of NODE as it shows on screen; false (no tap) when it is missing or hidden.
bool tapOn(const engine::Node* node);

}  // namespace KeyTaps
