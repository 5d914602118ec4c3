// Every level can be won with three stars: the autoplayer plays levels 1 to 30 headless from
// the launch (shop, intro, play, exit door) with fixed seeds, in the joystick mode and on a share
// of the levels in the tap-to-move mode as well, and each run must end on the success screen with
// the level rated three stars (done, never spotted, in time) in the save. The three tutorial
// stages must be won too, in both modes, following their dialogues, pointer hand and lit buttons.
// The table of runs is printed: level, mode, outcome, stars, seconds of play, seed, the skills
// the player used.
//
// SP_PROOF_LEVELS=3,7,12 limits a run to some levels while working on them; SP_PROOF_LANG=en plays
// them in English.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/files.h"
#include "engine/log.h"
#include "level_run.h"

namespace {

struct ProofRun {
    int level;
    int controlMode;
    std::uint32_t seed;
};

// Joystick on every level; tap-to-move on every third level and on the two-boss levels.
std::vector<ProofRun> proofRuns() {
    std::vector<ProofRun> runs;
    for (int level = 1; level <= 30; ++level) runs.push_back({level, 1, static_cast<std::uint32_t>(1000 + level)});
    for (int level : {1, 4, 6, 7, 10, 13, 16, 18, 19, 22, 24, 25, 28, 30})
        runs.push_back({level, 2, static_cast<std::uint32_t>(2000 + level)});
    return runs;
}

std::set<int> onlyLevels() {
    std::set<int> only;
    if (const char* env = std::getenv("SP_PROOF_LEVELS")) {
        std::stringstream in(env);
        for (std::string item; std::getline(in, item, ',');)
            if (!item.empty()) only.insert(std::atoi(item.c_str()));
    }
    return only;
}

const char* modeName(int mode) { return mode == 1 ? "joystick" : "tap"; }

// SP_PROOF_LANG=en plays every run with English chosen (the tips and dialogues the player reads
// are then the English ones); Chinese otherwise.
std::string proofLanguage() {
    const char* env = std::getenv("SP_PROOF_LANG");
    return env && std::string(env) == "en" ? "en" : "zh";
}

TEST(LevelsProof, EveryLevelIsWonWithThreeStars) {
    engine::setLogToStderr(false);
    engine::Files::setResourceRoot(SP_RESOURCE_ROOT);
    engine::Audio::setInstance(nullptr);
    const std::set<int> only = onlyLevels();

    std::printf("language %s\nlevel  mode      outcome    stars  play s  seed  thunder stealth dart\n",
                proofLanguage().c_str());
    for (const ProofRun& run : proofRuns()) {
        if (!only.empty() && !only.count(run.level)) continue;
        autoplay::LevelRunSetup setup;
        setup.level = run.level;
        setup.controlMode = run.controlMode;
        setup.seed = run.seed;
        setup.language = proofLanguage();
        const autoplay::LevelRunResult result = autoplay::runLevel(setup);
        engine::clearCapturedLog();
        std::printf("%5d  %-8s  %-9s  %5d  %6.1f  %4u  %7d %7d %4d\n", run.level, modeName(run.controlMode),
                    autoplay::outcomeName(result.outcome), result.stars, result.playSeconds, run.seed,
                    result.stats.thunderStrikes, result.stats.stealths, result.stats.darts);
        std::fflush(stdout);
        EXPECT_EQ(result.outcome, autoplay::Outcome::Won) << "level " << run.level << " " << modeName(run.controlMode);
        EXPECT_EQ(result.stars, 3) << "level " << run.level << " " << modeName(run.controlMode);
    }
}

// The same seed gives the same run, also as the second run of a process.
TEST(LevelsProof, ARunRepeatsExactly) {
    engine::setLogToStderr(false);
    engine::Files::setResourceRoot(SP_RESOURCE_ROOT);
    engine::Audio::setInstance(nullptr);
    for (int mode : {1, 2}) {
        autoplay::LevelRunSetup setup;
        setup.level = 30;
        setup.controlMode = mode;
        setup.seed = 2030;
        setup.language = proofLanguage();
        const autoplay::LevelRunResult first = autoplay::runLevel(setup);
        const std::vector<std::string> firstLog = engine::capturedLog();
        engine::clearCapturedLog();
        const autoplay::LevelRunResult second = autoplay::runLevel(setup);
        const std::vector<std::string> secondLog = engine::capturedLog();
        engine::clearCapturedLog();
        EXPECT_EQ(first.simulatedSeconds, second.simulatedSeconds) << modeName(mode);
        EXPECT_EQ(first.playSeconds, second.playSeconds) << modeName(mode);
        // Font substitution is reported once per process; everything after it must match.
        auto fromLevel = [](const std::vector<std::string>& log) {
            std::vector<std::string> lines;
            for (const std::string& line : log)
                if (line.find("substituted by") == std::string::npos) lines.push_back(line);
            return lines;
        };
        EXPECT_EQ(fromLevel(firstLog), fromLevel(secondLog)) << modeName(mode);
    }
}

TEST(LevelsProof, EveryTutorialStageIsWon) {
    engine::setLogToStderr(false);
    engine::Files::setResourceRoot(SP_RESOURCE_ROOT);
    engine::Audio::setInstance(nullptr);

    std::printf("language %s\nstage  mode      outcome    play s  seed\n", proofLanguage().c_str());
    for (int mode : {1, 2}) {
        for (int stage = 1; stage <= 3; ++stage) {
            autoplay::LevelRunSetup setup;
            setup.tutorialStage = stage;
            setup.controlMode = mode;
            setup.seed = static_cast<std::uint32_t>(300 + 10 * mode + stage);
            setup.language = proofLanguage();
            const autoplay::LevelRunResult result = autoplay::runLevel(setup);
            engine::clearCapturedLog();
            std::printf("%5d  %-8s  %-9s  %6.1f  %4u\n", stage, modeName(mode), autoplay::outcomeName(result.outcome),
                        result.playSeconds, setup.seed);
            std::fflush(stdout);
            EXPECT_EQ(result.outcome, autoplay::Outcome::Won) << "stage " << stage << " " << modeName(mode);
        }
    }
}

}  // namespace
