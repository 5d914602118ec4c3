/*
 * Carries one run of the game from set-up to exit status, with frames_ as its clock. The host
 * calls prepare() and start(), then applyScript() and runFrame() for each frame, and at the end
 * applyFinalScript() and finish(). Script commands go through apply() to the methods that live
 * input uses; these note the input under the current frame, tell the recorder if there is one, and
 * then act. runFrame() raises frames_ last, so input between frames belongs to the next one.
 * Failed outputs add up in failedOutputs_, which decides the exit status.
 */
#include "session.h"

#include <cstdlib>
#include <fstream>
#include <random>
#include <string_view>

#include "app/AppDelegate.h"
#include "app/SkillKeys.h"
#include "dump.h"
#include "record.h"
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
    // Closing writes out what is still buffered, so the stream is tested after it. An error from
    // opening or writing stays set until then, and one test covers all three steps.
    out.close();
    if (!out) {
        engine::logWarning("dump \"%s\": cannot write the file", path.c_str());
        return false;
    }
    return true;
}

}  // namespace

// Options and script are kept by reference and the recorder as a plain pointer, so all three must
// outlive the session.
Session::Session(const Options& options, const Script& script, bool headless, Recorder* recorder)
    : options_(options), script_(script), headless_(headless), recorder_(recorder), cursor_(script) {}

Session::~Session() {
    // The runtime goes down while the store is still open. The store and the fixed date are shared
    // beyond this object and would otherwise carry over to a later session.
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
    engine::setKeyboardPresent(true);  // the desktop: key badges and the help's key list show
    if (options_.date)
        engine::Calendar::setFixedDate(*options_.date);
    else if (recorder_)
        engine::Calendar::setFixedDate(engine::Calendar::today());  // a recording past midnight keeps its date

    engine::KeyValueStore& store = engine::KeyValueStore::shared();
    if (options_.saveDir) {
        store.open(*options_.saveDir);
    } else if (!headless_ && !options_.memoryStore) {
        store.open(engine::KeyValueStore::defaultDirectory());
    }
    // Headless without --save-dir keeps the store in memory: a QA run never touches a player's save
    // and never depends on one. Neither does a replayed recording, in the window too.
    for (const auto& [key, value] : options_.sets) store.setText(key, value);
    // Comes after the --set values so that the store dump given to the recorder includes them.
    if (recorder_)
        recorder_->setup(seed_, engine::Calendar::today(), options_.level, options_.tutorialStage, store.dump());

    if (traceRequested()) runtime_.setTrace(true);
    AppDelegate::setLaunchRequest(LaunchRequest{options_.level, options_.tutorialStage});
}

void Session::start(int frameWidth, int frameHeight) {
    if (!runtime_.startRenderer(frameWidth, frameHeight, createGameApplication))
        engine::logWarning("host: the game did not start");
}

void Session::applyScript() {
    for (const ScriptCommand* command : cursor_.take(frames_)) {
        // Asked again for each command, as an earlier one in the same frame may have ended the
        // run.
        if (ended())
            reportNotReached(*command);
        else
            apply(*command);
    }
}

void Session::applyFinalScript() {
    // After 10 frames, numbered 0 to 9, this takes the commands for frame 10. Screenshots and
    // dumps read the present state; the others would need a frame to take effect.
    for (const ScriptCommand* command : cursor_.take(frames_)) {
        if (command->kind == ScriptCommand::Kind::Screenshot || command->kind == ScriptCommand::Kind::Dump)
            apply(*command);
        else
            reportNotReached(*command);
    }
}

void Session::reportNotReached(const ScriptCommand& command) const {
    if (command.kind == ScriptCommand::Kind::End) return;  // a run stopped at or before its end
    engine::logWarning("script %s:%d: %s at frame %llu not reached (the run stopped after %llu frames)", script_.file.c_str(),
                command.line, scriptCommandName(command.kind), static_cast<unsigned long long>(command.frame),
                static_cast<unsigned long long>(frames_));
}

