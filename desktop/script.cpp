/*
 * Reads the timed input script into a Script and writes numbers and settings in the form the
 * reader takes back. loadScript fetches the bytes and hands them to parseScript, which splits each
 * line into words, checks the frame number and the order of lines, then passes the words to
 * parseSetup or parseCommand. Those helpers return the reason a line is refused, and an empty
 * string means it was accepted. parseScript puts the file and line in front of the first such
 * reason and stops there. Later checks lean on its ordering rules: endFrame looks at the last
 * command alone, and ScriptCursor walks the list once from front to back.
 */
#include "script.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <sstream>
#include <string_view>

#include "engine/files.h"
#include "engine/kvstore.h"
#include "engine/number_text.h"
#include "pad_button.h"

namespace host {
namespace {

using Kind = ScriptCommand::Kind;
using Words = std::vector<std::string_view>;

// The words are views into the caller's line, so they are good only while that string lives
// unchanged. '\r' counts as a blank, which lets files with CRLF line ends parse the same.
Words tokens(std::string_view line) {
    Words out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        // The size test keeps trailing blanks from adding an empty word. '#' is looked at only
        // where a word starts, so "a#b" stays one word while "a #b" gives just "a".
        if (i >= line.size() || line[i] == '#') break;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
        out.push_back(line.substr(start, i - start));
    }
    return out;
}

// Digits only: no sign, no blanks.
template <class Int>
bool parseUnsigned(std::string_view text, Int& out) {
    // Int may be signed (level, skill, width), and std::from_chars would then accept a leading
    // '-', so the first character is tested here.
    if (text.empty() || text.front() < '0' || text.front() > '9') return false;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), out);
    // The end pointer test refuses leftovers such as "12x"; a number too large for Int comes back
    // as an error code, not wrapped.
    return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

// The whole word must be the number and the result finite, so the range checks of the callers need
// not think of NaN, which would slip through comparisons like "< 0".
template <class Real>
bool parseReal(std::string_view text, Real& out) {
    if (text.empty() || text.front() == '+') return false;
    const engine::RealRead r = engine::readReal(text, out, engine::RealSyntax::fixed);
    return r.error == std::errc() && r.end == text.data() + text.size() && std::isfinite(out);
}

// Compares the exact spelling, so "+1" and "01" are refused; OUT keeps its value on failure.
bool parseUnit(std::string_view text, int& out) {
    if (text == "-1") out = -1;
    else if (text == "0") out = 0;
    else if (text == "1") out = 1;
    else return false;
    return true;
}

// Returns -1 for anything that is not a hex digit; both letter cases are accepted.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Undoes encodePercent. On false, OUT holds whatever was decoded before the bad '%', so callers
// must not use it.
bool decodePercent(std::string_view text, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Both digits must lie inside the text: "%4" has size 2 and is refused at i = 0, while
        // "%41" has size 3 and passes.
        if (i + 2 >= text.size()) return false;
        const int high = hexDigit(text[i + 1]), low = hexDigit(text[i + 2]);
        if (high < 0 || low < 0) return false;
        // "%3D" gives 3 * 16 + 13 = 61, the character '='.
        out += static_cast<char>(high * 16 + low);
        // Steps over the two digits, and the loop's own ++i over the '%'. Decoded characters are
        // not looked at again, so "%2541" becomes "%41" and not "A".
        i += 2;
    }
    return true;
}

// Appends to OUT without clearing it, unlike decodePercent, because encodeSetting builds key and
// value in one string.
void encodePercent(const std::string& text, std::string& out) {
    static const char* kHex = "0123456789ABCDEF";
    for (const char c : text) {
        // Where char is signed, bytes from 0x80 up are negative and would index kHex out of range
        // below.
        const auto byte = static_cast<unsigned char>(c);
        // Blanks would split the word in tokens(), a leading '#' would start a comment, '=' would
        // be taken for the separator and '%' for an escape. A space (32) becomes "%20": 32 >> 4 is
        // 2 and 32 & 15 is 0.
        if (byte <= ' ' || byte >= 0x7f || c == '%' || c == '#' || c == '=') {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        } else {
            out += c;
        }
    }
}

