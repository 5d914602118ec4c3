// Shared pieces of the reader harnesses: scratch directories and resource roots, quiet logging,
// drawing through the offscreen renderer, and the list of broken promises a harness found.
//
// The harnesses (engine_readers.h, game_readers.h) are header-only so that the fuzz targets and
// the regression tests in tests/*/fuzz_regression_test.cpp run exactly the same code on a file.
#pragma once

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "engine/files.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/ref.h"
#include "engine/render_backends.h"

namespace fuzzing {

// What one input did: whether the reader accepted it, and every promise it broke (empty when
// the reader behaved). A fuzz target aborts on problems; a regression test expects none.
struct Outcome {
    bool accepted = false;
    std::vector<std::string> problems;

    void expect(bool condition, std::string_view what) {
        if (!condition) problems.emplace_back(what);
    }
    std::string describe() const {
        std::string text;
        for (const std::string& problem : problems) text += problem + "\n";
        return text;
    }
};

// A private directory, removed with everything in it when the holder goes. It goes under
// $SP_FUZZ_SCRATCH when set (scripts/fuzz points it at a folder it removes, so crashed runs leave
// nothing behind), else /dev/shm when there is one: the key-value store syncs every write, and
// tmpfs makes that free.
class ScratchDir {
public:
    explicit ScratchDir(const std::string& tag) {
        std::error_code ec;
        std::string base;
        if (const char* chosen = std::getenv("SP_FUZZ_SCRATCH"); chosen && chosen[0])
            base = chosen;
        else if (std::filesystem::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0)
            base = "/dev/shm";
        else
            base = std::filesystem::temp_directory_path(ec).string();
        if (base.empty()) base = "/tmp";
        std::filesystem::create_directories(base, ec);
        removeLeftovers(base);
        std::string pattern = base + "/sp-fuzz-" + tag + "-" + std::to_string(::getpid()) + "-XXXXXX";
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    ~ScratchDir() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    bool ok() const { return !path_.empty(); }
    const std::string& path() const { return path_; }
    std::string operator/(std::string_view name) const { return path_ + "/" + std::string(name); }

private:
    // A crashing input ends the process without destructors; the next harness removes what such
    // processes left ("sp-fuzz-TAG-PID-XXXXXX" of a PID that no longer runs).
    static void removeLeftovers(const std::string& base) {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(base, ec)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("sp-fuzz-", 0) != 0 || name.size() < 8 + 7) continue;
            const std::size_t dash = name.rfind('-');
            const std::size_t before = name.rfind('-', dash - 1);
            if (dash == std::string::npos || before == std::string::npos || before + 1 >= dash) continue;
            const std::string pid = name.substr(before + 1, dash - before - 1);
            if (pid.find_first_not_of("0123456789") != std::string::npos || pid.size() > 9) continue;
            if (::kill(static_cast<pid_t>(std::stol(pid)), 0) == 0 || errno != ESRCH) continue;
            std::filesystem::remove_all(entry.path(), ec);
        }
    }

    std::string path_;
};

inline bool writeFile(const std::string& path, const void* data, std::size_t size) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (size > 0) out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    return static_cast<bool>(out);
}

inline bool writeFile(const std::string& path, std::string_view text) {
    return writeFile(path, text.data(), text.size());
}

inline void removeFile(const std::string& path) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
}

// Log lines would cost most of the time and fill the capture: mute them unless SP_FUZZ_LOG is
// set (handy while looking at one crashing input).
inline void quietLogs() {
    const char* wanted = std::getenv("SP_FUZZ_LOG");
    engine::setLogToStderr(wanted && wanted[0] && wanted[0] != '0');
}

// Call once per input: the capture keeps every line until cleared.
inline void startInput() { engine::clearCapturedLog(); }

// Objects counted by Ref must all be gone once the input is done (the pool drained).
inline void expectNoRefLeak(Outcome& outcome, std::size_t before) {
    engine::ReleasePool::drain();
    const std::size_t after = engine::Ref::liveCount();
    if (after != before)
        outcome.problems.push_back(std::to_string(after) + " Ref objects alive after the input, " +
                                   std::to_string(before) + " before");
}

// Switches the process-wide resource root to a scratch one for the harness's lifetime.
class ScratchRoot {
public:
    explicit ScratchRoot(const std::string& tag) : dir_(tag), previous_(engine::Files::resourceRoot()) {}
    ~ScratchRoot() { engine::Files::setResourceRoot(previous_); }
    ScratchRoot(const ScratchRoot&) = delete;
    ScratchRoot& operator=(const ScratchRoot&) = delete;

    bool ok() const { return dir_.ok(); }
    void use() const { engine::Files::setResourceRoot(dir_.path()); }
    std::string path(std::string_view name) const { return dir_ / name; }
    bool write(std::string_view name, const void* data, std::size_t size) const {
        return writeFile(path(name), data, size);
    }
    bool write(std::string_view name, std::string_view text) const { return writeFile(path(name), text); }

private:
    ScratchDir dir_;
    std::string previous_;
};

// One frame of NODE through the offscreen renderer the screenshots use, so the real drawing code
// meets what the file asked for. A renderer of its own each time: one kept for the process would
// hold uploads past the input, and libFuzzer then runs a full leak scan after every input.
inline void drawOffscreen(engine::Node& node, const engine::Affine& view = engine::Affine()) {
    const std::unique_ptr<engine::OutputRenderer> renderer = engine::createOffscreenRenderer(80, 48);
    if (!renderer) return;
    renderer->beginFrame();
    node.visit(*renderer, view);
    renderer->endFrame();
}

// What a fuzz target does with an outcome: a broken promise is a crash for libFuzzer.
inline void dieOnProblems(const Outcome& outcome, const char* target) {
    if (outcome.problems.empty()) return;
    std::fprintf(stderr, "%s: the reader broke a promise:\n%s", target, outcome.describe().c_str());
    std::abort();
}

}  // namespace fuzzing