void Session::runFrame(double dt) {
    engine::Director& director = runtime_.director();
    // A stopped drawing loop drops the touches and keys queued for this frame (the steering
    // direction and the skill keys wait for the game to read them).
    if (!director.isAnimating()) {
        // Records are appended in frame order, so the walk back from the newest can stop at the
        // first one of an earlier frame. Points or the key flag pick out what is lost; steer,
        // skill, resize and focus records are left unmarked.
        for (auto it = inputs_.rbegin(); it != inputs_.rend() && it->frame == frames_; ++it)
            if (!it->points.empty() || it->key) it->dropped = true;
    }
    writeLog_.frame(frames_);
    // A script's frame time counts once: with 0.05 set for frame 12, that frame runs with 0.05 and
    // frame 13 uses the caller's dt again.
    if (scriptFrameTime_) dt = *scriptFrameTime_;
    scriptFrameTime_.reset();
    // The recorder gets just the frames whose time differs from kFrameTime, script times included.
    // A headless run takes the fixed step unless its time was changed; then it goes through the
    // director as a window does.
    if (recorder_ && dt != engine::Runtime::kFrameTime) recorder_->frameTime(frames_, dt);
    if (headless_ && dt == engine::Runtime::kFrameTime)
        runtime_.stepFrame();
    else
        director.runFrame(dt);
    ++frames_;
}

void Session::apply(const ScriptCommand& c) {
    using Kind = ScriptCommand::Kind;
    switch (c.kind) {
        case Kind::Down: touches(engine::TouchPhase::Began, c.points, "script"); break;
        case Kind::Move: touches(engine::TouchPhase::Moved, c.points, "script"); break;
        case Kind::Up: touches(engine::TouchPhase::Ended, c.points, "script"); break;
        case Kind::Cancel: touches(engine::TouchPhase::Cancelled, c.points, "script"); break;
        case Kind::Tap:
            touches(engine::TouchPhase::Began, c.points, "script");
            touches(engine::TouchPhase::Ended, c.points, "script");
            break;
        case Kind::KeyBack: key(engine::Key::Back, "script"); break;
        case Kind::KeyMenu: key(engine::Key::Menu, "script"); break;
        case Kind::KeyPause: key(engine::Key::Pause, "script"); break;
        case Kind::KeyConfirm: key(engine::Key::Confirm, "script"); break;
        case Kind::Background: background("script"); break;
        case Kind::Foreground: foreground("script"); break;
        case Kind::Steer: steer(engine::SteeringKeys{c.dx, c.dy}, "script"); break;
        case Kind::Skill: skillKey(c.skill, "script"); break;
        case Kind::FrameTime: scriptFrameTime_ = c.dt; break;
        case Kind::Screenshot: screenshot(c.path); break;
        case Kind::Dump: dump(c.path); break;
        case Kind::End: break;  // the host's frame count stops the run here
        case Kind::Resize:
            if (windowResizer_) windowResizer_(c.width, c.height);
            resize(c.width, c.height, "script");
            break;
        case Kind::Fullscreen:
            if (fullscreenToggle_) fullscreenToggle_();
            break;
        case Kind::PadPress:
        case Kind::PadDown:
        case Kind::PadUp: {
            PadButton button;
            // An unknown button name is skipped. PadPress passes both tests below and gives a
            // press and a release in one frame; PadDown and PadUp pass one each.
            if (!parsePadButton(c.padButton, button)) break;
            if (c.kind != Kind::PadUp) gamepad_.button(button, true, "script");
            if (c.kind != Kind::PadDown) gamepad_.button(button, false, "script");
            break;
        }
        case Kind::PadStick: gamepad_.stick(c.stickX, c.stickY, "script"); break;
    }
}

// --- Input --------------------------------------------------------------------------------------

void Session::record(InputRecord input) {
    // At the limit the oldest record makes room, which keeps the list in the frame order that
    // runFrame() relies on.
    if (inputs_.size() >= kMaxInputRecords) inputs_.erase(inputs_.begin());
    inputs_.push_back(std::move(input));
}

