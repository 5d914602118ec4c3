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
// of frame F are applied just before frame F runs, in file order: touches and keys are dispatched
// in frame F; background / foreground call the application at once, between frames F-1 and F; a
// screenshot or dump shows the state after F frames. Tokens are separated by blanks; a token that
// starts with '#' begins a comment. Paths are relative to the working directory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

struct ScriptCommand {
    enum class Kind { Down, Move, Up, Tap, KeyBack, KeyMenu, Background, Foreground, Screenshot, Dump };

    std::uint64_t frame = 0;
    Kind kind = Kind::Tap;
    int id = 0;       // down / move / up (tap uses touch 0)
    float x = 0, y = 0;
    std::string path;  // screenshot / dump
    int line = 0;      // in the script file, for messages
};

const char* scriptCommandName(ScriptCommand::Kind kind);

struct Script {
    std::string file;
    std::vector<ScriptCommand> commands;  // in frame order

    bool empty() const { return commands.empty(); }
    bool hasScreenshots() const;
    // Frames a run needs so that every command is applied: the last frame + 1 (0 when empty).
    std::uint64_t framesNeeded() const;
};

// Parses script TEXT; on a malformed line returns false and sets ERROR to "FILE:LINE: why".
bool parseScript(const std::string& file, const std::string& text, Script& out, std::string& error);
// Reads and parses FILE; an unreadable file is an error too.
bool loadScript(const std::string& file, Script& out, std::string& error);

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
