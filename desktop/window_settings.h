// The window's size and fullscreen state, remembered between play sessions in a small text file:
// $XDG_CONFIG_HOME/silentpetal/window.conf (else ~/.config/silentpetal/window.conf), lines
// "width=W", "height=H", "fullscreen=0|1". Only plain play sessions read and write it: a run with
// --script, --frames, --screenshot or --dump (tests, QA, replays) always opens 800 x 480.
#pragma once

#include <string>

#include "options.h"

namespace host {

struct WindowSettings {
    int width = 800;
    int height = 480;
    bool fullscreen = false;
};

// Whether this run remembers the window (see above).
bool remembersWindow(const Options& options);

// The settings file's path; empty when neither XDG_CONFIG_HOME nor HOME is known.
std::string windowSettingsPath();

// Reads PATH; a missing file gives the defaults, a bad line is skipped (logged), sizes are
// clamped to 320 x 192 .. 16384 x 16384.
WindowSettings loadWindowSettings(const std::string& path);
// Writes PATH (creating its folder) through a temporary file and a rename; false when it fails.
bool saveWindowSettings(const std::string& path, const WindowSettings& settings);

}  // namespace host
