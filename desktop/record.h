// --record FILE: the input of a run in the --script format, so that "--script FILE" plays it
// again. The file starts with the run's setup (seed, date, launch, the store as it was at the
// start) and then has one line per input in the frame the game saw it, each written and flushed
// as it happens, so a crash keeps everything up to the crash; "N end" closes a run that stopped
// normally after N frames. Frame times other than exactly 1/60 s (the window's measured ones) are
// "dt" lines, which a headless replay feeds to the same frames.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "engine/keypad.h"
#include "engine/random.h"
#include "engine/steering.h"
#include "engine/touch.h"
#include "options.h"
#include "script.h"

namespace host {

class Recorder {
public:
    Recorder() = default;
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // Creates (or empties) PATH; false with the reason in ERROR when it cannot be written.
    bool open(const std::string& path, std::string& error);
    bool isOpen() const { return file_ != nullptr; }

    void setup(std::uint32_t seed, const engine::Date& date, int level, int tutorialStage,
               const std::vector<std::pair<std::string, std::string>>& store);
    void touches(std::uint64_t frame, engine::TouchPhase phase, const std::vector<engine::TouchPoint>& points);
    void key(std::uint64_t frame, engine::Key key);
    void background(std::uint64_t frame);
    void foreground(std::uint64_t frame);
    void steer(std::uint64_t frame, const engine::SteeringKeys& keys);
    void skill(std::uint64_t frame, int number);
    void resize(std::uint64_t frame, int width, int height);
    void frameTime(std::uint64_t frame, double dt);
    // "FRAMES end", then the file is closed.
    void end(std::uint64_t frames);

    // False once a write failed (reported on standard error, once).
    bool good() const { return !failed_; }

private:
    void line(std::uint64_t frame, const std::string& text);

    std::FILE* file_ = nullptr;
    std::string path_;
    bool failed_ = false;
};

// Takes the setup lines of SCRIPT into OPTIONS: an item the command line did not give is filled
// in; one it gave with another value is an error ("FILE:LINE: ..."), since the replay would not be
// the recorded run. "store memory" cannot go with --save-dir (the recorded store would be written
// over a real one). Recorded "set" lines come before the command line's --set, which thus wins.
bool applyScriptSetup(const Script& script, Options& options, std::string& error);

}  // namespace host
