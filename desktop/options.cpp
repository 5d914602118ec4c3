/*
 * Reads the command line into Options and holds the help and version texts. parseOptions() makes a
 * Parser for one call; its run() walks the arguments, one() sorts each into a flag or an option
 * with a value, and the value is checked before it counts as good. The first error stops the walk
 * and is returned in the result, so a caller must look at the error before it uses the options.
 * Nothing is printed or opened here.
 */
#include "options.h"

#include <charconv>
#include <limits>
#include <set>
#include <string_view>

#include "engine/kvstore.h"

#ifndef SP_VERSION
// Used when the build does not define SP_VERSION; a definition has to be a string literal or
// another type that can be added to a std::string.
#define SP_VERSION "unknown"
#endif

namespace host {
namespace {

constexpr int kMaxFrames = std::numeric_limits<int>::max();

// Takes the whole text or fails: "12x" stops before its end and is refused, as are an empty text
// and a number too large for Int. OUT may already be written on failure, since "12x" leaves 12 in
// it. With an unsigned Int a minus sign is refused too.
template <class Int>
bool parseInteger(std::string_view text, Int& out) {
    if (text.empty() || text.front() == '+') return false;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), out);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

// Both ends are included. A number outside the range is still left in OUT, so 31 for a limit of 30
// returns false with OUT at 31.
bool parseRange(std::string_view text, int low, int high, int& out) {
    return parseInteger(text, out) && out >= low && out <= high;
}

// State of one pass over the arguments. The methods share index_ and result_, and run() moves the
// result out, so a Parser is good for one run only.
class Parser {
public:
    Parser(int argc, const char* const* argv) : argc_(argc), argv_(argv) {}

    ParseResult run() {
        // Starts at 1 to skip the program's name. takeValue() moves index_ on as well when a value
        // stands in its own argument.
        for (index_ = 1; index_ < argc_ && result_.error.empty(); ++index_) one(argv_[index_]);
        // Checked after the walk because the two may come in either order. 0 means not given, and
        // neither option accepts 0 as a value.
        if (result_.error.empty() && result_.options.level != 0 && result_.options.tutorialStage != 0)
            result_.error = "--level and --tutorial cannot be used together";
        // A member is not moved by a plain return, so without std::move the options and their
        // strings would be copied.
        return std::move(result_);
    }

private:
    void fail(const std::string& message) {
        // The first message stays, as it names the cause; a later one cannot replace it.
        if (result_.error.empty()) result_.error = message;
    }

    // "--name=value" or "--name value".
    bool takeValue(std::string_view name, std::string_view inlineValue, bool hasInline, std::string& value) {
        // Of the two forms the inline one wins and leaves index_ alone, so the next argument is
        // read as an option of its own.
        if (hasInline) {
            value.assign(inlineValue);
        } else if (index_ + 1 < argc_) {
            // Takes the next argument whatever it looks like: "--script --dump" makes "--dump" the
            // script path. The increment keeps run() from reading the value again as an option.
            value = argv_[++index_];
        } else {
            fail(std::string(name) + " needs a value");
            return false;
        }
        // Catches "--dump=" as well as an empty argument after "--dump".
        if (value.empty()) {
            fail(std::string(name) + " needs a non-empty value");
            return false;
        }
        return true;
    }

    bool once(std::string_view name) {
        // The only repeatable option; its pairs add up in the list instead of replacing each
        // other.
        if (name == "--set") return true;
        // The name comes without its value, so "--seed=1 --seed 2" is caught as a repeat. insert()
        // reports false in second when the name was already there.
        if (!seen_.insert(std::string(name)).second) {
            fail(std::string(name) + " is given twice");
            return false;
        }
        return true;
    }

