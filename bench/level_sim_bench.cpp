// A whole level simulated headless with the autoplayer at the controls: launch, shop, intro,
// play to the exit door and the rated success screen. The level is the busiest one (level 30:
// six guards, two bosses, cameras, an emitter, spikes, a laser gate, insect eggs, an arrow
// launcher), played in both control modes. Counters: sim_x, simulated seconds per wall second
// over the whole run (the launch decodes every picture of the level); play_x, the same over the
// play alone, from the tap on her to the success screen.
//
// BM_BusiestLevel runs warm: after its first run the pictures come from the process's decode memo,
// as in a test binary or a batch of autoplayed levels. BM_BusiestLevelCold empties the memo
// before every run, so each one decodes every picture as a first run does.
#include <benchmark/benchmark.h>

#include <chrono>

#include "engine/audio.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/texture.h"
#include "level_run.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kBusiestLevel = 30;

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

void runBusiestLevel(benchmark::State& state, bool cold) {
    engine::setLogToStderr(false);
    engine::Files::setResourceRoot(SP_RESOURCE_ROOT);
    engine::Audio::setInstance(nullptr);
    autoplay::LevelRunSetup setup;
    setup.level = kBusiestLevel;
    setup.controlMode = static_cast<int>(state.range(0));
    setup.seed = 2030;
    Clock::time_point playStart, playEnd;
    bool playing = false;
    setup.afterFrame = [&](const autoplay::Autoplayer& player) {
        const bool now = player.stats().playStartSeconds >= 0 && player.view().screen == autoplay::Screen::Playing;
        if (now && !playing) playStart = Clock::now();
        if (!now && playing) playEnd = Clock::now();
        playing = now;
    };
    double simulated = 0, wall = 0, played = 0, playWall = 0;
    bool won = true;
    for (auto _ : state) {
        playing = false;
        if (cold) engine::TextureCache::clearDecodeMemo();
        const Clock::time_point start = Clock::now();
        const autoplay::LevelRunResult result = autoplay::runLevel(setup);
        wall += seconds(Clock::now() - start);
        simulated += result.simulatedSeconds;
        played += result.playSeconds;
        playWall += seconds(playEnd - playStart);
        won = won && result.outcome == autoplay::Outcome::Won;
        engine::clearCapturedLog();
    }
    if (!won) state.SkipWithError("the autoplayer did not win the level");
    state.counters["sim_s"] = benchmark::Counter(simulated / static_cast<double>(state.iterations()));
    state.counters["sim_x"] = benchmark::Counter(wall > 0 ? simulated / wall : 0);
    state.counters["play_x"] = benchmark::Counter(playWall > 0 ? played / playWall : 0);
}

void BM_BusiestLevel(benchmark::State& state) { runBusiestLevel(state, false); }
void BM_BusiestLevelCold(benchmark::State& state) { runBusiestLevel(state, true); }

BENCHMARK(BM_BusiestLevel)->Arg(1)->Arg(2)->ArgName("mode")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BusiestLevelCold)->Arg(1)->Arg(2)->ArgName("mode")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
