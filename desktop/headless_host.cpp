// Headless: no window, no audio device, exactly 1/60 s per frame. The same options and script give
// the same frames, so screenshots and dumps are byte-for-byte repeatable.
#include <cstdint>

#include "engine/audio.h"
#include "engine/log.h"
#include "engine/render_backends.h"
#include "hosts.h"
#include "session.h"

namespace host {

int runHeadless(const Options& options, const Script& script, Recorder* recorder) {
    engine::Audio::setInstance(nullptr);  // the recording backend: silent, every call kept for the dump
    Session session(options, script, true, recorder);
    // Pixels cost time, so only a run that saves a picture draws any.
    if (!options.screenshotPath.empty() || script.hasScreenshots()) {
        auto renderer = engine::createOffscreenRenderer(kFrameWidth, kFrameHeight);
        if (!renderer) {
            engine::logWarning("headless: no offscreen renderer, so no screenshots");
            return 1;
        }
        session.runtime().setRenderer(std::move(renderer));
    }
    session.prepare();
    session.start(kFrameWidth, kFrameHeight);

    std::uint64_t total = kDefaultHeadlessFrames;
    if (options.frames)
        total = static_cast<std::uint64_t>(*options.frames);
    else if (!script.empty())
        total = script.framesNeeded();

    while (session.frames() < total && !session.ended()) {
        session.applyScript();
        if (session.ended()) break;
        session.runFrame(engine::Runtime::kFrameTime);
    }
    if (!session.ended()) session.applyFinalScript();
    return session.finish();
}

}  // namespace host