    void one(std::string_view arg) {
        if (arg == "-h") arg = "--help";  // the one short option, as most programs have it
        // The length test refuses a bare "--", which would otherwise pass as an option with an
        // empty name.
        if (arg.size() < 3 || arg.substr(0, 2) != "--") {
            fail("unexpected argument \"" + std::string(arg) + "\"");
            return;
        }
        std::string_view name = arg;
        std::string_view inlineValue;
        // Splits at the first '=' only, so "--set=A=B" gives the name "--set" and the value "A=B".
        const std::size_t eq = arg.find('=');
        const bool hasInline = eq != std::string_view::npos;
        if (hasInline) {
            name = arg.substr(0, eq);
            inlineValue = arg.substr(eq + 1);
        }

        Options& o = result_.options;
        // Flags are handled apart because they take no value: the argument after one stays an
        // option of its own. The conditional below picks one of four bools and sets it, with
        // --headless as the last case, so a flag added to this test needs its own case there.
        if (name == "--help" || name == "--headless" || name == "--version" || name == "--verbose") {
            if (hasInline) return fail(std::string(name) + " takes no value");
            if (!once(name)) return;
            (name == "--help"      ? result_.help
             : name == "--version" ? result_.version
             : name == "--verbose" ? o.verbose
                                   : o.headless) = true;
            return;
        }

        // Names that take a value. Each needs a branch in the chain below, since a name listed
        // here without one would be accepted and then ignored.
        static const std::set<std::string_view> kValued = {
            "--frames", "--script", "--screenshot", "--dump",  "--save-dir", "--set",
            "--seed",   "--date",   "--level",      "--tutorial", "--resources", "--record", "--lang"};
        // Tested before the value is taken, so a misspelt option is reported as unknown and not as
        // lacking a value.
        if (kValued.count(name) == 0) return fail("unknown option \"" + std::string(name) + "\"");
        if (!once(name)) return;
        std::string value;
        if (!takeValue(name, inlineValue, hasInline, value)) return;

        if (name == "--frames") {
            // Parsed into a local so that o.frames stays unset until the number is good. The hosts
            // tell "not given" from 0, and with 0 a headless run goes through no frame at all.
            int frames = 0;
            if (!parseRange(value, 0, kMaxFrames, frames))
                return fail("--frames wants a whole number of frames, 0 or more, not \"" + value + "\"");
            o.frames = frames;
        } else if (name == "--script") {
            o.scriptPath = value;
        } else if (name == "--screenshot") {
            o.screenshotPath = value;
        } else if (name == "--dump") {
            o.dumpPath = value;
        } else if (name == "--save-dir") {
            o.saveDir = value;
        } else if (name == "--set") {
            // Again the first '=' splits: "A=B=C" stores "B=C" under A, and "A=" stores an empty
            // value. Only a missing '=' is an error.
            const std::size_t at = value.find('=');
            if (at == std::string::npos) return fail("--set wants KEY=VALUE, not \"" + value + "\"");
            std::string key = value.substr(0, at);
            // Checked here so that a bad key ends the program with a message before any store is
            // involved.
            if (!engine::KeyValueStore::isValidKey(key))
                return fail("--set: \"" + key + "\" is not a store key (1 to 64 printable ASCII characters, no spaces)");
            o.sets.emplace_back(std::move(key), value.substr(at + 1));
        } else if (name == "--lang") {
            // Goes into the same list as --set, in command-line order: after "--set LANGUAGE=zh
            // --lang en" the list holds zh first, then en.
            if (value != "zh" && value != "en") return fail("--lang wants zh or en, not \"" + value + "\"");
            // The player's choice, as the settings pop-up stores it.
            o.sets.emplace_back("LANGUAGE", value);
        } else if (name == "--seed") {
            // The type sets the range: 4294967296 does not fit 32 bits and "-1" has a sign, so
            // both fail in parseInteger().
            std::uint32_t seed = 0;
            if (!parseInteger(std::string_view(value), seed))
                return fail("--seed wants a whole number from 0 to 4294967295, not \"" + value + "\"");
            o.seed = seed;
        } else if (name == "--date") {
            // As with the frames, the option is set only once the text has proved to be a date.
            engine::Date date;
            if (!engine::Calendar::parseDate(value.c_str(), date))
                return fail("--date wants a real date as YYYY-MM-DD, not \"" + value + "\"");
            o.date = date;
        } else if (name == "--level") {
            // Written straight into the options, so a refused level such as 31 stays there. That
            // does no harm as long as the error is checked first.
            if (!parseRange(value, 1, 30, o.level)) return fail("--level wants a level from 1 to 30, not \"" + value + "\"");
        } else if (name == "--tutorial") {
            if (!parseRange(value, 1, 3, o.tutorialStage))
                return fail("--tutorial wants a stage from 1 to 3, not \"" + value + "\"");
        } else if (name == "--resources") {
            o.resourcesDir = value;
        } else if (name == "--record") {
            o.recordPath = value;
        }
    }

    int argc_;
    // Borrowed from the caller, not copied; values and names that outlive the parse are stored as
    // strings.
    const char* const* argv_;
    // The argument being read, moved by both run() and takeValue().
    int index_ = 1;
    // Full names of the options met so far, without values; "-h" is entered as "--help", so the
    // two together count as a repeat.
    std::set<std::string> seen_;
    ParseResult result_;
};

}  // namespace

ParseResult parseOptions(int argc, const char* const* argv) { return Parser(argc, argv).run(); }

std::string versionText() { return std::string("silentpetal ") + SP_VERSION + "\n"; }

