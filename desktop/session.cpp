#include "session.h"

#include <cstdlib>
#include <fstream>
#include <random>
#include <string_view>

#include "AppDelegate.h"
#include "dump.h"
#include "engine/director.h"
#include "engine/kvstore.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/screenshot.h"

namespace host {
namespace {

const char* phaseWord(engine::TouchPhase phase) {
    switch (phase) {
        case engine::TouchPhase::Began: return "began";
        case engine::TouchPhase::Moved: return "moved";
        case engine::TouchPhase::Ended: return "ended";
        case engine::TouchPhase::Cancelled: return "cancelled";
    }
    return "?";
}

bool traceRequested() {
    const char* value = std::getenv("SILENTPETAL_TRACE");
    return value && *value && std::string_view(value) != "0";
}

bool writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
        engine::log("dump \"%s\": cannot write the file", path.c_str());
        return false;
    }
    return true;
}

}  // namespace

Session::Session(const Options& options, const Script& script, bool headless)
    : options_(options), script_(script), headless_(headless), cursor_(script) {}

Session::~Session() {
    runtime_.shutdown();
    engine::KeyValueStore::shared().close();
    engine::Calendar::clearFixedDate();
}

void Session::prepare() {
    // Headless runs are reproducible by default; a player's window gets fresh randomness.
    if (options_.seed)
        seed_ = *options_.seed;
    else
        seed_ = headless_ ? 1u : std::random_device{}();
    engine::Random::seedAll(seed_);
    if (options_.date) engine::Calendar::setFixedDate(*options_.date);

    engine::KeyValueStore& store = engine::KeyValueStore::shared();
    if (options_.saveDir) {
        store.open(*options_.saveDir);
    } else if (!headless_) {
        store.open(engine::KeyValueStore::defaultDirectory());
    }
    // Headless without --save-dir keeps the store in memory: a QA run never touches a player's save
    // and never depends on one.
    for (const auto& [key, value] : options_.sets) store.setText(key, value);

    if (traceRequested()) runtime_.setTrace(true);
    AppDelegate::setLaunchRequest(LaunchRequest{options_.level, options_.tutorialStage});
}

void Session::start(int frameWidth, int frameHeight) {
    if (!runtime_.startRenderer(frameWidth, frameHeight, createGameApplication))
        engine::log("host: the game did not start");
}

void Session::applyScript() {
    for (const ScriptCommand* command : cursor_.take(frames_)) {
        if (ended())
            reportNotReached(*command);
        else
            apply(*command);
    }
}

void Session::applyFinalScript() {
    for (const ScriptCommand* command : cursor_.take(frames_)) {
        if (command->kind == ScriptCommand::Kind::Screenshot || command->kind == ScriptCommand::Kind::Dump)
            apply(*command);
        else
            reportNotReached(*command);
    }
}

void Session::reportNotReached(const ScriptCommand& command) const {
    engine::log("script %s:%d: %s at frame %llu not reached (the run stopped after %llu frames)", script_.file.c_str(),
                command.line, scriptCommandName(command.kind), static_cast<unsigned long long>(command.frame),
                static_cast<unsigned long long>(frames_));
}

void Session::runFrame(double dt) {
    engine::Director& director = runtime_.director();
    // A stopped drawing loop drops the touches and keys queued for this frame.
    if (!director.isAnimating()) {
        for (auto it = inputs_.rbegin(); it != inputs_.rend() && it->frame == frames_; ++it)
            if (it->what != "background" && it->what != "foreground") it->dropped = true;
    }
    writeLog_.frame(frames_);
    if (headless_)
        runtime_.stepFrame();
    else
        director.runFrame(dt);
    ++frames_;
}

void Session::apply(const ScriptCommand& c) {
    using Kind = ScriptCommand::Kind;
    const std::vector<engine::TouchPoint> point{engine::TouchPoint{c.id, engine::Point(c.x, c.y)}};
    switch (c.kind) {
        case Kind::Down: touches(engine::TouchPhase::Began, point, "script"); break;
        case Kind::Move: touches(engine::TouchPhase::Moved, point, "script"); break;
        case Kind::Up: touches(engine::TouchPhase::Ended, point, "script"); break;
        case Kind::Tap:
            touches(engine::TouchPhase::Began, point, "script");
            touches(engine::TouchPhase::Ended, point, "script");
            break;
        case Kind::KeyBack: key(engine::Key::Back, "script"); break;
        case Kind::KeyMenu: key(engine::Key::Menu, "script"); break;
        case Kind::Background: background("script"); break;
        case Kind::Foreground: foreground("script"); break;
        case Kind::Screenshot: screenshot(c.path); break;
        case Kind::Dump: dump(c.path); break;
    }
}

// --- Input --------------------------------------------------------------------------------------

void Session::record(InputRecord input) {
    if (inputs_.size() >= kMaxInputRecords) inputs_.erase(inputs_.begin());
    inputs_.push_back(std::move(input));
}

void Session::touches(engine::TouchPhase phase, const std::vector<engine::TouchPoint>& points, const char* source) {
    if (points.empty()) return;
    record(InputRecord{frames_, source, phaseWord(phase), points});
    runtime_.touches(phase, points);
}

void Session::key(engine::Key key, const char* source) {
    record(InputRecord{frames_, source, key == engine::Key::Back ? "back" : "menu", {}});
    if (key == engine::Key::Back)
        runtime_.keyBack();
    else
        runtime_.keyMenu();
}

void Session::background(const char* source) {
    record(InputRecord{frames_, source, "background", {}});
    inBackground_ = true;
    runtime_.background();
}

void Session::foreground(const char* source) {
    record(InputRecord{frames_, source, "foreground", {}});
    inBackground_ = false;
    runtime_.foreground();
}

// --- Outputs ------------------------------------------------------------------------------------

bool Session::screenshot(const std::string& path) {
    const bool ok = frames_ > 0 && engine::Screenshot::saveFrame(runtime_.renderer(), path);
    if (frames_ == 0) engine::log("screenshot \"%s\": no frame has been drawn yet", path.c_str());
    if (!ok) ++failedOutputs_;
    return ok;
}

bool Session::dump(const std::string& path) {
    const bool ok = writeFile(path, dumpState(*this));
    if (!ok) ++failedOutputs_;
    return ok;
}

int Session::finish() {
    for (const ScriptCommand* command : cursor_.remaining()) reportNotReached(*command);
    if (!options_.screenshotPath.empty()) screenshot(options_.screenshotPath);
    if (!options_.dumpPath.empty()) dump(options_.dumpPath);
    return failedOutputs_ > 0 ? 1 : 0;
}

}  // namespace host
