// The host's command line: the window by default, and the QA options (README, "Running and QA
// options"). Parsing only checks and stores; nothing runs here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/random.h"

namespace host {

struct Options {
    bool headless = false;
    std::optional<int> frames;            // stop after this many frames
    std::string scriptPath;
    std::string screenshotPath;           // after the last frame
    std::string dumpPath;                 // after the last frame
    std::optional<std::string> saveDir;
    std::vector<std::pair<std::string, std::string>> sets;  // --set KEY=VALUE, in order
    std::optional<std::uint32_t> seed;
    std::optional<engine::Date> date;
    int level = 0;                        // 1..30, 0 = none
    int tutorialStage = 0;                // 1..3, 0 = none
    std::string resourcesDir;
    std::string recordPath;               // --record: the run's input in the script format
    bool verbose = false;                 // --verbose: every log line on standard error
    bool memoryStore = false;             // a replayed recording's "store memory": never open a folder
};

struct ParseResult {
    Options options;
    bool help = false;
    bool version = false;  // --version: print versionText() and stop
    std::string error;  // empty when the command line is good
};

ParseResult parseOptions(int argc, const char* const* argv);

// "silentpetal VERSION\n", the project's version.
std::string versionText();

// The --help text (also printed, after the error, for a bad command line).
std::string usageText(const char* program);

// Exit status of a bad command line or script.
inline constexpr int kUsageExit = 2;

}  // namespace host
