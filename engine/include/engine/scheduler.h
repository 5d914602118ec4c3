// Timers on nodes: per-frame updates, interval callbacks and one-shots.
//
// Order of work inside one frame (Director::runFrame):
//   1. Host events queued since the last frame, in arrival order (keys, touches), each dispatched
//      completely. Dropped while a transition runs. If the drawing loop is stopped the frame ends.
//   2. Texture completions that are ready, in request order.
//   3. Timers: per-frame updates, interval and one-shot callbacks, in the order they were first
//      scheduled (one global sequence, never node or pointer order).
//   4. Actions, in the order they were started; then the running transition advances.
//   5. A scene change requested during 1-4 (or a finished transition completes).
//   6. Drawing, then the release pool is drained.
//
// Timing (every timer, the same for actions):
//   - A timer accumulates dt while its node is running and the timer is not paused, starting with
//     the frame after it was scheduled. A timer scheduled during a frame never runs in that frame.
//   - It fires when the accumulated time reaches the interval (within 1 µs), at most once per
//     frame; then one interval is subtracted, and a remainder still of a whole interval or more is
//     dropped to 0. So a 0.005 s timer runs once per frame, a 0.02 s timer 50 times a second and a
//     1.0 s timer every 60 frames at 60 Hz.
//   - A one-shot fires in the first frame its accumulated time reaches the delay and is gone
//     before its callback runs (so the callback may schedule it again).
//
// Identity is (node, name). Scheduling a name that is already scheduled keeps the single timer:
// same place in the order, same accumulated time, new interval and callback; a pending one-shot
// is never doubled. Unschedule followed by schedule makes a new timer at the end of the order.
// Unscheduled timers do not run later in the same frame; a callback may unschedule itself (the
// current call completes) or remove its node (the node stays alive until the call returns).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Node;

// Timer tolerance: sums of 1/60 and single-precision intervals fall a hair short.
inline constexpr double kTimeTolerance = 1e-6;

struct TimerInfo {
    std::string name;
    float interval = 0;  // the delay for a one-shot
    double elapsed = 0;  // accumulated time
    bool once = false;
    bool paused = false;
};

class Scheduler {
public:
    using Callback = std::function<void(float dt)>;
    static constexpr const char* kUpdateName = "update";

    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    void schedule(Node* target, const std::string& name, Callback callback, float interval, bool once);
    void unschedule(const Node* target, const std::string& name);
    // Every timer of the target, its update included.
    void unscheduleAll(const Node* target);
    void clear();
    bool isScheduled(const Node* target, const std::string& name) const;

    // Freezes / unfreezes the timers the target has now.
    void pauseTarget(const Node* target);
    void resumeTarget(const Node* target);

    // The director announces each frame before its events, so timers scheduled from then on wait
    // for the next frame.
    void beginFrame(std::uint64_t frame) { frame_ = frame; }
    void update(double dt);

    // Timers of one node, in scheduling order.
    std::vector<TimerInfo> timersOf(const Node* target) const;
    std::size_t timerCount() const;

private:
    struct Timer;
    Timer* find(const Node* target, const std::string& name) const;
    void compact();

    std::vector<std::unique_ptr<Timer>> timers_;  // scheduling order: the order they run in
    std::uint64_t frame_ = 0;
    int updating_ = 0;
};

}  // namespace engine