std::string quoted(std::string_view word) { return "\"" + std::string(word) + "\""; }

std::string argumentCount(const char* name, const char* arguments, std::size_t got) {
    return std::string(name) + " takes " + arguments + ", got " + std::to_string(got) + " argument(s)";
}

// "ID X Y [ID X Y ...]" from words[first] on.
std::string parsePoints(const Words& words, std::size_t first, const char* name, ScriptCommand& command) {
    // Cannot wrap below zero: parseScript has made sure of two words before this runs, and FIRST
    // is 2.
    const std::size_t count = words.size() - first;
    if (count == 0 || count % 3 != 0) return argumentCount(name, "ID X Y (repeated for more touches)", count);
    for (std::size_t i = first; i < words.size(); i += 3) {
        engine::TouchPoint point;
        if (!parseUnsigned(words[i], point.id)) return quoted(words[i]) + " is not a touch id (0, 1, 2, ...)";
        for (std::size_t k = 1; k <= 2; ++k) {
            float& target = k == 1 ? point.location.x : point.location.y;
            if (!parseReal(words[i + k], target)) return quoted(words[i + k]) + " is not a coordinate in design points";
        }
        // Only the touches of this one line are compared; the same id may return on later lines,
        // as a drag needs.
        for (const engine::TouchPoint& other : command.points)
            if (other.id == point.id) return "touch " + std::to_string(point.id) + " is given twice";
        command.points.push_back(point);
    }
    return {};
}

// Plain text for the "unknown command" message. It is not derived from kCommands or isSetupWord,
// so a new command has to be added here as well.
constexpr const char* kCommandList =
    "down, move, up, cancel, tap, key, background, foreground, steer, skill, dt, screenshot, dump, end, "
    "resize, fullscreen, pad; "
    "setup at frame 0: seed, date, launch, store, set";

