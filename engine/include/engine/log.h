// Logging and non-fatal assertion reports.
//
// Every line goes to an in-memory capture that tests and the host's --dump read, to standard error
// when its level reaches the standard-error threshold (and standard error is not muted), and to
// the log file when one is open. Assertion reports log and return: nothing in the engine or the
// game aborts.
//
// Levels: the game's progress lines are Info; a problem the player or the packager could act on
// (a missing or broken file, no audio device, a save that cannot be written, a programming fault
// the engine caught) is a Warning; assertion reports are Errors; platform chatter is Debug.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Debug, Info, Warning, Error };

// printf-style; one call is one line (a trailing newline is not needed).
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));                 // Info
void logWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logDebug(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logLine(std::string_view line, LogLevel level = LogLevel::Info);

// Logs "assertion failed: MESSAGE (FILE, FUNCTION, line N)" with FILE relative to the project root.
void reportAssertion(std::string_view message, const char* file, const char* function, int line);

// The capture keeps the lines since the last clear, in order, up to a bound: past it the oldest
// lines are dropped (a long session would otherwise grow without end).
const std::vector<std::string>& capturedLog();
void clearCapturedLog();
bool logContains(std::string_view fragment);
inline constexpr std::size_t kCapturedLogLimit = 100000;
// Lines dropped from the front of the capture since the last clear.
std::size_t droppedLogLines();

// Standard error output can be muted (tests keep their output readable); the capture always runs.
void setLogToStderr(bool enabled);
// Lines below LEVEL stay off standard error (default: Info, every line but Debug).
void setStderrLogLevel(LogLevel level);
LogLevel stderrLogLevel();
// "debug", "info", "warning" or "error"; false for anything else.
bool parseLogLevel(std::string_view name, LogLevel& level);

// Every line from now on is also appended to PATH (buffered; Warnings and Errors are flushed at
// once). False with nothing changed when the file cannot be opened. closeLogFile flushes.
bool openLogFile(const std::string& path);
void closeLogFile();

// Strips the project root from a compiler-provided path so reports read the same on every machine.
std::string projectRelativePath(const char* file);

}  // namespace engine

// Non-fatal check: when COND is false, reports MESSAGE with the file, function and line, then goes on.
#define ENGINE_ASSERT(cond, message)                                                  \
    do {                                                                              \
        if (!(cond)) ::engine::reportAssertion((message), __FILE__, __func__, __LINE__); \
    } while (false)
