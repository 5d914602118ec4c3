/*
 * Lets a caller drive the game by hand: it hands touches and keys to the director, advances frames
 * of a fixed length and reads back the scene, log and trace. Director and application are shared
 * by the whole process, so construction tears down what an earlier run left and shutdown() clears
 * them again. The stepping and input calls look the director up each time and do nothing when
 * there is none.
 */
#include "engine/runtime.h"

#include <cmath>

#include "engine/director.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/ref.h"
#include "engine/render_backends.h"
#include "engine/scene.h"
#include "engine/texture.h"
#include "engine/trace.h"
#include "headless/null_renderer.h"

namespace engine {
namespace {
// A cold headless start waits on the decodes of the loading scene; a few threads share them.
constexpr int kHeadlessDecodeThreads = 4;
}  // namespace

Runtime::Runtime() : renderer_(std::make_unique<NullRenderer>()) {
    // Each runtime starts from nothing: a fresh director, an empty trace.
    destroyApplication();
    Director::destroyInstance();
    Director& d = Director::instance();
    // The director gets a plain pointer; renderer_ keeps the ownership.
    d.setRenderer(renderer_.get());
    d.useTextureCache();
    // Headless runs in one process (tests, the autoplayer, benchmarks) load the same pictures
    // again and again; the memo spares each fresh runtime the decoding.
    TextureCache::setDecodeMemoBudget(TextureCache::kHeadlessDecodeMemoBytes);
    TextureCache::setDecodeThreads(kHeadlessDecodeThreads);
    Trace::setEnabled(false);
    Trace::clear();
}

Runtime::~Runtime() { shutdown(); }

Director& Runtime::director() { return Director::instance(); }

void Runtime::setRenderer(std::unique_ptr<Renderer> renderer) {
    if (!renderer) renderer = std::make_unique<NullRenderer>();
    // A window keeps the memory use of the game on a device: no pictures kept beyond the cache,
    // one decoding thread.
    if (auto* output = dynamic_cast<OutputRenderer*>(renderer.get()); output && !output->isOffscreen()) {
        TextureCache::setDecodeMemoBudget(0);
        TextureCache::setDecodeThreads(1);
    }
    renderer_ = std::move(renderer);
    if (Director* d = Director::current()) d->setRenderer(renderer_.get());
}

bool Runtime::startRenderer(int frameWidth, int frameHeight, const ApplicationFactory& makeApplication) {
    return engine::startRenderer(frameWidth, frameHeight, makeApplication);
}

Application* Runtime::application() const { return Application::instance(); }

// --- Time ---------------------------------------------------------------------------------------

void Runtime::stepFrame() {
    // current() may give null, unlike instance(), so stepping after shutdown() does not bring a
    // new director to life. frames_ counts only frames that really ran.
    Director* d = Director::current();
    if (!d || d->hasEnded()) return;
    d->runFrame(kFrameTime);
    ++frames_;
}

void Runtime::stepFrames(int count) {
    for (int i = 0; i < count; ++i) stepFrame();
}

void Runtime::stepSeconds(double seconds) {
    // Written as a negated comparison so that NaN is refused along with zero and negative spans.
    if (!(seconds > 0)) return;
    // Rounds to the nearest whole frame: a span worth 2.4 frames runs 2, one worth 2.6 runs 3, and
    // less than half a frame runs none.
    stepFrames(static_cast<int>(std::lround(seconds / kFrameTime)));
}

// The predicate is asked before each frame and once more after the last, so a change made by the
// final frame still counts. With maxFrames at 0 this is a plain check without stepping.
bool Runtime::stepUntil(const std::function<bool()>& predicate, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (predicate()) return true;
        stepFrame();
    }
    return predicate();
}

// --- Input --------------------------------------------------------------------------------------

void Runtime::touches(TouchPhase phase, const std::vector<TouchPoint>& points) {
    if (Director* d = Director::current()) d->queueTouches(phase, points);
}

void Runtime::touchDown(int id, float x, float y) { touches(TouchPhase::Began, {TouchPoint{id, Point(x, y)}}); }
void Runtime::touchMove(int id, float x, float y) { touches(TouchPhase::Moved, {TouchPoint{id, Point(x, y)}}); }
void Runtime::touchUp(int id, float x, float y) { touches(TouchPhase::Ended, {TouchPoint{id, Point(x, y)}}); }
void Runtime::touchCancel(int id, float x, float y) {
    touches(TouchPhase::Cancelled, {TouchPoint{id, Point(x, y)}});
}

// No frame is stepped between the two, so both are handed over before the next stepFrame(); the
// caller has to step for the tap to take effect.
void Runtime::tap(float x, float y, int id) {
    touchDown(id, x, y);
    touchUp(id, x, y);
}

void Runtime::keyBack() {
    if (Director* d = Director::current()) d->queueKey(Key::Back);
}

void Runtime::keyMenu() {
    if (Director* d = Director::current()) d->queueKey(Key::Menu);
}

void Runtime::key(Key key) {
    if (Director* d = Director::current()) d->queueKey(key);
}

void Runtime::background() {
    if (Application* app = Application::instance()) app->didEnterBackground();
}

void Runtime::foreground() {
    if (Application* app = Application::instance()) app->willEnterForeground();
}

// --- Reading the state --------------------------------------------------------------------------

Scene* Runtime::runningScene() const {
    Director* d = Director::current();
    return d ? d->runningScene() : nullptr;
}

Node* Runtime::nodeByTags(std::initializer_list<int> path) const { return nodeByTags(runningScene(), path); }

// Follows one tag per level: {3, 7} takes the child tagged 3 of the start, then that node's child
// tagged 7. An empty path returns the start itself, and a missing node on the way gives null.
Node* Runtime::nodeByTags(Node* from, std::initializer_list<int> path) {
    Node* node = from;
    for (int tag : path) {
        if (!node) return nullptr;
        node = node->childByTag(tag);
    }
    return node;
}

std::vector<Node*> Runtime::childrenWithTag(const Node* parent, int tag) {
    return parent ? parent->childrenByTag(tag) : std::vector<Node*>();
}

const std::vector<std::string>& Runtime::log() const { return capturedLog(); }

void Runtime::setTrace(bool enabled) { Trace::setEnabled(enabled); }

const std::vector<std::string>& Runtime::trace() const { return Trace::lines(); }

std::size_t Runtime::liveRefs() { return Ref::liveCount(); }

// No director counts as ended, so a loop that waits for the end also stops after shutdown().
bool Runtime::ended() const {
    Director* d = Director::current();
    return !d || d->hasEnded();
}

// Runs once, so the destructor adds nothing after an explicit call. The director is ended while
// the application still exists, then both are destroyed; the pool is drained last because the
// teardown itself may autorelease objects.
void Runtime::shutdown() {
    if (shutDown_) return;
    shutDown_ = true;
    if (Director* d = Director::current()) d->end();
    destroyApplication();
    Director::destroyInstance();
    ReleasePool::drain();
    Trace::setEnabled(false);
}

}  // namespace engine