void Session::touches(engine::TouchPhase phase, const std::vector<engine::TouchPoint>& points, const char* source) {
    // runFrame() recognises touch records by their points, so an empty one could not be marked as
    // dropped.
    if (points.empty()) return;
    record(InputRecord{.frame = frames_, .source = source, .what = phaseWord(phase), .points = points});
    if (recorder_) recorder_->touches(frames_, phase, points);
    runtime_.touches(phase, points);
}

void Session::key(engine::Key key, const char* source) {
    record(InputRecord{.frame = frames_, .source = source, .what = engine::keyName(key), .key = true});
    if (recorder_) recorder_->key(frames_, key);
    runtime_.key(key);
}

void Session::background(const char* source) {
    record(InputRecord{.frame = frames_, .source = source, .what = "background"});
    if (recorder_) recorder_->background(frames_);
    inBackground_ = true;
    runtime_.background();
}

void Session::foreground(const char* source) {
    record(InputRecord{.frame = frames_, .source = source, .what = "foreground"});
    if (recorder_) recorder_->foreground(frames_);
    inBackground_ = false;
    runtime_.foreground();
}

void Session::steer(const engine::SteeringKeys& keys, const char* source) {
    if (keys == steering_) return;
    // Taken before steering_ changes. From rest to (1, 0) sends Start; from (1, 0) to (1, 1) does
    // not, nor does letting go, though all three are recorded.
    const bool wasHeld = steering_ != engine::SteeringKeys{};
    steering_ = keys;
    InputRecord input{.frame = frames_, .source = source, .what = "steer", .steering = keys};
    record(std::move(input));
    if (recorder_) recorder_->steer(frames_, keys);
    engine::setSteeringKeys(keys);
    // A steering key going down also starts a level that waits for its start tap. It follows from
    // the steer line, so recordings and replays need no line of their own for it.
    if (!wasHeld && keys != engine::SteeringKeys{}) runtime_.key(engine::Key::Start);
}

void Session::resize(int width, int height, const char* source) {
    engine::Director& director = runtime_.director();
    const engine::Size now = director.frameSize();
    // An equal size returns early once the policy is LetterBox; under another policy it goes on,
    // so that the policy can change. Sizes are compared as whole pixels.
    if (static_cast<int>(now.width) == width && static_cast<int>(now.height) == height &&
        director.resolutionPolicy() == engine::ResolutionPolicy::LetterBox)
        return;
    record(InputRecord{.frame = frames_, .source = source, .what = "resize", .width = width, .height = height});
    if (recorder_) recorder_->resize(frames_, width, height);
    director.setFrameSize(width, height);
    // A frame of another size keeps the picture's shape, centred between bars; the first frame's
    // policy was the launch's choice.
    if (director.resolutionPolicy() != engine::ResolutionPolicy::LetterBox)
        director.setDesignResolution(director.winSize().width, director.winSize().height,
                                     engine::ResolutionPolicy::LetterBox);
}

void Session::skillKey(int number, const char* source) {
    // Unlike steer(), this has no check for repeats: the same number twice is two records and two
    // presses.
    InputRecord input{.frame = frames_, .source = source, .what = "skill", .skill = number};
    record(std::move(input));
    if (recorder_) recorder_->skill(frames_, number);
    SkillKeys::press(number);
}

// --- Outputs ------------------------------------------------------------------------------------

bool Session::screenshot(const std::string& path) {
    // The frame count is tested first, so no picture is taken from the renderer before a frame has
    // run. That case counts as a failed output like the others.
    const bool ok = frames_ > 0 && engine::Screenshot::saveFrame(runtime_.renderer(), path);
    if (frames_ == 0) engine::logWarning("screenshot \"%s\": no frame has been drawn yet", path.c_str());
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
    if (recorder_) {
        recorder_->end(frames_);
        if (!recorder_->good()) ++failedOutputs_;
    }
    // Several failures still give 1, and those of the script's own screenshots and dumps are
    // included.
    return failedOutputs_ > 0 ? 1 : 0;
}

}  // namespace host
