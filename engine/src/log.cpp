/*
 * Sends each log line to a bounded in-memory capture and, when enabled, to stderr and a log file.
 * The printf-style functions pass through formatted() to logLine(), which does the writing. The
 * level setting filters stderr only; the capture and the file receive lines of every level. The
 * shared LogState has no lock, so callers must not log from two threads at once.
 */
#include "engine/log.h"

#include <cstdarg>
#include <cstdio>
#include <utility>

namespace engine {
namespace {

// Dropping a tenth at a time keeps the cost of the bound to one move per many lines.
constexpr std::size_t kDropChunk = kCapturedLogLimit / 10;
constexpr std::size_t kLogFileBuffer = 64 * 1024;

struct LogState {
    std::vector<std::string> lines;
    // Lines discarded from the front of the capture since it was last cleared; add lines.size()
    // for the total logged in that time.
    std::size_t dropped = 0;
    bool toStderr = true;
    LogLevel stderrLevel = LogLevel::Info;
    // Owned here and closed by closeLogFile(); null means no file is open.
    std::FILE* file = nullptr;
};

LogState& state() {
    static LogState* s = new LogState();  // never destroyed: logging stays valid during static teardown
    return *s;
}

void capture(LogState& s, std::string_view line) {
    if (s.lines.size() >= kCapturedLogLimit) {
        // Makes room before appending, so the capture never exceeds its limit. A limit of 1000
        // would drop the oldest 100 and then hold 901 lines.
        s.lines.erase(s.lines.begin(), s.lines.begin() + static_cast<std::ptrdiff_t>(kDropChunk));
        s.dropped += kDropChunk;
    }
    s.lines.emplace_back(line);
}

void formatted(LogLevel level, const char* format, va_list args) {
    char stackBuffer[1024];
    va_list copy;
    // The first vsnprintf uses up args, so a second pass for a long line needs its own copy. Each
    // return path must end that copy.
    va_copy(copy, args);
    const int needed = std::vsnprintf(stackBuffer, sizeof stackBuffer, format, args);
    if (needed < 0) {
        va_end(copy);
        logLine("(unformattable log line)", level);
        return;
    }
    // The returned length leaves out the terminator, so 1023 characters still fit the stack buffer
    // and 1024 go to the heap.
    if (static_cast<size_t>(needed) < sizeof stackBuffer) {
        va_end(copy);
        logLine(std::string_view(stackBuffer, static_cast<size_t>(needed)), level);
        return;
    }
    std::string big(static_cast<size_t>(needed) + 1, '\0');
    std::vsnprintf(big.data(), big.size(), format, copy);
    va_end(copy);
    // Cuts off the extra byte that vsnprintf needed for its terminator.
    big.resize(static_cast<size_t>(needed));
    logLine(big, level);
}

}  // namespace

void logLine(std::string_view line, LogLevel level) {
    LogState& s = state();
    capture(s, line);
    if (s.toStderr && level >= s.stderrLevel) {
        // one write per line: lines from a crash that follows are never half out
        std::string out(line);
        out += '\n';
        std::fwrite(out.data(), 1, out.size(), stderr);
    }
    if (s.file) {
        std::fwrite(line.data(), 1, line.size(), s.file);
        std::fputc('\n', s.file);
        // Lesser levels may wait in the stdio buffer; a warning pushes them out along with itself.
        if (level >= LogLevel::Warning) std::fflush(s.file);
    }
}

void log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    formatted(LogLevel::Info, format, args);
    va_end(args);
}

void logWarning(const char* format, ...) {
    va_list args;
    va_start(args, format);
    formatted(LogLevel::Warning, format, args);
    va_end(args);
}

void logDebug(const char* format, ...) {
    va_list args;
    va_start(args, format);
    formatted(LogLevel::Debug, format, args);
    va_end(args);
}

std::string projectRelativePath(const char* file) {
    std::string_view path(file ? file : "?");
#ifdef SP_SOURCE_ROOT
    constexpr std::string_view root(SP_SOURCE_ROOT);
    if (path.substr(0, root.size()) == root) path.remove_prefix(root.size());
#endif
    return std::string(path);
}

// Only logs the failure; control returns to the caller.
void reportAssertion(std::string_view message, const char* file, const char* function, int line) {
    std::string text = "assertion failed: ";
    text += message;
    text += " (" + projectRelativePath(file) + ", " + (function ? function : "?") + ", line " +
            std::to_string(line) + ")";
    logLine(text, LogLevel::Error);
}

// Refers to the live list, which the next log line can reallocate or trim, so copy it before
// logging while reading.
const std::vector<std::string>& capturedLog() { return state().lines; }
void clearCapturedLog() {
    state().lines.clear();
    state().dropped = 0;
}
std::size_t droppedLogLines() { return state().dropped; }
void setLogToStderr(bool enabled) { state().toStderr = enabled; }
void setStderrLogLevel(LogLevel level) { state().stderrLevel = level; }
LogLevel stderrLogLevel() { return state().stderrLevel; }

// Names match exactly, in lower case; an unknown name leaves level untouched.
bool parseLogLevel(std::string_view name, LogLevel& level) {
    static constexpr std::pair<std::string_view, LogLevel> kNames[] = {
        {"debug", LogLevel::Debug}, {"info", LogLevel::Info}, {"warning", LogLevel::Warning}, {"error", LogLevel::Error}};
    for (const auto& [text, value] : kNames) {
        if (name == text) {
            level = value;
            return true;
        }
    }
    return false;
}

bool openLogFile(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "w");
    // The earlier log file is still open at this point, so a failed open leaves logging to it
    // unchanged.
    if (!file) return false;
    // The buffer has to be set before anything else is done with the stream.
    std::setvbuf(file, nullptr, _IOFBF, kLogFileBuffer);
    closeLogFile();
    state().file = file;
    return true;
}

void closeLogFile() {
    LogState& s = state();
    if (!s.file) return;
    std::fclose(s.file);
    s.file = nullptr;
}

// Searches only the lines still captured, so text in dropped lines is not found.
bool logContains(std::string_view fragment) {
    for (const std::string& line : state().lines)
        if (line.find(fragment) != std::string::npos) return true;
    return false;
}

}  // namespace engine
