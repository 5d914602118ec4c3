// One run of the game, shared by the window and the headless host: the engine runtime, the
// store, seed and date, the script, the input that reached the game, and the outputs.
//
// Every input goes through here (script, mouse, fingers, keys, steering, focus) so the dump can list
// what the game was given and in which frame, and --record can write it down.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <optional>

#include "engine/keypad.h"
#include "engine/runtime.h"
#include "engine/steering.h"
#include "engine/touch.h"
#include "gamepad.h"
#include "options.h"
#include "script.h"
#include "write_log.h"

namespace host {

class Recorder;

// One input as it was handed to the engine.
struct InputRecord {
    std::uint64_t frame = 0;  // host frame (from 0) in which it is dispatched
    std::string source;       // "script", "mouse", "finger", "keyboard", "window"
    std::string what;         // "began", "moved", "ended", "cancelled", "back", "menu", "background", "foreground",
                              // "steer", "skill"
    std::vector<engine::TouchPoint> points{};
    bool dropped = false;     // touches and keys that met a stopped drawing loop
    engine::SteeringKeys steering{};  // "steer": the direction held from this frame on
    int skill = 0;                    // "skill": the key, 1..5
    int width = 0, height = 0;        // "resize": the new frame size in pixels
    bool key = false;                 // a key ("back", "menu", "pause", "confirm")
};

class Session {
public:
    // More records than this and the oldest are dropped (a long window session moves the mouse a lot).
    static constexpr std::size_t kMaxInputRecords = 20000;

    // RECORDER (may be null) is told the setup and every input, in the frame the game sees it.
    Session(const Options& options, const Script& script, bool headless, Recorder* recorder);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    engine::Runtime& runtime() { return runtime_; }
    const Options& options() const { return options_; }
    const Script& script() const { return script_; }
    bool headless() const { return headless_; }
    std::uint32_t seed() const { return seed_; }

    // Seed, date, store (and --set), trace, launch request; then the renderer start.
    void prepare();
    void start(int frameWidth, int frameHeight);

    // Frames the host has run so far; the next frame to run has this index.
    std::uint64_t frames() const { return frames_; }
    // The script's commands for the next frame; call just before running it.
    void applyScript();
    // After the last frame: the screenshots and dumps of the frame that will not run (the state
    // after the last frame); its inputs are reported as not reached.
    void applyFinalScript();
    // Runs the next frame: exactly 1/60 s headless, DT (the director clamps it) in the window; a
    // script's "dt" for the frame wins over both.
    void runFrame(double dt);
    bool ended() const { return runtime_.ended(); }

    // Input, recorded and queued for the next frame (background / foreground act at once).
    void touches(engine::TouchPhase phase, const std::vector<engine::TouchPoint>& points, const char* source);
    void key(engine::Key key, const char* source);
    void background(const char* source);
    void foreground(const char* source);
    // The held steering direction (only changes are recorded) and a skill key press.
    void steer(const engine::SteeringKeys& keys, const char* source);
    void skillKey(int number, const char* source);
    // The frame's new size in pixels (a resized window, a script's "resize"): from then on the
    // picture keeps its shape between bars. Nothing happens when the size is the same.
    void resize(int width, int height, const char* source);
    // The gamepad's mapping (real pads in the window, the script's "pad" lines everywhere).
    Gamepad& gamepad() { return gamepad_; }
    // The window's part of a script's "resize" and "fullscreen" (headless runs have none).
    void setWindowControls(std::function<void(int, int)> resizer, std::function<void()> fullscreenToggle) {
        windowResizer_ = std::move(resizer);
        fullscreenToggle_ = std::move(fullscreenToggle);
    }
    bool isInBackground() const { return inBackground_; }
    const std::vector<InputRecord>& inputs() const { return inputs_; }

    // Outputs; false (with a log line) when they could not be written.
    bool screenshot(const std::string& path);
    bool dump(const std::string& path);

    // The final --screenshot and --dump and the script lines the run never reached; returns the
    // exit status (1 when an output failed).
    int finish();

private:
    void record(InputRecord input);
    void apply(const ScriptCommand& command);
    void reportNotReached(const ScriptCommand& command) const;

    const Options& options_;
    const Script& script_;
    bool headless_;
    Recorder* recorder_;
    engine::Runtime runtime_;
    ScriptCursor cursor_;
    std::uint32_t seed_ = 1;
    std::uint64_t frames_ = 0;
    bool inBackground_ = false;
    engine::SteeringKeys steering_;
    std::optional<double> scriptFrameTime_;  // the script's "dt" for the next frame
    int failedOutputs_ = 0;
    std::vector<InputRecord> inputs_;
    WriteLog writeLog_;
    Gamepad gamepad_{*this};
    std::function<void(int, int)> windowResizer_;
    std::function<void()> fullscreenToggle_;  // before prepare() opens the store, so --set writes are in the journal
};

}  // namespace host
