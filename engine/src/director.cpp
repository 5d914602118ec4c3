/*
 * Runs the frame loop and the scene stack, joining input, timers, actions, texture completions and
 * drawing. Requests to replace, push or pop scenes are queued and applied at one point of the
 * frame, after the updates and before drawing, so handlers do not lose their scene midway. During
 * a transition the transition itself is on top of the stack, input is dropped and further requests
 * wait. A call to end() inside a frame takes effect when that frame is over.
 */
#include "engine/director.h"

#include <algorithm>
#include <cmath>

#include "engine/kvstore.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/transition.h"

namespace engine {
namespace {

Director* g_director = nullptr;

// More scene changes than this in one frame means scenes keep replacing themselves on entry;
// the rest wait for the next frame instead of looping here.
constexpr int kMaxChangesPerFrame = 16;
// Twice a second at 60 frames per second.
constexpr std::uint64_t kPendingWriteRetryFrames = 30;

}  // namespace

Director& Director::instance() {
    if (!g_director) g_director = new Director();
    return *g_director;
}

// Unlike instance(), this does not create a director and may return null.
Director* Director::current() { return g_director; }

void Director::destroyInstance() {
    if (!g_director) return;
    delete g_director;
}

Director::Director() { viewport_ = computeViewport(frameWidth_, frameHeight_, policy_); }

Director::~Director() {
    // With the flag still set, end() would just note the request and return.
    inFrame_ = false;
    end();
    // Objects made during the run die while the subsystems can still forget them.
    ReleasePool::drain();
    scheduler_.clear();
    actions_.clear();
    touch_.clear();
    keypad_.clear();
    // Cleared last, so objects dying above that call instance() reach this director instead of
    // creating another.
    g_director = nullptr;
}

// --- View ---------------------------------------------------------------------------------------

void Director::attachView(int frameWidth, int frameHeight) {
    hasView_ = true;
    setFrameSize(frameWidth, frameHeight);
}

void Director::setFrameSize(int frameWidth, int frameHeight) {
    if (frameWidth <= 0 || frameHeight <= 0) {
        logWarning("director: frame size %dx%d is not usable; keeping %dx%d", frameWidth, frameHeight, frameWidth_,
            frameHeight_);
        return;
    }
    frameWidth_ = frameWidth;
    frameHeight_ = frameHeight;
    viewport_ = computeViewport(frameWidth_, frameHeight_, policy_, designWidth_, designHeight_);
    if (renderer_) renderer_->setViewport(viewport_);
}

Size Director::frameSize() const { return Size(static_cast<float>(frameWidth_), static_cast<float>(frameHeight_)); }

void Director::setDesignResolution(float width, float height, ResolutionPolicy policy) {
    // Written as negated comparisons so that NaN is refused too. A refused size keeps the old one,
    // while the new policy still applies.
    if (!(width > 0) || !(height > 0)) {
        logWarning("director: design resolution %gx%g is not usable; keeping %gx%g", static_cast<double>(width),
            static_cast<double>(height), static_cast<double>(designWidth_), static_cast<double>(designHeight_));
    } else {
        designWidth_ = width;
        designHeight_ = height;
    }
    policy_ = policy;
    viewport_ = computeViewport(frameWidth_, frameHeight_, policy_, designWidth_, designHeight_);
    if (renderer_) renderer_->setViewport(viewport_);
}

// Frame pixels count down from the top and design points count up from the bottom. With no
// viewport offset, a scale of 2 and a design height of 320, pixel (100, 40) becomes (50, 300).
Point Director::frameToDesign(const Point& framePixel) const {
    return Point((framePixel.x - viewport_.x) / viewport_.scaleX,
                 designHeight_ - (framePixel.y - viewport_.y) / viewport_.scaleY);
}

void Director::setAnimationInterval(double seconds) {
    if (!(seconds > 0)) {
        logWarning("director: frame interval %g is not usable", seconds);
        return;
    }
    interval_ = seconds;
}

void Director::setRenderer(Renderer* renderer) {
    renderer_ = renderer;
    if (renderer_) renderer_->setViewport(viewport_);
}

// --- Scenes -------------------------------------------------------------------------------------

Scene* Director::runningScene() const { return stack_.back(); }

TransitionScene* Director::activeTransition() const { return transition_; }

void Director::runWithScene(Scene* scene) {
    if (!scene) {
        logWarning("director: runWithScene without a scene");
        return;
    }
    // The first scene enters immediately; with one already on the stack, the change has to go
    // through the queue.
    if (!stack_.empty()) {
        logWarning("director: a scene is already running; replacing it instead");
        replaceScene(scene);
        return;
    }
    stack_.pushBack(scene);
    scene->enter();
    scene->finishEnterTransition();
}

void Director::replaceScene(Scene* scene) {
    if (!scene) {
        logWarning("director: replaceScene without a scene");
        return;
    }
    // The reference keeps an autoreleased scene alive while it waits, which can take many frames
    // during a transition.
    requests_.push_back(Request{RefPtr<Scene>(scene), false});
}

void Director::replaceWholeStack(Scene* scene) {
    if (!scene) {
        log("director: replaceWholeStack without a scene");
        return;
    }
    requests_.push_back(Request{RefPtr<Scene>(scene), false, true});
}

void Director::pushScene(Scene* scene) {
    if (!scene) {
        logWarning("director: pushScene without a scene");
        return;
    }
    requests_.push_back(Request{RefPtr<Scene>(scene), true});
}

// An empty scene is how startChange() recognises a pop.
void Director::popScene() { requests_.push_back(Request{RefPtr<Scene>(), false}); }

void Director::applySceneChanges() {
    // Finishing comes first, so requests that waited for the transition can start in this same
    // frame.
    if (transition_ && transition_->isFinished()) finishTransition();
    int changes = 0;
    while (!transition_ && !requests_.empty() && changes++ < kMaxChangesPerFrame) {
        const Request request = requests_.front();
        // Taken off the queue before it is applied, because entering a scene may queue more
        // requests.
        requests_.pop_front();
        startChange(request);
    }
}

// Covered scenes left the screen when they were covered; they only need their clean-up.
void Director::dropCoveredScenes() {
    while (stack_.size() > 1) {
        // Holds the scene past its removal from the stack so cleanup() can still run on it.
        // Removal goes from the bottom up: A, B, C becomes just C.
        RefPtr<Scene> covered = stack_.at(0);
        stack_.erase(0);
        covered->cleanup();
    }
}

void Director::startChange(const Request& request) {
    if (request.dropCovered) dropCoveredScenes();
    RefPtr<Scene> current = stack_.back();
    Scene* scene = request.scene.get();

    if (!scene) {  // pop
        // The last scene is not popped, since nothing would be left to run.
        if (stack_.size() < 2) {
            logWarning("director: nothing to pop back to");
            return;
        }
        current->exit();
        current->cleanup();
        stack_.erase(stack_.size() - 1);
        // Drops this reference before the scene below enters, so the popped scene can be freed
        // first.
        current.reset();
        Scene* below = stack_.back();
        below->enter();
        below->finishEnterTransition();
        return;
    }

    if (scene->isTransition()) {
        auto* transition = static_cast<TransitionScene*>(scene);
        // Must see the outgoing scene before it is taken off the stack. That scene does not exit
        // yet; finishTransition() does this at the end.
        transition->begin(current.get(), frame_);
        if (current && !request.push) stack_.erase(stack_.size() - 1);
        stack_.pushBack(transition);
        transition_ = transition;
        transitionIsPush_ = request.push;
        transition->enter();
        // The incoming scene enters now but hears that the transition is over only in
        // finishTransition().
        if (Scene* incoming = transition->incoming()) incoming->enter();
        return;
    }

    if (current) {
        current->exit();
        // A scene covered by a push is not cleaned up, because a later pop enters it again.
        if (!request.push) {
            current->cleanup();
            stack_.erase(stack_.size() - 1);
        }
        current.reset();  // a replaced scene goes before the new one enters
    }
    stack_.pushBack(scene);
    scene->enter();
    scene->finishEnterTransition();
}

// Swaps the transition on the stack for its incoming scene. A push from A to B goes from A,
// transition to A, B, and a replacement goes from the transition alone to B. The local references
// keep all three objects alive while the stack and the transition let go of them.
void Director::finishTransition() {
    RefPtr<TransitionScene> transition = transition_;
    RefPtr<Scene> incoming = transition->incoming();
    RefPtr<Scene> outgoing = transition->outgoing();
    transition_ = nullptr;

    if (outgoing) {
        outgoing->exit();
        if (!transitionIsPush_) outgoing->cleanup();
    }
    const long at = stack_.indexOf(transition.get());
    if (at >= 0) stack_.erase(static_cast<std::size_t>(at));
    transition->exit();
    transition->releaseScenes();
    // A replaced scene is released before the new one hears that the transition is over.
    outgoing.reset();
    if (incoming) {
        stack_.pushBack(incoming.get());
        incoming->finishEnterTransition();
    }
}

// --- Frame loop ---------------------------------------------------------------------------------

void Director::startAnimation() {
    // The first frame after a start may report the whole time spent stopped, so runFrame() limits
    // it to one interval.
    if (!animating_) clampNextFrame_ = true;
    animating_ = true;
}

void Director::queueTouches(TouchPhase phase, std::vector<TouchPoint> points) {
    if (ended_ || points.empty()) return;
    Event event;
    event.phase = phase;
    event.points = std::move(points);
    events_.push_back(std::move(event));
}

void Director::queueKey(Key key) {
    if (ended_) return;
    Event event;
    event.isKey = true;
    event.key = key;
    events_.push_back(std::move(event));
}

void Director::dispatchEvents() {
    // Handlers may queue events of their own; those wait for the next frame.
    dispatching_.swap(events_);
    for (const Event& event : dispatching_) {
        // A transition started by an earlier event of this frame only starts in step 5.
        if (transition_) continue;
        if (event.isKey)
            keypad_.dispatch(event.key);
        else
            touch_.dispatch(event.phase, event.points);
    }
    dispatching_.clear();
}

void Director::runFrame(double dt) {
    if (ended_) return;
    // A NaN, infinite or negative time counts as no time at all.
    if (!std::isfinite(dt) || dt < 0) dt = 0;
    dt = std::min(dt, kMaxFrameTime);
    ++frame_;
    inFrame_ = true;
    // Both receive the new frame number before input is handled, so an action started by a handler
    // in this frame is not stepped until the next.
    scheduler_.beginFrame(frame_);
    actions_.beginFrame(frame_);
    // Saves that found the file locked by another program go as soon as it is free (see kvstore.h).
    if (frame_ % kPendingWriteRetryFrames == 0) KeyValueStore::shared().retryPendingWrites();

    if (!animating_) {
        events_.clear();  // touches and keys while stopped are dropped
        inFrame_ = false;
        return;
    }
    if (clampNextFrame_) {
        dt = std::min(dt, interval_);
        clampNextFrame_ = false;
    }

    dispatchEvents();
    if (hooks_.deliverTextureCompletions) hooks_.deliverTextureCompletions();
    // Pausing halts timers, actions and transitions, while input, scene changes and drawing carry
    // on.
    if (!paused_) {
        scheduler_.update(dt);
        actions_.update(dt);
        if (transition_) transition_->advance(dt, frame_);
    }
    applySceneChanges();
    draw();
    // Objects autoreleased during the frame stay valid through drawing and go here.
    ReleasePool::drain();
    inFrame_ = false;

    // Has to follow the reset of inFrame_, or end() would postpone itself again.
    if (endRequested_) end();
}

void Director::draw() {
    if (!renderer_) return;
    renderer_->beginFrame();
    if (Scene* scene = runningScene()) scene->visit(*renderer_, Affine());
    renderer_->endFrame();
}

// --- Ending -------------------------------------------------------------------------------------

void Director::end() {
    if (ended_) return;
    if (inFrame_) {
        endRequested_ = true;
        return;
    }
    endRequested_ = false;
    // Scenes are shut down before the textures go, and ended_ is set last; from then on frames and
    // input are ignored.
    shutdownScenes();
    if (hooks_.removeAllTextures) hooks_.removeAllTextures();
    if (hooks_.shutdown) hooks_.shutdown();
    ended_ = true;
    ReleasePool::drain();
}

void Director::shutdownScenes() {
    if (transition_) {
        RefPtr<TransitionScene> transition = transition_;
        transition_ = nullptr;
        if (Scene* outgoing = transition->outgoing()) {
            outgoing->exit();
            outgoing->cleanup();
        }
        // The incoming scene is not on the stack yet, so the loop below would miss it.
        if (Scene* incoming = transition->incoming()) {
            incoming->exit();
            incoming->cleanup();
        }
        transition->exit();
        transition->releaseScenes();
    } else if (Scene* running = runningScene()) {
        // Covered scenes already left the screen, so just the top one needs exit().
        running->exit();
    }
    for (Scene* scene : stack_) scene->cleanup();
    stack_.clear();
    // Cleared after the scenes, which also discards changes requested by their exit and clean-up
    // code.
    requests_.clear();
    events_.clear();
}

void Director::purgeCachedData() {
    if (hooks_.purgeCachedData) hooks_.purgeCachedData();
}

void Director::removeAllTextures() {
    if (hooks_.removeAllTextures) hooks_.removeAllTextures();
}

}  // namespace engine