// A setup line (frame 0 only) into SETUP; LINE numbers the messages.
std::string parseSetup(const Words& words, int line, ScriptSetup& setup) {
    const std::string_view name = words[1];
    const std::size_t count = words.size() - 2;
    // Refuses a second line of the same item and remembers where the first stood. Zero can mean
    // "not seen" because lines count from 1. It is called after the value was checked, so a
    // malformed repeat is reported as malformed.
    const auto once = [&](int& seen) -> std::string {
        if (seen != 0) return std::string(name) + " is given twice (first on line " + std::to_string(seen) + ")";
        seen = line;
        return {};
    };
    if (name == "seed") {
        if (count != 1) return argumentCount("seed", "N", count);
        std::uint32_t seed = 0;
        if (!parseUnsigned(words[2], seed)) return "seed wants a whole number from 0 to 4294967295, not " + quoted(words[2]);
        if (std::string why = once(setup.seedLine); !why.empty()) return why;
        setup.seed = seed;
    } else if (name == "date") {
        if (count != 1) return argumentCount("date", "YYYY-MM-DD", count);
        engine::Date date;
        if (!engine::Calendar::parseDate(std::string(words[2]).c_str(), date))
            return "date wants a real date as YYYY-MM-DD, not " + quoted(words[2]);
        if (std::string why = once(setup.dateLine); !why.empty()) return why;
        setup.date = date;
    } else if (name == "launch") {
        int level = 0, stage = 0;
        // The tests build on each other: once past the next check, a launch other than menu has
        // exactly two arguments, so words[3] exists for the level and tutorial checks.
        const bool menu = count == 1 && words[2] == "menu";
        if (!menu && (count != 2 || (words[2] != "level" && words[2] != "tutorial")))
            return "launch takes menu, level N or tutorial STAGE";
        if (!menu && words[2] == "level" && (!parseUnsigned(words[3], level) || level < 1 || level > 30))
            return "launch level wants a level from 1 to 30, not " + quoted(words[3]);
        if (!menu && words[2] == "tutorial" && (!parseUnsigned(words[3], stage) || stage < 1 || stage > 3))
            return "launch tutorial wants a stage from 1 to 3, not " + quoted(words[3]);
        if (std::string why = once(setup.launchLine); !why.empty()) return why;
        // "launch menu" leaves level and stage at 0, the same as no launch line at all; this flag
        // tells the two apart.
        setup.launchGiven = true;
        setup.level = level;
        setup.tutorialStage = stage;
    } else if (name == "store") {
        if (count != 1 || words[2] != "memory") return "store takes memory";
        if (std::string why = once(setup.storeLine); !why.empty()) return why;
        setup.memoryStore = true;
    } else {  // set
        // Reached for "set" alone, since parseScript calls parseSetup only for isSetupWord words
        // and the others have their own branches. There is no once() here: a run may set many
        // keys.
        if (count != 1) return argumentCount("set", "KEY=VALUE", count);
        const std::string_view text = words[2];
        // The split comes before decoding, so an escaped '=' is not mistaken for the separator:
        // "A%3DB=1" splits into "A=B" and "1". With several plain ones the first counts: "A=B=C"
        // is key "A", value "B=C".
        const std::size_t at = text.find('=');
        std::string key, value;
        if (at == std::string_view::npos) return "set wants KEY=VALUE, not " + quoted(text);
        if (!decodePercent(text.substr(0, at), key) || !decodePercent(text.substr(at + 1), value))
            return "set: " + quoted(text) + " has a '%' that is not followed by two hex digits";
        // Checked on the decoded key, so an escaped space cannot get past the rule. The value has
        // no such check and may be empty.
        if (!engine::KeyValueStore::isValidKey(key))
            return "set: " + quoted(key) + " is not a store key (1 to 64 printable ASCII characters, no spaces)";
        // Repeated keys are kept as separate entries in file order.
        setup.sets.emplace_back(std::move(key), std::move(value));
    }
    return {};
}

// Must agree with the branches of parseSetup: a word added only here would be handled there as
// "set".
bool isSetupWord(std::string_view word) {
    return word == "seed" || word == "date" || word == "launch" || word == "store" || word == "set";
}

// One row per command word: the kind it starts with, plus the argument count parseCommand checks
// and the text it shows on a mismatch.
struct CommandShape {
    const char* name;
    Kind kind;
    const char* arguments;  // for messages
    std::size_t count;      // arguments after the command word (touches: checked apart)
};

// "key" and "pad" each stand for several kinds; the row holds a starting kind that parseCommand or
// parsePad replaces. The count 0 of the touch and pad rows is not used, because those commands
// return before the count is compared.
constexpr CommandShape kCommands[] = {
    {"down", Kind::Down, "", 0},
    {"move", Kind::Move, "", 0},
    {"up", Kind::Up, "", 0},
    {"cancel", Kind::Cancel, "", 0},
    {"tap", Kind::Tap, "X Y", 2},
    {"key", Kind::KeyBack, "back|menu|pause|confirm", 1},
    {"background", Kind::Background, "nothing", 0},
    {"foreground", Kind::Foreground, "nothing", 0},
    {"steer", Kind::Steer, "DX DY", 2},
    {"skill", Kind::Skill, "N", 1},
    {"dt", Kind::FrameTime, "SECONDS", 1},
    {"screenshot", Kind::Screenshot, "PATH", 1},
    {"dump", Kind::Dump, "PATH", 1},
    {"end", Kind::End, "nothing", 0},
    {"resize", Kind::Resize, "W H", 2},
    {"fullscreen", Kind::Fullscreen, "nothing", 0},
    {"pad", Kind::PadPress, "press|down|up BUTTON or stick X Y", 0},
};

