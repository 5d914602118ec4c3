// The director: the engine's one context. It owns the scene stack, the scheduler, the action
// runner and the input dispatchers, and runs one frame at a time (the order of work inside a frame
// is documented in scheduler.h).
//
// Scene changes: replaceScene / pushScene requested during a frame (or between frames) start in step
// 5 of the frame (of the next frame), after its callbacks and before drawing. A change requested
// while a transition runs is held until that transition has ended. runWithScene (the first scene)
// acts at once: the scene enters, then receives enter-transition-finished.
//
// Design space is 800 x 480 points, origin bottom-left; window and visible size are always that,
// visible origin (0, 0). The resolution policy only maps design space onto the frame (the view's
// pixels): letter-box (one uniform scale, centred, bars outside) or stretch (separate scales).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "engine/action.h"
#include "engine/geometry.h"
#include "engine/keypad.h"
#include "engine/ref.h"
#include "engine/renderer.h"
#include "engine/scheduler.h"
#include "engine/touch.h"

namespace engine {

class Scene;
class TransitionScene;

// A stall in the window never produces a longer step than this.
inline constexpr double kMaxFrameTime = 0.1;

class Director {
public:
    // The one context, created on first use; destroyInstance ends everything and frees it.
    static Director& instance();
    // The context if one exists (destructors use this; it never creates one).
    static Director* current();
    static void destroyInstance();

    // --- View and sizes -----------------------------------------------------------------------
    bool hasView() const { return hasView_; }
    void attachView(int frameWidth, int frameHeight);
    void setFrameSize(int frameWidth, int frameHeight);
    Size frameSize() const;
    void setDesignResolution(float width, float height, ResolutionPolicy policy);
    ResolutionPolicy resolutionPolicy() const { return policy_; }
    const Viewport& viewport() const { return viewport_; }
    // Frame pixels (origin top-left, y down) -> design points; points in the bars fall outside
    // 0..800 x 0..480.
    Point frameToDesign(const Point& framePixel) const;
    Size winSize() const { return Size(kDesignWidth, kDesignHeight); }
    Size visibleSize() const { return Size(kDesignWidth, kDesignHeight); }
    Point visibleOrigin() const { return Point(0, 0); }
    float contentScaleFactor() const { return 1.0f; }
    void setDisplayStats(bool shown) { displayStats_ = shown; }  // no display: the flag only
    bool displayStats() const { return displayStats_; }
    void setAnimationInterval(double seconds);
    double animationInterval() const { return interval_; }

    // Drawing goes to this renderer (not owned); none means frames are not drawn.
    void setRenderer(Renderer* renderer);
    Renderer* renderer() const { return renderer_; }

    // --- Scenes -------------------------------------------------------------------------------
    void runWithScene(Scene* scene);
    void replaceScene(Scene* scene);
    // As replaceScene, and every scene covered by pushes is released as well: for a screen that
    // leaves for good from a scene pushed over others the player cannot go back to.
    void replaceWholeStack(Scene* scene);
    void pushScene(Scene* scene);
    void popScene();
    // The top of the stack; while a transition runs, the transition itself.
    Scene* runningScene() const;
    const RefVector<Scene>& sceneStack() const { return stack_; }
    TransitionScene* activeTransition() const;
    std::size_t pendingSceneChanges() const { return requests_.size(); }

    // --- The frame loop -----------------------------------------------------------------------
    // One frame of `dt` seconds (clamped to kMaxFrameTime).
    void runFrame(double dt);
    std::uint64_t frameNumber() const { return frame_; }

    // The drawing loop: stopped, no frame runs (no timers, actions, transitions, completions,
    // drawing). The first frame after the restart advances at most one frame interval.
    void stopAnimation() { animating_ = false; }
    void startAnimation();
    bool isAnimating() const { return animating_; }
    // The main loop: paused, timers, actions and transitions hold; drawing goes on.
    void pause() { paused_ = true; }
    void resume() { paused_ = false; }
    bool isPaused() const { return paused_; }

    // Ends the application after the current frame (at once between frames): the running scene
    // exits, every scene of the stack and the caches are released.
    void end();
    bool hasEnded() const { return ended_; }

    // --- Host events (dispatched in step 1 of the next frame) ---------------------------------
    void queueTouches(TouchPhase phase, std::vector<TouchPoint> points);
    void queueKey(Key key);

    // --- Caches -------------------------------------------------------------------------------
    // The texture cache plugs in here so the core does not depend on it.
    struct CacheHooks {
        std::function<int()> deliverTextureCompletions;  // step 2 of a frame
        std::function<void()> purgeCachedData;
        std::function<void()> removeAllTextures;
        std::function<void()> shutdown;  // end of the application
    };
    void setCacheHooks(CacheHooks hooks) { hooks_ = std::move(hooks); }
    bool hasCacheHooks() const { return static_cast<bool>(hooks_.deliverTextureCompletions); }
    // Plugs in engine::TextureCache (texture_cache_hooks.cpp); every real start uses it.
    void useTextureCache();
    void purgeCachedData();
    void removeAllTextures();

    // --- Subsystems ---------------------------------------------------------------------------
    Scheduler& scheduler() { return scheduler_; }
    ActionRunner& actionRunner() { return actions_; }
    TouchDispatcher& touchDispatcher() { return touch_; }
    KeypadDispatcher& keypadDispatcher() { return keypad_; }

    ~Director();
    Director(const Director&) = delete;
    Director& operator=(const Director&) = delete;

private:
    Director();

    struct Request {
        RefPtr<Scene> scene;
        bool push = false;
        bool dropCovered = false;
    };
    struct Event {
        bool isKey = false;
        Key key = Key::Back;
        TouchPhase phase = TouchPhase::Began;
        std::vector<TouchPoint> points;
    };

    void dispatchEvents();
    void applySceneChanges();
    void startChange(const Request& request);
    void dropCoveredScenes();
    void finishTransition();
    void draw();
    void shutdownScenes();

    Scheduler scheduler_;
    ActionRunner actions_;
    TouchDispatcher touch_;
    KeypadDispatcher keypad_;

    RefVector<Scene> stack_;
    std::deque<Request> requests_;
    TransitionScene* transition_ = nullptr;  // held in the stack while it runs
    bool transitionIsPush_ = false;
    std::vector<Event> events_;
    std::vector<Event> dispatching_;  // the frame's events while they are dispatched; kept for its capacity

    bool hasView_ = false;
    int frameWidth_ = 800, frameHeight_ = 480;
    float designWidth_ = kDesignWidth, designHeight_ = kDesignHeight;
    ResolutionPolicy policy_ = ResolutionPolicy::Stretch;
    Viewport viewport_;
    Renderer* renderer_ = nullptr;
    bool displayStats_ = false;
    double interval_ = 1.0 / 60.0;

    std::uint64_t frame_ = 0;
    bool inFrame_ = false;
    bool animating_ = true;
    bool clampNextFrame_ = false;
    bool paused_ = false;
    bool endRequested_ = false;
    bool ended_ = false;
    CacheHooks hooks_;
};

}  // namespace engine
