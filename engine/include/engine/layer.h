// Layers: full-window containers that can take touches and the back/menu keys.
//
// A layer's content size is the window (800 x 480); its position is its bottom-left corner whatever
// the anchor (the anchor stays the centre of scale and rotation).
//
// Touch flag: setTouchEnabled(true) calls registerTouchReceivers() when the layer is (or next
// becomes) running; false removes its registrations at once. The default hook registers a harmless
// multi-touch receiver at priority 0 with empty handlers; game layers override the hook, e.g.
//     void registerTouchReceivers() override { touchDispatcher().addTargeted(this, 0, true); }
// Keypad flag: setKeypadEnabled(true) delivers keyBackClicked / keyMenuClicked while running.
// Leaving the running scene ends every registration of a node (Node::exit); entering again runs
// the hook again for a layer whose touch flag is on.
#pragma once

#include "engine/geometry.h"
#include "engine/keypad.h"
#include "engine/node.h"
#include "engine/touch.h"

namespace engine {

class Layer : public Node, public TouchReceiver, public KeypadReceiver {
public:
    ENGINE_CREATE(Layer)
    Layer();
    bool init() override;

    void onEnter() override;

    bool isTouchEnabled() const { return touchEnabled_; }
    void setTouchEnabled(bool enabled);
    virtual void registerTouchReceivers();

    bool isKeypadEnabled() const { return keypadEnabled_; }
    void setKeypadEnabled(bool enabled);

private:
    bool touchEnabled_ = false;
    bool keypadEnabled_ = false;
};

// A filled rectangle: colour and opacity (default fully transparent black), size (default the window).
class LayerColor : public Layer {
public:
    ENGINE_CREATE(LayerColor)
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);
    bool init() override;
    bool init(const Color4B& color, float width, float height);

    Color4B fillColor() const;
    void draw(Renderer& renderer, const Affine& toDesign) override;
};

}  // namespace engine
