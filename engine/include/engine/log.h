// Logging and non-fatal assertion reports.
//
// Every line goes to standard error (unless muted) and to an in-memory capture that tests and the
// host's --dump read. Assertion reports log and return: nothing in the engine or the game aborts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

// printf-style; one call is one line (a trailing newline is not needed).
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logLine(std::string_view line);

// Logs "assertion failed: MESSAGE (FILE, FUNCTION, line N)" with FILE relative to the project root.
void reportAssertion(std::string_view message, const char* file, const char* function, int line);

// The capture keeps every line since the last clear, in order.
const std::vector<std::string>& capturedLog();
void clearCapturedLog();
bool logContains(std::string_view fragment);

// Standard error output can be muted (tests keep their output readable); the capture always runs.
void setLogToStderr(bool enabled);

// Strips the project root from a compiler-provided path so reports read the same on every machine.
std::string projectRelativePath(const char* file);

}  // namespace engine

// Non-fatal check: when COND is false, reports MESSAGE with the file, function and line, then goes on.
#define ENGINE_ASSERT(cond, message)                                                  \
    do {                                                                              \
        if (!(cond)) ::engine::reportAssertion((message), __FILE__, __func__, __LINE__); \
    } while (false)
