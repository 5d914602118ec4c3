// Where the log goes for one run of the host. Standard error gets warnings and errors only,
// unless --verbose or SILENTPETAL_LOG=debug|info|warning|error says otherwise. A window session
// also writes every line to a log file in the data folder ("logs/silentpetal.log"; the last few
// sessions are kept as silentpetal.1.log, ...). Headless runs write no file: tests and QA read the
// in-memory capture and the dump.
#pragma once

#include <string>

#include "options.h"

namespace host {

inline constexpr int kKeptLogSessions = 5;  // the current one and four before it

// Sets the standard-error threshold; returns the log file opened ("" when none).
std::string setUpLogging(const Options& options);
// Flushes and closes the log file.
void finishLogging();

// Shifts silentpetal.log to silentpetal.1.log, ... in FOLDER, dropping the oldest beyond KEEP;
// returns the path for the new session's file.
std::string rotateLogFiles(const std::string& folder, int keep);

}  // namespace host
