/*
 * Keeps the nodes' named callbacks in one list and fires the due ones in list order on each
 * update(). Target and name together identify a timer, so scheduling the same pair again changes
 * the existing entry. Callbacks may schedule and unschedule while the list is being walked:
 * removal just marks an entry, lookups skip marked ones, and compact() erases them when no update
 * is running.
 */
#include "engine/scheduler.h"

#include <algorithm>

#include "engine/node.h"
#include "engine/trace.h"

namespace engine {

struct Scheduler::Timer {
    Node* target = nullptr;  // not retained: a dying node unschedules itself
    std::string name;
    std::shared_ptr<const Callback> callback;  // shared so a call survives its own rescheduling
    float interval = 0;
    bool once = false;
    // Time gathered since the last firing, including what that firing carried over.
    double elapsed = 0;
    // Value of frame_ when the timer was added; update() skips the timer until frame_ has moved
    // past it.
    std::uint64_t scheduledInFrame = 0;
    bool paused = false;
    bool removed = false;
};

Scheduler::Scheduler() = default;
Scheduler::~Scheduler() = default;

Scheduler::Timer* Scheduler::find(const Node* target, const std::string& name) const {
    for (const auto& timer : timers_)
        if (!timer->removed && timer->target == target && timer->name == name) return timer.get();
    return nullptr;
}

void Scheduler::schedule(Node* target, const std::string& name, Callback callback, float interval, bool once) {
    // A null target or an empty callback is ignored, so update() can use both unchecked.
    if (!target || !callback) return;
    if (!(interval >= 0)) interval = 0;  // negative or NaN: every frame
    auto shared = std::make_shared<const Callback>(std::move(callback));
    if (Timer* existing = find(target, name)) {
        // Keeps its place in the order and its accumulated time.
        existing->callback = std::move(shared);
        existing->interval = interval;
        existing->once = once;
        return;
    }
    auto timer = std::make_unique<Timer>();
    timer->target = target;
    timer->name = name;
    timer->callback = std::move(shared);
    timer->interval = interval;
    timer->once = once;
    timer->scheduledInFrame = frame_;
    timers_.push_back(std::move(timer));
}

void Scheduler::unschedule(const Node* target, const std::string& name) {
    if (Timer* timer = find(target, name)) {
        timer->removed = true;
        compact();
    }
}

void Scheduler::unscheduleAll(const Node* target) {
    bool any = false;
    for (auto& timer : timers_) {
        if (!timer->removed && timer->target == target) {
            timer->removed = true;
            any = true;
        }
    }
    if (any) compact();
}

void Scheduler::clear() {
    for (auto& timer : timers_) timer->removed = true;
    compact();
}

bool Scheduler::isScheduled(const Node* target, const std::string& name) const {
    return find(target, name) != nullptr;
}

// The gathered time is kept, so a resumed timer goes on where it stopped. The flag belongs to
// existing timers: one added after this call starts unpaused.
void Scheduler::pauseTarget(const Node* target) {
    for (auto& timer : timers_)
        if (!timer->removed && timer->target == target) timer->paused = true;
}

void Scheduler::resumeTarget(const Node* target) {
    for (auto& timer : timers_)
        if (!timer->removed && timer->target == target) timer->paused = false;
}

void Scheduler::compact() {
    // Entries stay in place while a frame walks them; they go once it is over.
    if (updating_ > 0) return;
    std::erase_if(timers_, [](const std::unique_ptr<Timer>& timer) { return timer->removed; });
}

void Scheduler::update(double dt) {
    // A counter, not a flag, so that an update started inside a callback does not let compact()
    // erase entries under the outer walk.
    ++updating_;
    // Timers added by callbacks land after `count` and wait for the next frame anyway.
    const std::size_t count = timers_.size();
    // Walks by index because a callback may add timers and make the vector reallocate, which would
    // invalidate iterators.
    for (std::size_t i = 0; i < count; ++i) {
        Timer* timer = timers_[i].get();
        if (timer->removed || timer->paused || timer->scheduledInFrame >= frame_) continue;
        Node* target = timer->target;
        // While the node is not running its timers gather no time at all.
        if (!target->isRunning()) continue;

        timer->elapsed += dt;
        const double interval = timer->interval;
        // The tolerance lets a timer fire when the summed dt falls short of the interval by
        // rounding alone.
        if (timer->elapsed < interval - kTimeTolerance) continue;

        // Taken before the interval is subtracted: the callback receives the real time since its
        // last firing. The timer named kUpdateName gets the dt of this frame instead.
        const float firedAfter = static_cast<float>(timer->elapsed);
        if (timer->once) {
            timer->removed = true;
        } else {
            // The excess carries over so that the rhythm does not drift: with interval 0.5, firing
            // at 0.6 leaves 0.1. After a long frame, 1.2 would leave 0.7, another full interval,
            // so it drops to 0 and the timer fires once, not in a burst.
            timer->elapsed -= interval;
            if (timer->elapsed >= interval - kTimeTolerance || timer->elapsed < 0) timer->elapsed = 0;
        }
        // The call may unschedule this timer (the copy keeps its function) or remove its node.
        const std::shared_ptr<const Callback> callback = timer->callback;
        // Holds the node until the end of this pass, even if the callback drops the last other
        // reference.
        const RefPtr<Node> keep(target);
        if (Trace::enabled()) Trace::record("timer", target, timer->name);
        (*callback)(timer->name == kUpdateName ? static_cast<float>(dt) : firedAfter);
    }
    --updating_;
    compact();
}

std::vector<TimerInfo> Scheduler::timersOf(const Node* target) const {
    std::vector<TimerInfo> infos;
    for (const auto& timer : timers_) {
        if (timer->removed || timer->target != target) continue;
        infos.push_back(TimerInfo{timer->name, timer->interval, timer->elapsed, timer->once, timer->paused});
    }
    return infos;
}

// Entries marked during a running update are still in the list, so the size of timers_ would count
// too many.
std::size_t Scheduler::timerCount() const {
    return static_cast<std::size_t>(
        std::count_if(timers_.begin(), timers_.end(), [](const auto& timer) { return !timer->removed; }));
}

}  // namespace engine
