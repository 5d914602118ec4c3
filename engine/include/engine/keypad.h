// The back and menu keys.
//
// A keypad-enabled layer receives them while it is in the running scene (registered on enter,
// removed on exit). Every registered receiver gets each key, the newest registration first; changes
// made by a handler take effect after the key. Keys during a transition are dropped (director.h).
#pragma once

#include <cstdint>
#include <vector>

namespace engine {

class Node;

enum class Key { Back, Menu };

class KeypadReceiver {
public:
    virtual ~KeypadReceiver() = default;
    virtual void keyBackClicked() {}
    virtual void keyMenuClicked() {}
};

class KeypadDispatcher {
public:
    // The node must implement KeypadReceiver; a second registration is ignored.
    void add(Node* node);
    void remove(const Node* node);
    void clear();
    void dispatch(Key key);
    // Registered nodes, newest first.
    std::vector<Node*> receivers() const;

private:
    struct Registration {
        Node* node = nullptr;
        bool removed = false;
    };
    std::vector<Registration> registrations_;  // oldest first
    int dispatching_ = 0;
};

// The director's dispatcher (the one context, director.h).
KeypadDispatcher& keypadDispatcher();

}  // namespace engine
