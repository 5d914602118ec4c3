// One level played headless from launch to outcome by the autoplayer: a fixed player profile
// (tutorial done, every level open, the stock a new player leaves the tutorial with), a fixed
// seed and date, the level (or tutorial stage) started through the loading scene as the host's
// --level does, and the stars read back from the save once the success screen has rated the run.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "state/ControlMode.h"
#include "autoplayer.h"

namespace autoplay {

struct LevelRunSetup {
    int level = 0;          // 1..30, or 0 with a tutorial stage
    int tutorialStage = 0;  // 1..3
    int controlMode = kJoystickMode;
    std::uint32_t seed = 1;
    double maxSeconds = 150;  // simulated, from the launch
    AutoplayOptions options;  // its control mode is taken from controlMode
    std::string language = "zh";  // the player's choice in the store ("zh" or "en")
    // Called with the fresh runtime before the launch (a caller that wants pictures sets the
    // offscreen renderer here).
    std::function<void(engine::Runtime&)> prepare;
    // Called after every frame (the benchmark times the phases of the run with it).
    std::function<void(const Autoplayer&)> afterFrame;
};

enum class Outcome { Won, Lost, TimedOut };

struct LevelRunResult {
    Outcome outcome = Outcome::TimedOut;
    int stars = 0;               // as saved under "GUAN<n>" (tutorial: counted from the screen)
    double playSeconds = 0;      // from the tap that started play to the exit door
    double simulatedSeconds = 0; // the whole run, launch to the rated success screen
    AutoplayStats stats;
};

const char* outcomeName(Outcome outcome);

// Plays one level; the resource root must be set. The store runs in memory for the run.
LevelRunResult runLevel(const LevelRunSetup& setup);

}  // namespace autoplay
