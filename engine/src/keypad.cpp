#include "engine/keypad.h"

#include <algorithm>

#include "engine/director.h"
#include "engine/log.h"
#include "engine/node.h"

namespace engine {

KeypadDispatcher& keypadDispatcher() { return Director::instance().keypadDispatcher(); }

void KeypadDispatcher::add(Node* node) {
    if (!node) return;
    if (!dynamic_cast<KeypadReceiver*>(node)) {
        logWarning("keypad: %s has no key handlers and cannot be registered", describeNode(node).c_str());
        return;
    }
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

void KeypadDispatcher::dispatch(Key key) {
    // The receivers of this key are fixed now; a handler's changes count from the next key.
    const std::vector<Node*> order = receivers();
    for (Node* node : order) node->retain();
    ++dispatching_;
    for (Node* node : order) {
        auto* receiver = dynamic_cast<KeypadReceiver*>(node);
        if (key == Key::Back)
            receiver->keyBackClicked();
        else
            receiver->keyMenuClicked();
    }
    --dispatching_;
    if (dispatching_ == 0) std::erase_if(registrations_, [](const Registration& r) { return r.removed; });
    for (Node* node : order) node->release();
}

}  // namespace engine
