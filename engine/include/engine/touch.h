// Touch input: touches, receivers and the dispatcher.
//
// Locations are design points (800 x 480, origin bottom-left). An event carries one phase and one
// or more touches, in the order the platform reported them.
//
// Receivers are nodes that implement TouchReceiver. Two kinds:
//   - targeted (single-touch): a priority and a swallow flag. For each touch of a began event the
//     began handler answers whether it claims the touch; only a claiming receiver gets that touch's
//     moved, ended and cancelled. A claiming receiver that swallows hides the touch, in every phase,
//     from every receiver served after it.
//   - multi-touch: a priority, never swallow. Each phase handler is called once per event with the
//     touches nobody swallowed (not called when none are left), claimed or not.
//
// Dispatch order: every targeted receiver first, by ascending priority, then every multi-touch
// receiver, by ascending priority; among equal priority and kind the newest registration first.
// Each event is dispatched over the receivers registered when it began: registrations and removals
// made by handlers take effect when the event ends, removed receivers still get the rest of the
// event, and every receiver stays alive until then. Registering a receiver twice in the same list is
// ignored. A node that leaves the running scene loses all its registrations.
// Cancelled touches go to the cancelled handlers only.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "engine/geometry.h"

namespace engine {

class Node;

struct Touch {
    int id = 0;
    Point location;          // design points
    Point previousLocation;  // where the previous event of this touch put it
    Point startLocation;     // where it began
};

enum class TouchPhase { Began, Moved, Ended, Cancelled };
const char* touchPhaseName(TouchPhase phase);

// One touch of an incoming event.
struct TouchPoint {
    int id = 0;
    Point location;
};

class TouchReceiver {
public:
    virtual ~TouchReceiver() = default;
    // Targeted: return true to claim the touch.
    virtual bool onTouchBegan(Touch& touch) { (void)touch; return false; }
    virtual void onTouchMoved(Touch& touch) { (void)touch; }
    virtual void onTouchEnded(Touch& touch) { (void)touch; }
    virtual void onTouchCancelled(Touch& touch) { (void)touch; }
    // Multi-touch.
    virtual void onTouchesBegan(const std::vector<Touch*>& touches) { (void)touches; }
    virtual void onTouchesMoved(const std::vector<Touch*>& touches) { (void)touches; }
    virtual void onTouchesEnded(const std::vector<Touch*>& touches) { (void)touches; }
    virtual void onTouchesCancelled(const std::vector<Touch*>& touches) { (void)touches; }
};

struct TouchReceiverInfo {
    Node* node = nullptr;
    std::string name;  // describeNode()
    bool targeted = true;
    int priority = 0;
    bool swallows = false;
};

// One handler call of a dispatch, for tests. `node` is an identity only: it may be dead by now.
struct TouchDelivery {
    TouchPhase phase = TouchPhase::Began;
    const Node* node = nullptr;
    std::string name;
    bool targeted = true;
    std::vector<int> touchIds;
    bool claimed = false;  // targeted began: the handler's answer
};

class TouchDispatcher {
public:
    TouchDispatcher();
    ~TouchDispatcher();
    TouchDispatcher(const TouchDispatcher&) = delete;
    TouchDispatcher& operator=(const TouchDispatcher&) = delete;

    // The node must implement TouchReceiver (otherwise a log line and nothing happens).
    void addTargeted(Node* node, int priority, bool swallows);
    void addMulti(Node* node, int priority);
    // Removes the node's registrations of both kinds.
    void remove(const Node* node);
    void clear();

    void dispatch(TouchPhase phase, const std::vector<TouchPoint>& points);

    // The registrations in effect, in dispatch order.
    std::vector<TouchReceiverInfo> receivers() const;
    // Every handler call since the last clear (the oldest are dropped beyond kDeliveriesKept).
    static constexpr std::size_t kDeliveriesKept = 10000;
    const std::deque<TouchDelivery>& deliveries() const { return deliveries_; }
    void clearDeliveries() { deliveries_.clear(); }

private:
    struct Registration;
    struct Change;
    void add(Node* node, bool targeted, int priority, bool swallows);
    void applyChange(const Change& change);
    std::vector<Registration*> ordered() const;
    Touch& touchFor(TouchPhase phase, const TouchPoint& point);
    void record(TouchDelivery delivery);

    std::vector<Registration*> registrations_;  // owned
    std::vector<Change> pending_;
    std::map<int, Touch> touches_;  // touches currently down, by id
    std::deque<TouchDelivery> deliveries_;
    std::uint64_t nextSequence_ = 1;
    int dispatching_ = 0;
};

// The director's dispatcher (the one context, director.h).
TouchDispatcher& touchDispatcher();

}  // namespace engine
