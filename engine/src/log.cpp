/*
 * Collects log lines in memory and, unless switched off, copies them to stderr. Both log() and
 * reportAssertion() build their text first and hand it to logLine(), which is where lines are
 * stored. The list grows until clearCapturedLog() empties it, and capturedLog() returns a
 * reference to that live list.
 */
#include "engine/log.h"

#include <cstdarg>
#include <cstdio>

namespace engine {
namespace {

struct LogState {
    std::vector<std::string> lines;
    bool toStderr = true;
};

LogState& state() {
    static LogState* s = new LogState();  // never destroyed: logging stays valid during static teardown
    return *s;
}

}  // namespace

void logLine(std::string_view line) {
    LogState& s = state();
    s.lines.emplace_back(line);
    if (s.toStderr) {
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fputc('\n', stderr);
    }
}

void log(const char* format, ...) {
    char stackBuffer[1024];
    va_list args;
    va_start(args, format);
    va_list copy;
    // The first vsnprintf uses up args, so a second pass needs its own copy, taken beforehand.
    // Each way out must end that copy.
    va_copy(copy, args);
    const int needed = std::vsnprintf(stackBuffer, sizeof stackBuffer, format, args);
    va_end(args);
    if (needed < 0) {
        va_end(copy);
        logLine("(unformattable log line)");
        return;
    }
    // The length returned leaves out the terminator: 1023 characters still fit, while 1024 take
    // the path below.
    if (static_cast<size_t>(needed) < sizeof stackBuffer) {
        va_end(copy);
        logLine(std::string_view(stackBuffer, static_cast<size_t>(needed)));
        return;
    }
    std::string big(static_cast<size_t>(needed) + 1, '\0');
    std::vsnprintf(big.data(), big.size(), format, copy);
    va_end(copy);
    // Drops the extra byte that held the terminator: 2000 characters use a buffer of 2001, cut
    // back to 2000.
    big.resize(static_cast<size_t>(needed));
    logLine(big);
}

std::string projectRelativePath(const char* file) {
    std::string_view path(file ? file : "?");
#ifdef SP_SOURCE_ROOT
    constexpr std::string_view root(SP_SOURCE_ROOT);
    // A path that does not start with the root is returned whole.
    if (path.substr(0, root.size()) == root) path.remove_prefix(root.size());
#endif
    return std::string(path);
}

void reportAssertion(std::string_view message, const char* file, const char* function, int line) {
    std::string text = "assertion failed: ";
    text += message;
    text += " (" + projectRelativePath(file) + ", " + (function ? function : "?") + ", line " +
            std::to_string(line) + ")";
    logLine(text);
}

const std::vector<std::string>& capturedLog() { return state().lines; }
void clearCapturedLog() { state().lines.clear(); }
void setLogToStderr(bool enabled) { state().toStderr = enabled; }

bool logContains(std::string_view fragment) {
    for (const std::string& line : state().lines)
        if (line.find(fragment) != std::string::npos) return true;
    return false;
}

}  // namespace engine