// PROGRAM may be null or empty; the usage line then shows the plain name.
std::string usageText(const char* program) {
    std::string text = "usage: ";
    text += program && *program ? program : "silentpetal";
    // A raw string, printed as it stands, so blanks and line breaks count. Nothing ties it to the
    // code: an option added to one() has to be described here by hand, and figures such as 800 x
    // 480, 600 frames and 5 sessions repeat constants in hosts.h and log_setup.h and must change
    // with them.
    text += R"( [options]

Runs Silent Petal in a window (800 x 480, resizable; the picture keeps its shape; F11 or
Alt+Enter: fullscreen). Keys: arrows/WASD steer (and start a level waiting for its tap), 1-5
skills, P pause, Enter/Space confirm, Escape/Backspace back, F1 menu. A gamepad: left stick or
d-pad steer, X Y LB RB and the right trigger the skills 1-5, A confirm, B back, Start pause. A play session (none of --script, --frames, --screenshot, --dump)
remembers the window's size and fullscreen in $XDG_CONFIG_HOME/silentpetal/window.conf
(else ~/.config/silentpetal/window.conf). QA options:
  --headless              no window; virtual time at exactly 60 frames per second
  --frames N              stop after N frames (headless default: the script's "end" frame,
                          else its last frame + 1, or 600 without a script; the window
                          stops at a script's "end" too)
  --script FILE           timed input, one command per line (see below)
  --record FILE           write the run's setup and input to FILE as a script, line by line;
                          "--script FILE --headless" replays it frame for frame (the window's
                          frame times go in as dt lines)
  --screenshot PATH       PNG of the last frame (headless: through the offscreen renderer)
  --dump PATH             JSON of the final state (scenes, node tree, log, sounds, store keys)
  --save-dir DIR          where the key-value store lives (window default: the user data
                          directory; headless default: a fresh store in memory)
  --set KEY=VALUE         write a store key before the start (repeatable)
  --lang zh|en            show the game in Chinese or English (stores LANGUAGE, as the
                          settings pop-up does; without it the stored choice holds, else Chinese)
  --seed N                seed of the random streams (headless default 1)
  --date YYYY-MM-DD       the calendar date the game sees
  --level N               start level N (1..30) through the loading scene
  --tutorial STAGE        start tutorial stage STAGE (1..3) through the loading scene
  --resources DIR         resource folder (else $SILENTPETAL_RESOURCES, else ../resources next
                          to the program, else the source tree's resources/)
  --verbose               every log line on standard error (else warnings and errors only;
                          SILENTPETAL_LOG=debug|info|warning|error sets the level too)
  --version               the program's name and version
  -h, --help              this text
Every option with a value takes it as "--option VALUE" or as "--option=VALUE".

Script lines: "FRAME COMMAND ARGS"; '#' starts a comment, blank lines are ignored.
  down ID X Y [ID X Y ...]                  touches ID go down at design point (X, Y), origin
  move ID X Y [...] | up ID X Y [...]       bottom-left; several touches make one event
  cancel ID X Y [...]                       touches cancelled
  tap X Y                                   touch 0 down and up in the same frame
  key back|menu|pause|confirm               the back key (Escape), menu key (F1), pause key (P)
                                            or confirm key (Enter, Space)
  background | foreground                   the application leaves / comes back
  steer DX DY                               the held steering direction from now on, DX and DY
                                            -1, 0 or 1 (+x right, +y up), as arrows / WASD;
                                            one going down also starts a level that waits
                                            for its start tap
  skill N                                   skill key N (1..5), as the keys 1 to 5
  dt SECONDS                                frame F runs for SECONDS instead of 1/60 s
  pad press|down|up BUTTON                  a gamepad button pressed (down and up), held down or
                                            let go: a b x y lb rb rt start up down left right
  pad stick X Y                             the gamepad's left stick, each -1..1 (+y up)
  resize W H                                the frame (the window) becomes W x H pixels; the
                                            picture keeps its shape between black bars
  fullscreen                                the window switches fullscreen on or off, as F11
                                            and Alt+Enter (no effect headless)
  screenshot PATH | dump PATH               write the last finished frame / the state now
  end                                       the run stops before frame F (nothing may follow)
FRAME counts from 0, the first frame; lines must come in frame order. The commands of frame F
are applied just before frame F runs, so touches and keys reach the game in frame F, and a
screenshot or dump at F shows the state after frames 0..F-1 (F frames). "--frames N" equals a
final "N screenshot" / "N dump". Trace lines (SILENTPETAL_TRACE=1 adds the engine trace to the
dump) number frames from 1, so script frame F appears there as F + 1.
Setup lines, at frame 0, stand for options; --record starts every recording with them:
  seed N | date YYYY-MM-DD                  as --seed / --date
  launch menu|level N|tutorial STAGE        as no launch option, --level N, --tutorial STAGE
  store memory                              the store starts empty in memory (also in the
                                            window; not with --save-dir)
  set KEY=VALUE                             as --set, with %XX for '%', '#', '=', blanks and
                                            bytes outside printable ASCII
A command line option that says otherwise than a setup line is an error; --set is applied after
the set lines. Without --frames a script with "end" runs exactly to it.
The game's log: a window session writes every line to logs/silentpetal.log in the data folder
(the --save-dir folder, else $XDG_DATA_HOME/silentpetal or ~/.local/share/silentpetal); the
last 5 sessions are kept (silentpetal.1.log is the one before). Headless runs keep the log in
memory for the dump only.
SILENTPETAL_WRITE_LOG=PATH appends a journal to PATH for crash tests: "frame N" as frame N
starts, "begin KEY TEXT" before and "done KEY TEXT" after each store write that reaches the file.

Exit status: 0 done, 1 no resource folder was found, an output (a --record file too) could not
be written or the window could not open, 2 bad options, a bad script or a --record file that cannot be created.
)";
    return text;
}

}  // namespace host
