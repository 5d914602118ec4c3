// Skill keys 1-5 (the desktop's number keys, a gamepad's skill buttons, the autoplayer): the host
// queues each press; the control layer takes them one at a time and taps the matching button.
// Beside AppDelegate's launch request, this is the other way a host hands the game an input of
// its own.
#pragma once

namespace SkillKeys {

// Queues a press of key NUMBER (1..5; anything else is ignored, and so is a press beyond the
// sixteenth waiting one).
void press(int number);

// The oldest waiting press, 0 when none.
int take();

// Drops every waiting press (a new launch starts with none).
void clear();

}  // namespace SkillKeys
