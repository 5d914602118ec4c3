// Harness for the host's reader of outside bytes: the timed input scripts of --script, which are
// also the recorded sessions of --record. Same shape as engine_readers.h: read one input, use it as
// the host does, check the promises. The strongest one: a script the reader accepts, written out
// as the recorder writes a session, reads back and writes out again to the very same file (a
// recording of its replay is the recording).
#pragma once

#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "fuzz_support.h"
#include "record.h"
#include "script.h"

namespace fuzzing {

class ScriptHarness {
public:
    ScriptHarness() : dir_("script") {}

    Outcome run(const unsigned char* data, std::size_t size) {
        startInput();
        Outcome o;
        const std::string text(reinterpret_cast<const char*>(data), size);
        host::Script script;
        std::string error;
        o.accepted = host::parseScript("fuzzed.txt", text, script, error);
        if (!o.accepted) {
            o.expect(error.rfind("fuzzed.txt:", 0) == 0, "a refused script's reason does not name the file");
            return o;
        }
        checkScript(script, o);

        const std::string first = recordAndRead(script, "first.txt", o);
        host::Script replayed;
        if (!host::parseScript("first.txt", first, replayed, error)) {
            o.problems.push_back("the recording of an accepted script is refused: " + error);
            return o;
        }
        checkScript(replayed, o);
        const std::string second = recordAndRead(replayed, "second.txt", o);
        o.expect(first == second, "recording the replay of a recording gives another file");
        return o;
    }

private:
    static void checkScript(const host::Script& script, Outcome& o) {
        std::uint64_t last = 0;
        for (const host::ScriptCommand& c : script.commands) {
            o.expect(c.frame >= last, "commands out of frame order");
            last = c.frame;
            o.expect(c.kind != host::ScriptCommand::Kind::FrameTime || (std::isfinite(c.dt) && c.dt >= 0),
                     "a frame time that is not a finite, non-negative number");
            o.expect(c.kind != host::ScriptCommand::Kind::Skill || (c.skill >= 1 && c.skill <= 5),
                     "a skill key outside 1..5");
            for (const engine::TouchPoint& p : c.points)
                o.expect(std::isfinite(p.location.x) && std::isfinite(p.location.y), "a touch point that is not finite");
        }
        if (!script.commands.empty()) o.expect(script.framesNeeded() >= last, "frames needed end before a command");
    }

    // The session the script stands for, as --record writes it: the setup (with the host's
    // defaults where the script gives none), then every input, then "N end".
    std::string recordAndRead(const host::Script& script, const char* name, Outcome& o) {
        const std::string path = dir_ / name;
        host::Recorder recorder;
        std::string error;
        if (!recorder.open(path, error)) {
            o.problems.push_back("the recording cannot be written: " + error);
            return {};
        }
        const host::ScriptSetup& setup = script.setup;
        std::map<std::string, std::string> store;  // the store as the run starts: the last set wins
        for (const auto& [key, value] : setup.sets) store[key] = value;
        recorder.setup(setup.seed.value_or(1), setup.date.value_or(engine::Date{2024, 5, 1}), setup.level,
                       setup.tutorialStage, {store.begin(), store.end()});
        bool ended = false;
        for (const host::ScriptCommand& c : script.commands) ended = recordCommand(recorder, c) || ended;
        if (!ended) recorder.end(script.framesNeeded());
        o.expect(recorder.good(), "the recorder failed to write");
        return readAll(path);
    }

    // True for the end of the run.
    static bool recordCommand(host::Recorder& recorder, const host::ScriptCommand& c) {
        using Kind = host::ScriptCommand::Kind;
        switch (c.kind) {
            case Kind::Down: recorder.touches(c.frame, engine::TouchPhase::Began, c.points); break;
            case Kind::Move: recorder.touches(c.frame, engine::TouchPhase::Moved, c.points); break;
            case Kind::Up: recorder.touches(c.frame, engine::TouchPhase::Ended, c.points); break;
            case Kind::Cancel: recorder.touches(c.frame, engine::TouchPhase::Cancelled, c.points); break;
            case Kind::Tap:  // the game sees touch 0 go down and up in the frame
                recorder.touches(c.frame, engine::TouchPhase::Began, c.points);
                recorder.touches(c.frame, engine::TouchPhase::Ended, c.points);
                break;
            case Kind::KeyBack: recorder.key(c.frame, engine::Key::Back); break;
            case Kind::KeyMenu: recorder.key(c.frame, engine::Key::Menu); break;
            case Kind::KeyPause: recorder.key(c.frame, engine::Key::Pause); break;
            case Kind::KeyConfirm: recorder.key(c.frame, engine::Key::Confirm); break;
            case Kind::Resize: recorder.resize(c.frame, c.width, c.height); break;
            // A window's fullscreen switch and a pad reach a recording as what they cause (a resize,
            // keys, steering, skill keys), which depends on the run: nothing of their own.
            case Kind::Fullscreen:
            case Kind::PadPress:
            case Kind::PadDown:
            case Kind::PadUp:
            case Kind::PadStick: break;
            case Kind::Background: recorder.background(c.frame); break;
            case Kind::Foreground: recorder.foreground(c.frame); break;
            case Kind::Steer: recorder.steer(c.frame, engine::SteeringKeys{c.dx, c.dy}); break;
            case Kind::Skill: recorder.skill(c.frame, c.skill); break;
            case Kind::FrameTime: recorder.frameTime(c.frame, c.dt); break;
            case Kind::Screenshot:
            case Kind::Dump: break;  // outputs, not input: a recording has none
            case Kind::End: recorder.end(c.frame); return true;
        }
        return false;
    }

    static std::string readAll(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    ScratchDir dir_;
};

}  // namespace fuzzing
