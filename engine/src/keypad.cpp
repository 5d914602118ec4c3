/*
 * Hands a key press to the registered nodes. Back and Menu reach every receiver, the latest
 * registered first; the other keys start at the node drawn on top and stop at the first handler
 * that returns true. Removal only marks a registration, and marked ones are erased when no
 * dispatch is running, so handlers may add and remove nodes freely.
 */
#include "engine/keypad.h"

#include <algorithm>
#include <map>

#include "engine/director.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/scene.h"

namespace engine {

KeypadDispatcher& keypadDispatcher() { return Director::instance().keypadDispatcher(); }

const char* keyName(Key key) {
    switch (key) {
        case Key::Back: return "back";
        case Key::Menu: return "menu";
        case Key::Pause: return "pause";
        case Key::Confirm: return "confirm";
        case Key::Start: return "start";
    }
    // Reached only by a value outside the enumerators.
    return "back";
}

void KeypadDispatcher::add(Node* node) {
    if (!node) return;
    // dispatch() uses the result of the same cast without a null test, so a node without handlers
    // must never get into the list.
    if (!dynamic_cast<KeypadReceiver*>(node)) {
        logWarning("keypad: %s has no key handlers and cannot be registered", describeNode(node).c_str());
        return;
    }
    // A marked entry does not count as a duplicate: a node removed and added again during a
    // dispatch gets a new entry at the end, and so becomes the latest.
    for (const Registration& r : registrations_)
        if (r.node == node && !r.removed) return;
    registrations_.push_back(Registration{node, false});
}

void KeypadDispatcher::remove(const Node* node) {
    for (Registration& r : registrations_)
        if (r.node == node) r.removed = true;
    if (dispatching_ == 0) std::erase_if(registrations_, [](const Registration& r) { return r.removed; });
}

void KeypadDispatcher::clear() {
    for (Registration& r : registrations_) r.removed = true;
    if (dispatching_ == 0) registrations_.clear();
}

std::vector<Node*> KeypadDispatcher::receivers() const {
    std::vector<Node*> nodes;
    for (auto it = registrations_.rbegin(); it != registrations_.rend(); ++it)
        if (!it->removed) nodes.push_back(it->node);
    return nodes;
}

namespace {

// Every node of the tree under NODE numbered in the order it is drawn (the later, the higher).
void numberInDrawOrder(const Node* node, std::map<const Node*, int>& rank, int& next) {
    const std::vector<Node*> children = node->childrenInDrawOrder();
    std::size_t i = 0;
    // Children with a negative z-order are drawn before their parent, so they get lower numbers.
    // With leaf children at z -1, 0 and 2, the first gets 0, the node 1, the others 2 and 3. This
    // relies on the list being sorted by z-order.
    for (; i < children.size() && children[i]->zOrder() < 0; ++i) numberInDrawOrder(children[i], rank, next);
    rank[node] = next++;
    for (; i < children.size(); ++i) numberInDrawOrder(children[i], rank, next);
}

// True for the keys whose handlers report whether they took the press.
bool takesKey(Key key) { return key != Key::Back && key != Key::Menu; }

}  // namespace

// Nodes outside the running scene rank -1 and come last. The stable sort keeps equal ranks in the
// order of receivers(), so without a running scene the latest registered still goes first.
std::vector<Node*> KeypadDispatcher::topmostFirst() const {
    std::vector<Node*> order = receivers();
    std::map<const Node*, int> rank;
    int next = 0;
    if (const Scene* scene = Director::instance().runningScene()) numberInDrawOrder(scene, rank, next);
    const auto rankOf = [&rank](const Node* node) {
        const auto it = rank.find(node);
        return it == rank.end() ? -1 : it->second;
    };
    std::stable_sort(order.begin(), order.end(),
                     [&](const Node* a, const Node* b) { return rankOf(a) > rankOf(b); });
    return order;
}

void KeypadDispatcher::dispatch(Key key) {
    // The receivers of this key are fixed now; a handler's changes count from the next key.
    const std::vector<Node*> order = takesKey(key) ? topmostFirst() : receivers();
    // Keeps each receiver alive until the loop is over, even if a handler drops the last other
    // reference to it.
    for (Node* node : order) node->retain();
    ++dispatching_;
    for (Node* node : order) {
        auto* receiver = dynamic_cast<KeypadReceiver*>(node);
        bool taken = false;
        switch (key) {
            case Key::Back: receiver->keyBackClicked(); break;
            case Key::Menu: receiver->keyMenuClicked(); break;
            case Key::Pause: taken = receiver->keyPauseClicked(); break;
            case Key::Confirm: taken = receiver->keyConfirmClicked(); break;
            case Key::Start: taken = receiver->keyStartClicked(); break;
        }
        if (taken) break;
    }
    --dispatching_;
    // A handler may dispatch another key; the counter leaves the erasing to the outermost call.
    if (dispatching_ == 0) std::erase_if(registrations_, [](const Registration& r) { return r.removed; });
    for (Node* node : order) node->release();
}

}  // namespace engine
