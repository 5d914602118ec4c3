// The terminal a player sees: a level played in the window prints nothing on standard error but,
// on a machine without sound, the one line that says so; --verbose and SILENTPETAL_LOG bring the
// game's own lines back; the window's log file keeps every line for the last few sessions.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "host_runner.h"

namespace e2e {
namespace {

const std::string kHost = SP_HOST_BINARY;
constexpr const char* kNoSoundLine = "audio: no audio device";
constexpr const char* kGameLine = "当前第1关";  // the game's own progress line when level 1 starts

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class QuietTerminalTest : public ::testing::Test {
protected:
    // Level 1 in the window on SDL's dummy video driver, with the machine's own audio.
    RunResult windowLevel(std::vector<std::string> extra = {}, std::vector<std::string> env = {}) {
        std::vector<std::string> args{"--resources", SP_RESOURCE_ROOT, "--save-dir", dir / "save", "--level", "1",
                                      "--frames",    "300"};
        args.insert(args.end(), extra.begin(), extra.end());
        env.push_back("SDL_VIDEODRIVER=dummy");
        return runProgram(kHost, args, dir.path(), env);
    }
    TempDir dir;
};

TEST_F(QuietTerminalTest, ALevelInTheWindowPrintsAtMostTheNoSoundLine) {
    const RunResult run = windowLevel();
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> lines = linesOf(run.err);
    EXPECT_LE(lines.size(), 1u) << run.err;
    for (const std::string& line : lines) EXPECT_EQ(line.rfind(kNoSoundLine, 0), 0u) << line;

    const RunResult headless = runProgram(
        kHost, {"--headless", "--resources", SP_RESOURCE_ROOT, "--level", "1", "--frames", "300"}, dir.path());
    ASSERT_EQ(headless.status, 0);
    EXPECT_EQ(headless.err, "");
}

TEST_F(QuietTerminalTest, VerboseAndTheLogVariableShowTheGamesLines) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::vector<std::string> env;
        bool gameLines;
    };
    const Case cases[] = {
        {"--verbose", {"--verbose"}, {}, true},
        {"SILENTPETAL_LOG=debug", {}, {"SILENTPETAL_LOG=debug"}, true},
        {"SILENTPETAL_LOG=info", {}, {"SILENTPETAL_LOG=info"}, true},
        {"SILENTPETAL_LOG=error", {}, {"SILENTPETAL_LOG=error", "SDL_AUDIODRIVER=dummy"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RunResult run = windowLevel(c.args, c.env);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err.find(kGameLine) != std::string::npos, c.gameLines) << run.err;
    }
    const RunResult bad = windowLevel({}, {"SILENTPETAL_LOG=loud", "SDL_AUDIODRIVER=dummy"});
    ASSERT_EQ(bad.status, 0);
    EXPECT_NE(bad.err.find("SILENTPETAL_LOG=\"loud\""), std::string::npos) << bad.err;
    EXPECT_EQ(bad.err.find(kGameLine), std::string::npos) << bad.err;
}

TEST_F(QuietTerminalTest, TheLogFileKeepsEveryLineOfTheLastFiveSessions) {
    const fs::path logs = fs::path(dir / "save") / "logs";
    for (int session = 1; session <= 7; ++session) {
        SCOPED_TRACE(session);
        ASSERT_EQ(windowLevel({"--set", "SESSION" + std::to_string(session) + "=1"}).status, 0);
        const std::string newest = readFile(logs / "silentpetal.log");
        EXPECT_NE(newest.find(kGameLine), std::string::npos);
    }
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(logs)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"silentpetal.1.log", "silentpetal.2.log", "silentpetal.3.log",
                                               "silentpetal.4.log", "silentpetal.log"}));
    // A headless run leaves the player's log files alone.
    ASSERT_EQ(runProgram(kHost, {"--headless", "--resources", SP_RESOURCE_ROOT, "--save-dir", dir / "save",
                                 "--frames", "10"}, dir.path()).status, 0);
    EXPECT_FALSE(fs::exists(logs / "silentpetal.5.log"));
}

}  // namespace
}  // namespace e2e
