// Actions: changes of a node's properties over time, run by the ActionRunner.
//
// Rules (the concrete actions are in actions.h):
//   - Node::runAction starts an action at once: start values are read then, and from-to actions
//     (fade in, fade out, progress from-to) apply their start value immediately. A call action never
//     runs inside runAction. The first advance comes with the next frame's dt.
//   - An action ends in the first frame its elapsed time reaches its duration (within 1 µs); that
//     frame applies the exact end value, then the action is gone. Zero duration ends in its first
//     advance.
//   - Several actions on one node run side by side in the order they were started; a new one never
//     stops an older one.
//   - Actions of a paused node hold; actions of a node outside the running scene are held until it
//     enters. Visibility does not matter.
//   - Stopping leaves every property where it is; the rest of a stopped sequence never runs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/ref.h"

namespace engine {

class Node;

class Action : public Ref {
public:
    virtual const char* typeName() const = 0;
    float duration() const { return duration_; }
    double elapsed() const { return elapsed_; }
    bool isDone() const { return done_; }
    Node* target() const { return target_; }

    // Used by the runner and by composite actions.
    virtual void start(Node* target);
    // Advances by dt; leaf actions map elapsed / duration to update(t).
    virtual void step(double dt);
    // Applies progress t in 0..1 (1 exactly at the end).
    virtual void update(float t) { (void)t; }
    virtual void stop();
    // Time past the end in the frame it finished (handed to the next member of a sequence).
    double overshoot() const;

protected:
    explicit Action(float duration);
    float duration_ = 0;
    double elapsed_ = 0;
    Node* target_ = nullptr;  // not retained: the runner keeps the node alive while stepping
    bool done_ = false;
    bool stopped_ = false;
};

struct ActionInfo {
    std::string type;
    float duration = 0;
    double elapsed = 0;
    bool paused = false;
};

// The engine's runner of node actions (one per director).
class ActionRunner {
public:
    ActionRunner();
    ~ActionRunner();
    ActionRunner(const ActionRunner&) = delete;
    ActionRunner& operator=(const ActionRunner&) = delete;

    // Retains the action; an action that is already running is refused with a log line.
    void run(Node* target, Action* action);
    void stop(Action* action);
    void stopAll(const Node* target);
    void clear();

    void pauseTarget(const Node* target);
    void resumeTarget(const Node* target);

    void beginFrame(std::uint64_t frame) { frame_ = frame; }
    void update(double dt);

    std::vector<ActionInfo> actionsOf(const Node* target) const;
    std::size_t countOf(const Node* target) const;
    std::size_t count() const;

private:
    struct Entry;
    void compact();

    std::vector<Entry> entries_;  // start order
    std::uint64_t frame_ = 0;
    int updating_ = 0;
};

}  // namespace engine
