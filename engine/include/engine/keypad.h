// The back and menu keys, and the desktop's pause, confirm and start keys.
//
// A keypad-enabled layer receives them while it is in the running scene (registered on enter,
// removed on exit). Every registered receiver gets each back and menu key, the newest registration
// first; changes made by a handler take effect after the key. Keys during a transition are dropped
// (director.h).
//
// Pause, confirm and start go to the receiver drawn on top first (then downwards; receivers outside
// the running scene last, newest first) and stop at the first that takes them (returns true), as a
// tap stops at the top layer that swallows it: a dialogue or pop-up over the level takes them
// before the level does. Confirm is Enter or Space (advance, press the lit
// button, say yes); start is a steering key going down (it only starts play); pause is P.
#pragma once

#include <cstdint>
#include <vector>

namespace engine {

class Node;

enum class Key { Back, Menu, Pause, Confirm, Start };

// "back", "menu", "pause", "confirm", "start": the script's and the dump's word for a key.
const char* keyName(Key key);

class KeypadReceiver {
public:
    virtual ~KeypadReceiver() = default;
    virtual void keyBackClicked() {}
    virtual void keyMenuClicked() {}
    // True when the key was taken (nothing after this receiver sees it).
    virtual bool keyPauseClicked() { return false; }
    virtual bool keyConfirmClicked() { return false; }
    virtual bool keyStartClicked() { return false; }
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
    std::vector<Node*> topmostFirst() const;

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
