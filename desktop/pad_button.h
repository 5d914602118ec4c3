// The gamepad's buttons by name, as the script's "pad" lines give them; a header of its own so that
// the script reader needs nothing of the gamepad's behaviour.
#pragma once

#include <string_view>

namespace host {

enum class PadButton { A, B, X, Y, LeftShoulder, RightShoulder, RightTrigger, Start, Up, Down, Left, Right };

// "a", "b", "x", "y", "lb", "rb", "rt", "start", "up", "down", "left", "right"; false otherwise.
bool parsePadButton(std::string_view word, PadButton& button);

}  // namespace host