// "pad press|down|up BUTTON" or "pad stick X Y".
std::string parsePad(const Words& words, ScriptCommand& command) {
    const std::string usage = "pad takes press|down|up BUTTON (a b x y lb rb rt start up down left right) or stick X Y";
    // Five words are the frame, "pad", "stick", X and Y. A stick line with another number of words
    // falls through to the button form and ends in the usage text.
    if (words.size() == 5 && words[2] == "stick") {
        if (!parseReal(words[3], command.stickX) || !parseReal(words[4], command.stickY) || command.stickX < -1 ||
            command.stickX > 1 || command.stickY < -1 || command.stickY > 1)
            return "pad stick takes X Y, each from -1 to 1, not " + quoted(words[3]) + " " + quoted(words[4]);
        command.kind = Kind::PadStick;
        return {};
    }
    PadButton button;
    // The size is tested first so that words[3] is there to read.
    if (words.size() != 4 || !parsePadButton(words[3], button)) return usage;
    if (words[2] == "press") command.kind = Kind::PadPress;
    else if (words[2] == "down") command.kind = Kind::PadDown;
    else if (words[2] == "up") command.kind = Kind::PadUp;
    else return usage;
    // The parsed button only proves that the name is known; the command carries the name as it was
    // written.
    command.padButton.assign(words[3]);
    return {};
}

// Parses the words of one command line (not setup); returns the reason when they are not one.
std::string parseCommand(const Words& words, ScriptCommand& command) {
    const CommandShape* shape = nullptr;
    for (const CommandShape& s : kCommands)
        if (words[1] == s.name) shape = &s;
    // Without a matching row there is no shape to read below, so this return also guards the
    // pointer.
    if (!shape) return "unknown command " + quoted(words[1]) + " (" + kCommandList + ")";
    command.kind = shape->kind;
    // Commands whose argument count varies go to their own parsers before the fixed count is
    // compared.
    switch (shape->kind) {
        case Kind::Down:
        case Kind::Move:
        case Kind::Up:
        case Kind::Cancel: return parsePoints(words, 2, shape->name, command);
        case Kind::PadPress: return parsePad(words, command);
        default: break;
    }
    // The frame and the command word are not arguments: "30 tap 100" has 3 - 2 = 1 where tap needs
    // 2, and is refused. The cases below may therefore index their words freely.
    if (words.size() - 2 != shape->count) return argumentCount(shape->name, shape->arguments, words.size() - 2);
    switch (shape->kind) {
        case Kind::Tap: {
            // A tap names no touch id in the script; it is stored as touch 0.
            engine::TouchPoint point{0, engine::Point()};
            if (!parseReal(words[2], point.location.x)) return quoted(words[2]) + " is not a coordinate in design points";
            if (!parseReal(words[3], point.location.y)) return quoted(words[3]) + " is not a coordinate in design points";
            command.points.push_back(point);
            return {};
        }
        case Kind::KeyBack:
            // The table row has already set KeyBack, so only the other three keys need to change
            // the kind.
            if (words[2] == "back") return {};
            for (const auto& [word, kind] : {std::pair{"menu", Kind::KeyMenu}, std::pair{"pause", Kind::KeyPause},
                                             std::pair{"confirm", Kind::KeyConfirm}}) {
                if (words[2] == word) {
                    command.kind = kind;
                    return {};
                }
            }
            return "key takes back, menu, pause or confirm, not " + quoted(words[2]);
        case Kind::Steer:
            if (!parseUnit(words[2], command.dx) || !parseUnit(words[3], command.dy))
                return "steer takes DX DY, each -1, 0 or 1 (+x right, +y up), not " + quoted(words[2]) + " " +
                       quoted(words[3]);
            return {};
        case Kind::Resize:
            if (!parseUnsigned(words[2], command.width) || !parseUnsigned(words[3], command.height) ||
                command.width < 1 || command.height < 1 || command.width > 16384 || command.height > 16384)
                return "resize takes W H, each 1 to 16384 pixels, not " + quoted(words[2]) + " " + quoted(words[3]);
            return {};
        case Kind::Skill:
            if (!parseUnsigned(words[2], command.skill) || command.skill < 1 || command.skill > 5)
                return "skill takes a skill key from 1 to 5, not " + quoted(words[2]);
            return {};
        case Kind::FrameTime:
            if (!parseReal(words[2], command.dt) || command.dt < 0)
                return "dt takes the frame time in seconds (0 or more, like 0.0166), not " + quoted(words[2]);
            return {};
        case Kind::Screenshot:
        // The path is a single word taken as it stands, with no %XX decoding, so it cannot contain
        // blanks.
        case Kind::Dump: command.path.assign(words[2]); return {};
        default: return {};
    }
}

}  // namespace

