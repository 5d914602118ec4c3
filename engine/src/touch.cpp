/*
 * Routes touch events to registered nodes. Each touch is first offered to the targeted receivers
 * one by one, and whatever no swallowing receiver took goes as a group to the multi-touch
 * receivers. dispatch() walks a sorted snapshot of the registrations, while add() and remove()
 * calls made by handlers wait in pending_ until it ends. touches_ keeps the positions of each
 * touch between events, and the claims stored in a registration decide which targeted receivers
 * hear of its later phases.
 */
#include "engine/touch.h"

#include <algorithm>

#include "engine/director.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/trace.h"

namespace engine {

const char* touchPhaseName(TouchPhase phase) {
    switch (phase) {
        case TouchPhase::Began: return "began";
        case TouchPhase::Moved: return "moved";
        case TouchPhase::Ended: return "ended";
        case TouchPhase::Cancelled: return "cancelled";
    }
    return "?";
}

TouchDispatcher& touchDispatcher() { return Director::instance().touchDispatcher(); }

// A node can have two of these, one targeted and one multi-touch. The dispatcher owns them through
// raw pointers, so whatever takes one out of registrations_ must also delete it.
struct TouchDispatcher::Registration {
    Node* node = nullptr;  // not retained; retained during a dispatch
    TouchReceiver* receiver = nullptr;
    bool targeted = true;
    int priority = 0;
    // Matters only for touches this receiver claims; addMulti() passes false.
    bool swallows = false;
    std::uint64_t sequence = 0;
    std::vector<int> claimed;  // touch ids this targeted receiver claimed
};

// For a removal only add and node count, and the node is not retained: its pointer is merely
// compared. Additions that wait do hold a reference.
struct TouchDispatcher::Change {
    bool add = false;
    Node* node = nullptr;  // retained while the change waits
    bool targeted = true;
    int priority = 0;
    bool swallows = false;
    std::uint64_t sequence = 0;
};

TouchDispatcher::TouchDispatcher() = default;

TouchDispatcher::~TouchDispatcher() {
    for (Registration* r : registrations_) delete r;
    for (Change& c : pending_)
        if (c.add) c.node->release();
}

void TouchDispatcher::addTargeted(Node* node, int priority, bool swallows) { add(node, true, priority, swallows); }

void TouchDispatcher::addMulti(Node* node, int priority) { add(node, false, priority, false); }

// Refusing nodes that are not a TouchReceiver here is what lets applyChange() store its cast
// without a check.
void TouchDispatcher::add(Node* node, bool targeted, int priority, bool swallows) {
    if (!node) return;
    if (!dynamic_cast<TouchReceiver*>(node)) {
        logWarning("touch: %s has no touch handlers and cannot be registered", describeNode(node).c_str());
        return;
    }
    // The sequence is taken now, so "newest first" follows the order of the calls.
    Change change{true, node, targeted, priority, swallows, nextSequence_++};
    if (dispatching_ > 0) {
        // The handler may drop its own reference before the dispatch ends; dispatch() gives this
        // one back after applying the change.
        node->retain();
        pending_.push_back(change);
        return;
    }
    applyChange(change);
}

void TouchDispatcher::remove(const Node* node) {
    if (!node) return;
    if (dispatching_ > 0) {
        // Most exiting nodes never registered; only known ones queue a removal, behind any waiting
        // addition of the node, so the removal wins.
        const bool known =
            std::any_of(registrations_.begin(), registrations_.end(), [node](const Registration* r) { return r->node == node; }) ||
            std::any_of(pending_.begin(), pending_.end(), [node](const Change& c) { return c.add && c.node == node; });
        if (known) pending_.push_back(Change{false, const_cast<Node*>(node), true, 0, false, 0});
        return;
    }
    // Drops both kinds of registration of the node. The predicate deletes each match itself, since
    // erasing a raw pointer frees nothing.
    std::erase_if(registrations_, [node](Registration* r) {
        if (r->node != node) return false;
        delete r;
        return true;
    });
}

void TouchDispatcher::clear() {
    for (Registration* r : registrations_) delete r;
    registrations_.clear();
    for (Change& c : pending_)
        if (c.add) c.node->release();
    pending_.clear();
    touches_.clear();
}

void TouchDispatcher::applyChange(const Change& change) {
    if (!change.add) {
        // remove() acts at once only while dispatching_ is zero; otherwise it would queue the
        // removal again.
        remove(change.node);
        return;
    }
    // The first registration keeps its priority, swallowing and sequence; adding again does not
    // update them.
    for (const Registration* r : registrations_)
        if (r->node == change.node && r->targeted == change.targeted) return;  // twice: ignored
    auto* registration = new Registration();
    registration->node = change.node;
    registration->receiver = dynamic_cast<TouchReceiver*>(change.node);
    registration->targeted = change.targeted;
    registration->priority = change.priority;
    registration->swallows = change.swallows;
    registration->sequence = change.sequence;
    registrations_.push_back(registration);
}

// Targeted receivers come first, then lower priority numbers, then newer calls. Among targeted
// ones, priority 0 with sequence 5 precedes priority 0 with sequence 2, and both precede priority
// 1.
std::vector<TouchDispatcher::Registration*> TouchDispatcher::ordered() const {
    std::vector<Registration*> order = registrations_;
    std::sort(order.begin(), order.end(), [](const Registration* a, const Registration* b) {
        if (a->targeted != b->targeted) return a->targeted;
        if (a->priority != b->priority) return a->priority < b->priority;
        return a->sequence > b->sequence;  // newest first
    });
    return order;
}

std::vector<TouchReceiverInfo> TouchDispatcher::receivers() const {
    std::vector<TouchReceiverInfo> infos;
    for (const Registration* r : ordered())
        infos.push_back(TouchReceiverInfo{r->node, describeNode(r->node), r->targeted, r->priority, r->swallows});
    return infos;
}

// After a start at x 10 and moves to 15 and 20, previousLocation is 15 and startLocation still 10.
// An id not seen before gets a fresh touch in any phase, with all three locations equal.
Touch& TouchDispatcher::touchFor(TouchPhase phase, const TouchPoint& point) {
    auto it = touches_.find(point.id);
    if (phase == TouchPhase::Began || it == touches_.end()) {
        Touch touch;
        touch.id = point.id;
        touch.location = touch.previousLocation = touch.startLocation = point.location;
        it = touches_.insert_or_assign(point.id, touch).first;
        return it->second;
    }
    it->second.previousLocation = it->second.location;
    it->second.location = point.location;
    return it->second;
}

void TouchDispatcher::record(TouchDelivery delivery) {
    if (Trace::enabled()) {
        // The detail reads "T 3" for a targeted delivery of touch 3 and "M 1 2" for a group of
        // two.
        std::string detail = delivery.targeted ? "T" : "M";
        for (int id : delivery.touchIds) detail += " " + std::to_string(id);
        Trace::record(std::string("touch-") + touchPhaseName(delivery.phase), delivery.node, detail);
    }
    if (deliveries_.size() >= kDeliveriesKept) deliveries_.pop_front();
    deliveries_.push_back(std::move(delivery));
}

void TouchDispatcher::dispatch(TouchPhase phase, const std::vector<TouchPoint>& points) {
    if (points.empty()) return;
    // The receivers of this event are fixed now and kept alive until it is over.
    const std::vector<Registration*> order = ordered();
    // Registrations do not retain their nodes, so a handler dropping the last reference would
    // otherwise leave the loops below with a dangling pointer.
    for (Registration* r : order) r->node->retain();
    ++dispatching_;

    std::vector<Touch*> touches;
    for (const TouchPoint& point : points) {
        // A touch that begins again under its id is a new one (its end was lost, e.g. dropped
        // during a transition): claims on the old one must not carry over.
        if (phase == TouchPhase::Began)
            for (Registration* r : registrations_) std::erase(r->claimed, point.id);
        touches.push_back(&touchFor(phase, point));
    }

    std::vector<Touch*> left;  // not swallowed, for the multi-touch receivers
    for (Touch* touch : touches) {
        bool swallowed = false;
        for (Registration* r : order) {
            if (!r->targeted) continue;
            bool claims = false;
            if (phase == TouchPhase::Began) {
                claims = r->receiver->onTouchBegan(*touch);
                // Recorded after the handler because its return value is the claim; the other
                // phases record before calling.
                record(TouchDelivery{phase, r->node, describeNode(r->node), true, {touch->id}, claims});
                // If one event lists the same id twice, the receiver is asked twice but must hold
                // a single claim, as only one is erased at the end.
                if (claims && std::find(r->claimed.begin(), r->claimed.end(), touch->id) == r->claimed.end())
                    r->claimed.push_back(touch->id);
            } else {
                auto it = std::find(r->claimed.begin(), r->claimed.end(), touch->id);
                if (it == r->claimed.end()) continue;
                claims = true;
                // The claim goes before the handler runs, while the iterator is still valid.
                if (phase != TouchPhase::Moved) r->claimed.erase(it);
                record(TouchDelivery{phase, r->node, describeNode(r->node), true, {touch->id}, true});
                if (phase == TouchPhase::Moved)
                    r->receiver->onTouchMoved(*touch);
                else if (phase == TouchPhase::Ended)
                    r->receiver->onTouchEnded(*touch);
                else
                    r->receiver->onTouchCancelled(*touch);
            }
            // Holds in every phase: if a swallowing receiver claimed touch 1, its moves and end
            // stop here too and never reach the multi-touch receivers. A claim without swallowing
            // lets the touch go on.
            if (claims && r->swallows) {
                swallowed = true;
                break;
            }
        }
        if (!swallowed) left.push_back(touch);
    }

    if (!left.empty()) {
        std::vector<int> ids;
        for (const Touch* t : left) ids.push_back(t->id);
        for (Registration* r : order) {
            if (r->targeted) continue;
            record(TouchDelivery{phase, r->node, describeNode(r->node), false, ids, false});
            switch (phase) {
                case TouchPhase::Began: r->receiver->onTouchesBegan(left); break;
                case TouchPhase::Moved: r->receiver->onTouchesMoved(left); break;
                case TouchPhase::Ended: r->receiver->onTouchesEnded(left); break;
                case TouchPhase::Cancelled: r->receiver->onTouchesCancelled(left); break;
            }
        }
    }

    --dispatching_;
    // Done after the handlers, because touches and left point at these entries.
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled)
        for (const TouchPoint& point : points) touches_.erase(point.id);
    // Copied out because applying a removal deletes registrations that order still points to.
    std::vector<Node*> held;
    for (const Registration* r : order) held.push_back(r->node);
    // Changes made by the handlers take effect now, in the order they were asked for.
    std::vector<Change> changes;
    // Emptied first, so that a release below which leads back to add() or remove() cannot alter
    // the list being walked.
    changes.swap(pending_);
    for (const Change& change : changes) {
        applyChange(change);
        if (change.add) change.node->release();
    }
    for (Node* node : held) node->release();
}

}  // namespace engine
