/*
 * Advances timed actions on nodes. An action turns elapsed seconds into progress from 0 to 1, and
 * the runner steps the entries that are due once per frame. Removal has two stages: stopping or
 * finishing marks an entry, and compact() later erases it and releases its action, so indices stay
 * valid while update() loops. The runner holds a reference on each action but none on the target
 * node.
 */
#include "engine/action.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/node.h"
#include "engine/scheduler.h"

namespace engine {

// --- Action -------------------------------------------------------------------------------------

Action::Action(float duration) : duration_(duration >= 0 ? duration : 0) {}

void Action::start(Node* target) {
    target_ = target;
    elapsed_ = 0;
    done_ = false;
    stopped_ = false;
}

// Ending slightly early absorbs rounding in the summed frame times. With a duration of 2 and steps
// of 0.5, update() receives 0.25, 0.5, 0.75 and 1.
void Action::step(double dt) {
    if (done_ || stopped_) return;
    elapsed_ += dt;
    if (elapsed_ >= duration_ - kTimeTolerance) {
        // Set before update(1), so code called from there already sees the action as done.
        done_ = true;
        update(1.0f);
        return;
    }
    update(static_cast<float>(std::clamp(elapsed_ / duration_, 0.0, 1.0)));
}

void Action::stop() { stopped_ = true; }

// Time past the end, which sequences and repeats hand on: a duration of 1 with 1.25 elapsed gives
// 0.25.
double Action::overshoot() const { return std::max(0.0, elapsed_ - static_cast<double>(duration_)); }

// --- ActionRunner -------------------------------------------------------------------------------

struct ActionRunner::Entry {
    Node* target = nullptr;  // not retained: a dying node stops its actions
    Action* action = nullptr;  // retained
    std::uint64_t startedInFrame = 0;
    bool paused = false;
    bool removed = false;
};

ActionRunner::ActionRunner() = default;

ActionRunner::~ActionRunner() {
    for (Entry& entry : entries_) entry.removed = true;
    // A count above zero would make compact() return without releasing anything.
    updating_ = 0;
    compact();
}

void ActionRunner::run(Node* target, Action* action) {
    if (!target || !action) return;
    // An action stores one target and one elapsed time, so it cannot serve two entries at once.
    // Entries already marked as removed do not block a new run.
    for (const Entry& entry : entries_) {
        if (!entry.removed && entry.action == action) {
            logWarning("runAction: a %s is already running; start a new one instead", action->typeName());
            return;
        }
    }
    action->retain();
    // The current frame number makes update() skip the entry until a later frame.
    entries_.push_back(Entry{target, action, frame_, false, false});
    action->start(target);
}

void ActionRunner::stop(Action* action) {
    for (Entry& entry : entries_) {
        if (!entry.removed && entry.action == action) {
            entry.removed = true;
            action->stop();
        }
    }
    compact();
}

void ActionRunner::stopAll(const Node* target) {
    bool any = false;
    for (Entry& entry : entries_) {
        if (!entry.removed && entry.target == target) {
            entry.removed = true;
            entry.action->stop();
            any = true;
        }
    }
    if (any) compact();
}

void ActionRunner::clear() {
    for (Entry& entry : entries_) entry.removed = true;
    compact();
}

void ActionRunner::pauseTarget(const Node* target) {
    for (Entry& entry : entries_)
        if (!entry.removed && entry.target == target) entry.paused = true;
}

void ActionRunner::resumeTarget(const Node* target) {
    for (Entry& entry : entries_)
        if (!entry.removed && entry.target == target) entry.paused = false;
}

void ActionRunner::compact() {
    // Erasing now would shift the indices update() is using; it compacts itself once its loop is
    // over.
    if (updating_ > 0) return;
    std::vector<Action*> finished;
    std::erase_if(entries_, [&finished](const Entry& entry) {
        if (entry.removed) finished.push_back(entry.action);
        return entry.removed;
    });
    // Released after the list is consistent: a destructor may start or stop other actions.
    for (Action* action : finished) action->release();
}

void ActionRunner::update(double dt) {
    ++updating_;
    // Entries appended during the loop lie beyond this count and wait.
    const std::size_t count = entries_.size();
    for (std::size_t i = 0; i < count; ++i) {
        // Copies: stepping may append entries and move the vector.
        const Entry entry = entries_[i];
        // The removed test comes first because the target of a marked entry may already be gone.
        if (entry.removed || entry.paused || entry.startedInFrame >= frame_) continue;
        if (!entry.target->isRunning()) continue;
        // A step may stop the action or remove its node; both live until it returns.
        const RefPtr<Node> keepTarget(entry.target);
        const RefPtr<Action> keepAction(entry.action);
        entry.action->step(dt);
        // Read again through the index, since the step may have marked the entry or moved the
        // vector.
        if (!entries_[i].removed && entry.action->isDone()) {
            entries_[i].removed = true;
            entry.action->stop();
        }
    }
    --updating_;
    compact();
}

std::vector<ActionInfo> ActionRunner::actionsOf(const Node* target) const {
    std::vector<ActionInfo> infos;
    for (const Entry& entry : entries_) {
        if (entry.removed || entry.target != target) continue;
        infos.push_back(ActionInfo{entry.action->typeName(), entry.action->duration(), entry.action->elapsed(),
                                   entry.paused});
    }
    return infos;
}

std::size_t ActionRunner::countOf(const Node* target) const {
    return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(), [target](const Entry& e) {
        return !e.removed && e.target == target;
    }));
}

std::size_t ActionRunner::count() const {
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.removed; }));
}

}  // namespace engine