// Gives the command as the script spells it, with the sub-word where one word covers several
// kinds, such as "key menu". The switch has no default, so a compiler that warns about unhandled
// enumerators can point out a new Kind; "?" is left for values outside the enum.
const char* scriptCommandName(Kind kind) {
    switch (kind) {
        case Kind::Down: return "down";
        case Kind::Move: return "move";
        case Kind::Up: return "up";
        case Kind::Cancel: return "cancel";
        case Kind::Tap: return "tap";
        case Kind::KeyBack: return "key back";
        case Kind::KeyMenu: return "key menu";
        case Kind::KeyPause: return "key pause";
        case Kind::KeyConfirm: return "key confirm";
        case Kind::Resize: return "resize";
        case Kind::Fullscreen: return "fullscreen";
        case Kind::PadPress: return "pad press";
        case Kind::PadDown: return "pad down";
        case Kind::PadUp: return "pad up";
        case Kind::PadStick: return "pad stick";
        case Kind::Background: return "background";
        case Kind::Foreground: return "foreground";
        case Kind::Steer: return "steer";
        case Kind::Skill: return "skill";
        case Kind::FrameTime: return "dt";
        case Kind::Screenshot: return "screenshot";
        case Kind::Dump: return "dump";
        case Kind::End: return "end";
    }
    return "?";
}

bool Script::hasScreenshots() const {
    for (const ScriptCommand& c : commands)
        if (c.kind == Kind::Screenshot) return true;
    return false;
}

// Looking at the last command is enough because parseScript refuses any command after "end". A
// Script filled in another way has to keep that order.
std::optional<std::uint64_t> Script::endFrame() const {
    if (!commands.empty() && commands.back().kind == Kind::End) return commands.back().frame;
    return std::nullopt;
}

// With a last command at frame 60 the run needs 61 frames, as frame 60 itself must run; with "60
// end" it needs 60. Frame order makes the last command the highest frame, and kMaxScriptFrame
// keeps the + 1 from wrapping.
std::uint64_t Script::framesNeeded() const {
    if (const auto end = endFrame()) return *end;
    return commands.empty() ? 0 : commands.back().frame + 1;
}

// Far beyond any run (about 4.8 million years of frames), and low enough that "frame + 1" and
// frame counts never wrap.
constexpr std::uint64_t kMaxScriptFrame = std::uint64_t{1} << 53;

