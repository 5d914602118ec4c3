// The two ways to run the game: in a window, or headless on virtual time.
#pragma once

#include "options.h"
#include "script.h"

namespace host {

class Recorder;

// Design frame of a headless run and the window's first size.
inline constexpr int kFrameWidth = 800;
inline constexpr int kFrameHeight = 480;
// Frames of a headless run without --frames and without a script.
inline constexpr int kDefaultHeadlessFrames = 600;

// Both return the process exit status. RECORDER (may be null) gets the run's setup and input.
int runHeadless(const Options& options, const Script& script, Recorder* recorder);
int runWindow(const Options& options, const Script& script, Recorder* recorder);

}  // namespace host
