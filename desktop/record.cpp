/*
 * Writes a run as a script and merges a script's setup lines back into the options, the two halves
 * of a replay. After open(), setup() gives the frame 0 lines, the input methods add one line each
 * and end() closes the file. They all write through line(), which falls silent after the first
 * failure. applyScriptSetup() works without a Recorder, on a script that has already been read.
 */
#include "record.h"

#include <cerrno>
#include <cstring>

namespace host {
namespace {

// A date with a four-digit year takes 10 characters and the closing zero; snprintf cuts anything
// longer than the buffer.
std::string dateText(const engine::Date& date) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
    return text;
}

bool sameDate(const engine::Date& a, const engine::Date& b) {
    return a.year == b.year && a.month == b.month && a.day == b.day;
}

const char* touchWord(engine::TouchPhase phase) {
    switch (phase) {
        case engine::TouchPhase::Began: return "down";
        case engine::TouchPhase::Moved: return "move";
        case engine::TouchPhase::Ended: return "up";
        case engine::TouchPhase::Cancelled: return "cancel";
    }
    // Reached only by a value outside the enum's four names.
    return "cancel";
}

// The words are those of the script's "launch" line, and the error messages reuse them. Level is
// tested first; 0 in both means the menu.
std::string launchText(int level, int tutorialStage) {
    if (level != 0) return "level " + std::to_string(level);
    if (tutorialStage != 0) return "tutorial " + std::to_string(tutorialStage);
    return "menu";
}

}  // namespace

Recorder::~Recorder() {
    // Closes the file when the run ended without end(), which sets file_ to null.
    if (file_) std::fclose(file_);
}

bool Recorder::open(const std::string& path, std::string& error) {
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) {
        error = "--record " + path + ": cannot write the file (" + std::strerror(errno) + ")";
        return false;
    }
    path_ = path;
    // The header is flushed at once, so a full disk can show up before the run starts and not at
    // its first input.
    if (std::fputs("# silentpetal --record: replay with --script (setup at frame 0, then the input)\n", file_) < 0 ||
        std::fflush(file_) != 0) {
        error = "--record " + path + ": cannot write the file (" + std::strerror(errno) + ")";
        std::fclose(file_);
        file_ = nullptr;
        return false;
    }
    return true;
}

void Recorder::line(std::uint64_t frame, const std::string& text) {
    // After one failed write nothing more is written, so the file has no gap in the middle; the
    // run itself goes on.
    if (!file_ || failed_) return;
    const std::string whole = std::to_string(frame) + " " + text + "\n";
    // Flushed line by line: a run that crashes leaves every input up to the crash in the file.
    if (std::fputs(whole.c_str(), file_) < 0 || std::fflush(file_) != 0) {
        failed_ = true;
        std::fprintf(stderr, "--record %s: writing failed (%s); the recording stops here\n", path_.c_str(),
                     std::strerror(errno));
    }
}

void Recorder::setup(std::uint32_t seed, const engine::Date& date, int level, int tutorialStage,
                     const std::vector<std::pair<std::string, std::string>>& store) {
    line(0, "seed " + std::to_string(seed));
    line(0, "date " + dateText(date));
    line(0, "launch " + launchText(level, tutorialStage));
    // Makes the replay start from an empty store, which the set lines below then fill, instead of
    // from the player's own data.
    line(0, "store memory");
    for (const auto& [key, value] : store) line(0, "set " + encodeSetting(key, value));
}

void Recorder::touches(std::uint64_t frame, engine::TouchPhase phase, const std::vector<engine::TouchPoint>& points) {
    std::string text = touchWord(phase);
    // All points of one event share a line, "down ID X Y ID X Y", so that the replay gives them as
    // one event again.
    for (const engine::TouchPoint& p : points)
        text += " " + std::to_string(p.id) + " " + scriptNumber(p.location.x) + " " + scriptNumber(p.location.y);
    line(frame, text);
}

void Recorder::key(std::uint64_t frame, engine::Key key) {
    line(frame, std::string("key ") + engine::keyName(key));
}

void Recorder::background(std::uint64_t frame) { line(frame, "background"); }
void Recorder::foreground(std::uint64_t frame) { line(frame, "foreground"); }

void Recorder::steer(std::uint64_t frame, const engine::SteeringKeys& keys) {
    line(frame, "steer " + std::to_string(keys.dx) + " " + std::to_string(keys.dy));
}

void Recorder::skill(std::uint64_t frame, int number) { line(frame, "skill " + std::to_string(number)); }

void Recorder::resize(std::uint64_t frame, int width, int height) {
    line(frame, "resize " + std::to_string(width) + " " + std::to_string(height));
}

void Recorder::frameTime(std::uint64_t frame, double dt) { line(frame, "dt " + scriptNumber(dt)); }

void Recorder::end(std::uint64_t frames) {
    // FRAMES is a count, and "end" stops before the frame it names: after 100 frames, 0 to 99, the
    // line is "100 end".
    line(frames, "end");
    // fclose stands before the failed_ test so that the file is closed even after a failed write,
    // while the message appears only if none was printed before.
    if (file_ && std::fclose(file_) != 0 && !failed_) {
        failed_ = true;
        std::fprintf(stderr, "--record %s: closing failed (%s)\n", path_.c_str(), std::strerror(errno));
    }
    // Keeps the destructor from closing the file twice and makes later calls to line() do nothing.
    file_ = nullptr;
}

// An option given on both sides must agree, and the script fills in what the command line left
// out. On false OPTIONS may be partly changed, for example with the seed taken over before the
// dates clash, so the caller must not run with it.
bool applyScriptSetup(const Script& script, Options& options, std::string& error) {
    const ScriptSetup& setup = script.setup;
    const auto fail = [&](int line, const std::string& why) {
        error = script.file + ":" + std::to_string(line) + ": " + why;
        return false;
    };
    if (setup.seed) {
        if (options.seed && *options.seed != *setup.seed)
            return fail(setup.seedLine, "the recording has seed " + std::to_string(*setup.seed) + ", --seed says " +
                                            std::to_string(*options.seed));
        options.seed = setup.seed;
    }
    if (setup.date) {
        if (options.date && !sameDate(*options.date, *setup.date))
            return fail(setup.dateLine,
                        "the recording has date " + dateText(*setup.date) + ", --date says " + dateText(*options.date));
        options.date = setup.date;
    }
    if (setup.launchGiven) {
        // Level and tutorial are compared as a pair: "launch level 3" agrees with --level 3, while
        // "launch menu" with --level 3 is an error. Neither option given is no conflict.
        const bool commandLine = options.level != 0 || options.tutorialStage != 0;
        if (commandLine && (options.level != setup.level || options.tutorialStage != setup.tutorialStage))
            return fail(setup.launchLine, "the recording launches " + launchText(setup.level, setup.tutorialStage) +
                                              ", the command line " +
                                              launchText(options.level, options.tutorialStage));
        options.level = setup.level;
        options.tutorialStage = setup.tutorialStage;
    }
    if (setup.memoryStore) {
        if (options.saveDir)
            return fail(setup.storeLine,
                        "the recording starts from its own store in memory; --save-dir cannot be used with it");
        options.memoryStore = true;
    }
    if (!setup.sets.empty()) {
        // The script's pairs come first and the command line's after them, so --set has the later
        // place for a key given in both.
        std::vector<std::pair<std::string, std::string>> sets = setup.sets;
        sets.insert(sets.end(), options.sets.begin(), options.sets.end());
        options.sets = std::move(sets);
    }
    return true;
}

}  // namespace host