// Stops at the first bad line. OUT is reset at the start but keeps the lines read before an error,
// so its content is of use only when this returns true.
bool parseScript(const std::string& file, const std::string& text, Script& out, std::string& error) {
    out = Script{};
    out.file = file;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    std::uint64_t lastFrame = 0;
    int endLine = 0;
    while (std::getline(lines, line)) {
        // Blank and comment lines are counted too, so messages match the line numbers of the file.
        ++number;
        // These views point into LINE, which the next getline overwrites; the parsers copy
        // whatever they keep.
        const Words words = tokens(line);
        if (words.empty()) continue;
        ScriptCommand command;
        command.line = number;
        std::string why;
        // The order of this chain matters: the frame must parse before it is compared, and the
        // test for two words must come before the first use of words[1].
        if (!parseUnsigned(words[0], command.frame))
            why = quoted(words[0]) + " is not a frame number (0, 1, 2, ...)";
        else if (command.frame > kMaxScriptFrame)
            why = "frame " + std::to_string(command.frame) + " is beyond the last frame a run can reach (" +
                  std::to_string(kMaxScriptFrame) + ")";
        else if (words.size() < 2)
            why = "a command must follow the frame number";
        else if (endLine != 0)
            why = "nothing may follow the end of the run (line " + std::to_string(endLine) + ")";
        else if (command.frame < lastFrame)
            why = "frame " + std::to_string(command.frame) + " comes after frame " + std::to_string(lastFrame) +
                  "; lines must be in frame order";
        else if (isSetupWord(words[1]) && command.frame != 0)
            why = std::string(words[1]) + " is a setup line and belongs at frame 0";
        else if (isSetupWord(words[1]))
            why = parseSetup(words, number, out.setup);
        else
            why = parseCommand(words, command);
        // A command at frame F runs in a run of F + 1 frames; only the end stands after the last frame.
        if (why.empty() && command.frame == kMaxScriptFrame && command.kind != ScriptCommand::Kind::End)
            why = "frame " + std::to_string(command.frame) +
                  " is the last a run can reach; only \"end\" may stand there";
        if (!why.empty()) {
            error = file + ":" + std::to_string(number) + ": " + why;
            return false;
        }
        // Equal frames are allowed, so several commands can share one frame and keep their file
        // order.
        lastFrame = command.frame;
        // Setup lines live in out.setup only. A script made of nothing else has no commands, so
        // Script::empty() is true and framesNeeded() is 0.
        if (isSetupWord(words[1])) continue;
        // From here on a further command or setup line is an error; blank lines and comments may
        // still follow, as they are skipped earlier.
        if (command.kind == Kind::End) endLine = number;
        out.commands.push_back(std::move(command));
    }
    return true;
}

// FILE is both the path to read and the name that starts every error message.
bool loadScript(const std::string& file, Script& out, std::string& error) {
    const auto bytes = engine::Files::readPath(file);
    if (!bytes) {
        error = file + ": cannot read the script";
        return false;
    }
    return parseScript(file, std::string(bytes->begin(), bytes->end()), out, error);
}

// float has its own overload because widening first would lengthen the text: 0.1f is "0.1" as a
// float but needs many more digits as a double. Coordinates and stick values are read back as
// float, dt as double.
std::string scriptNumber(float value) { return engine::shortestFixedText(value); }
std::string scriptNumber(double value) { return engine::shortestFixedText(value); }

// The '=' added between the parts is the only unescaped one, which is what parseSetup splits on.
// Key "MODE" with value "50% on" gives "MODE=50%25%20on".
std::string encodeSetting(const std::string& key, const std::string& value) {
    std::string out;
    encodePercent(key, out);
    out += '=';
    encodePercent(value, out);
    return out;
}

// Uses <= and not ==, so commands of frames that were skipped come out late and are not lost. With
// commands at 10, 12 and 12, take(11) returns the first and take(12) the other two. The pointers
// lead into the Script's own vector, so the Script must outlive them and its commands must not be
// changed meanwhile.
std::vector<const ScriptCommand*> ScriptCursor::take(std::uint64_t frame) {
    std::vector<const ScriptCommand*> due;
    while (next_ < script_->commands.size() && script_->commands[next_].frame <= frame)
        due.push_back(&script_->commands[next_++]);
    return due;
}

// Does not advance the cursor, so asking changes nothing for a later take(). After a run that
// ended early it lists what was not reached.
std::vector<const ScriptCommand*> ScriptCursor::remaining() const {
    std::vector<const ScriptCommand*> rest;
    for (std::size_t i = next_; i < script_->commands.size(); ++i) rest.push_back(&script_->commands[i]);
    return rest;
}

}  // namespace host
