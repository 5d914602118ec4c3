// The timed input script of --script: one command per line, "FRAME COMMAND ARGS".
//
//     # press, drag and release touch 0, then a tap and the back key
//     10 down 0 400 240
//     12 move 0 420 240
//     15 up 0 420 240
//     30 tap 100 100
//     40 key back
//     60 screenshot after-back.png
//
// FRAME counts from 0 (the first frame) and never decreases from one line to the next. Commands
// of frame F are applied just before frame F runs, in file order: touches, keys, steering and
// skill keys are dispatched in frame F; background / foreground call the application at once,
// between frames F-1 and F; a screenshot or dump shows the state after F frames; "dt" sets the
// frame time of frame F; "end" stops the run before frame F (F frames ran). Tokens are separated
// by blanks; a token that starts with '#' begins a comment. Paths are relative to the working
// directory.
//
// A recording (--record) starts with setup lines, all at frame 0, which stand for the options of
// the run it came from (see ScriptSetup):
//
//     0 seed 2846182
//     0 date 2024-05-01
//     0 launch level 1
//     0 store memory
//     0 set PCONTROLMODEL=1
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/random.h"
#include "engine/touch.h"

namespace host {

struct ScriptCommand {
    enum class Kind {
        Down, Move, Up, Cancel, Tap, KeyBack, KeyMenu, KeyPause, KeyConfirm, Background, Foreground,
        Steer, Skill, FrameTime, Screenshot, Dump, End, Resize, Fullscreen, PadPress, PadDown, PadUp, PadStick
    };

    std::uint64_t frame = 0;
    Kind kind = Kind::Tap;
    std::vector<engine::TouchPoint> points;  // down / move / up / cancel (one or more), tap (touch 0)
    int dx = 0, dy = 0;                      // steer
    int skill = 0;                           // skill: 1..5
    int width = 0, height = 0;               // resize: the window's new size in pixels
    std::string padButton;                   // pad press|down|up: the button's name (gamepad.h)
    float stickX = 0, stickY = 0;            // pad stick: each -1..1
    double dt = 0;                           // dt: seconds
    std::string path;                        // screenshot / dump
    int line = 0;                            // in the script file, for messages
};

const char* scriptCommandName(ScriptCommand::Kind kind);

// What a run started from, as the setup lines of a recording say; the host takes each given
// item as the option of the same name (a different value on the command line is an error).
struct ScriptSetup {
    std::optional<std::uint32_t> seed;        // "seed N"
    std::optional<engine::Date> date;         // "date YYYY-MM-DD"
    bool launchGiven = false;                 // "launch menu|level N|tutorial STAGE"
    int level = 0, tutorialStage = 0;
    bool memoryStore = false;                 // "store memory": a store in memory, empty at the start
    std::vector<std::pair<std::string, std::string>> sets;  // "set KEY=VALUE", in order
    int seedLine = 0, dateLine = 0, launchLine = 0, storeLine = 0;

    bool empty() const { return !seed && !date && !launchGiven && !memoryStore && sets.empty(); }
};

struct Script {
    std::string file;
    ScriptSetup setup;
    std::vector<ScriptCommand> commands;  // in frame order

    bool empty() const { return commands.empty(); }
    bool hasScreenshots() const;
    // The frame of the "end" line, if there is one.
    std::optional<std::uint64_t> endFrame() const;
    // Frames a run needs so that every command is applied: the "end" frame, else the last
    // frame + 1 (0 when empty).
    std::uint64_t framesNeeded() const;
};

// Parses script TEXT; on a malformed line returns false and sets ERROR to "FILE:LINE: why".
bool parseScript(const std::string& file, const std::string& text, Script& out, std::string& error);
// Reads and parses FILE; an unreadable file is an error too.
bool loadScript(const std::string& file, Script& out, std::string& error);

// A number as the script reads it back bit for bit: the shortest fixed-point text that parses to
// the same value.
std::string scriptNumber(float value);
std::string scriptNumber(double value);
// "KEY=VALUE" of a set line: '%', '#', '=', blanks, controls and non-ASCII bytes as %XX.
std::string encodeSetting(const std::string& key, const std::string& value);

// Hands out the commands frame by frame.
class ScriptCursor {
public:
    explicit ScriptCursor(const Script& script) : script_(&script) {}
    // The commands of FRAME not handed out yet (each command exactly once, in order); FRAME must
    // not decrease between calls.
    std::vector<const ScriptCommand*> take(std::uint64_t frame);
    // Commands never handed out.
    std::vector<const ScriptCommand*> remaining() const;

private:
    const Script* script_;
    std::size_t next_ = 0;
};

}  // namespace host
