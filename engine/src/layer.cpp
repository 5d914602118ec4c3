/*
 * Provides window-sized nodes that can receive touches and keys, and a variant that fills its box
 * with a colour. The enabled flags are kept apart from the registrations: onEnter() registers what
 * the flags ask for, and the setters touch the dispatchers only while the node is running.
 * Node::exit() drops the registrations, but the flags stay, so entering again restores them.
 */
#include "engine/layer.h"

#include "engine/director.h"

namespace engine {

// Node::localToParent() then adds the anchor offset back, so an unscaled, unrotated layer has its
// corner at its position.
Layer::Layer() { ignoresAnchorForPosition_ = true; }

bool Layer::init() {
    setContentSize(Director::instance().winSize());
    return true;
}

void Layer::onEnter() {
    Node::onEnter();
    if (touchEnabled_) registerTouchReceivers();
    if (keypadEnabled_) keypadDispatcher().add(this);
}

void Layer::setTouchEnabled(bool enabled) {
    if (enabled == touchEnabled_) return;
    touchEnabled_ = enabled;
    if (!isRunning()) return;
    if (enabled)
        registerTouchReceivers();
    else
        touchDispatcher().remove(this);
}

void Layer::registerTouchReceivers() { touchDispatcher().addMulti(this, 0); }

void Layer::setKeypadEnabled(bool enabled) {
    if (enabled == keypadEnabled_) return;
    keypadEnabled_ = enabled;
    if (!isRunning()) return;
    if (enabled)
        keypadDispatcher().add(this);
    else
        keypadDispatcher().remove(this);
}

// --- LayerColor ---------------------------------------------------------------------------------

LayerColor* LayerColor::create(const Color4B& color) {
    const Size win = Director::instance().winSize();
    return createNode<LayerColor>(color, win.width, win.height);
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    return createNode<LayerColor>(color, width, height);
}

bool LayerColor::init() {
    const Size win = Director::instance().winSize();
    return init(Color4B{0, 0, 0, 0}, win.width, win.height);
}

bool LayerColor::init(const Color4B& color, float width, float height) {
    if (!Layer::init()) return false;
    setColor(Color3B{color.r, color.g, color.b});
    setOpacity(color.a);
    // Layer::init() has already set the window size, so the requested size must be applied after
    // it.
    setContentSize(Size(width, height));
    return true;
}

// Rebuilt from the node's colour and opacity, so later changes to either show in the fill.
Color4B LayerColor::fillColor() const {
    return Color4B{color().r, color().g, color().b, static_cast<std::uint8_t>(opacity())};
}

void LayerColor::draw(Renderer& renderer, const Affine& toDesign) {
    if (opacity() == 0) return;
    renderer.fillRect(contentSize(), toDesign, fillColor());
}

}  // namespace engine
