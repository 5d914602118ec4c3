/*
 * Sets how much goes to standard error and, for a window session, opens a log file after moving
 * older ones up by one number. setUpLogging() runs once before the host starts and finishLogging()
 * after it has returned. A folder that cannot be used costs the log file, not the run.
 */
#include "log_setup.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "engine/kvstore.h"
#include "engine/log.h"

namespace host {
namespace {

namespace fs = std::filesystem;

fs::path sessionFile(const fs::path& folder, int index) {
    return folder / (index == 0 ? std::string("silentpetal.log") : "silentpetal." + std::to_string(index) + ".log");
}

engine::LogLevel chosenLevel(const Options& options) {
    if (options.verbose) return engine::LogLevel::Debug;
    engine::LogLevel level = engine::LogLevel::Warning;
    if (const char* env = std::getenv("SILENTPETAL_LOG"); env && *env) {
        if (!engine::parseLogLevel(env, level)) {
            engine::logWarning("SILENTPETAL_LOG=\"%s\" is not debug, info, warning or error; showing warnings", env);
            // Set again so that the result is Warning whatever the failed parse left in it.
            level = engine::LogLevel::Warning;
        }
    }
    return level;
}

}  // namespace

std::string rotateLogFiles(const std::string& folder, int keep) {
    const fs::path dir(folder);
    std::error_code ec;
    // With KEEP 5 this drops silentpetal.4.log, which frees the name for the first rename.
    fs::remove(sessionFile(dir, keep - 1), ec);
    // From the oldest down, 3 to 4 first and 0 to 1 last, so that no file lands on one that has
    // yet to move.
    for (int i = keep - 2; i >= 0; --i) {
        if (fs::exists(sessionFile(dir, i), ec)) fs::rename(sessionFile(dir, i), sessionFile(dir, i + 1), ec);
    }
    return sessionFile(dir, 0).string();
}

std::string setUpLogging(const Options& options) {
    engine::setStderrLogLevel(chosenLevel(options));
    if (options.headless) return {};
    const std::string data = options.saveDir ? *options.saveDir : engine::KeyValueStore::defaultDirectory();
    if (data.empty()) return {};
    const fs::path folder = fs::path(data) / "logs";
    std::error_code ec;
    fs::create_directories(folder, ec);
    const std::string path = rotateLogFiles(folder.string(), kKeptLogSessions);
    if (!engine::openLogFile(path)) {
        engine::logWarning("log: cannot write %s; this session keeps no log file", path.c_str());
        return {};
    }
    return path;
}

void finishLogging() { engine::closeLogFile(); }

}  // namespace host
