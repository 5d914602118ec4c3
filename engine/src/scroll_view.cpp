/*
 * Shows a container node through a view of its own size, clipped while drawing, and scrolls by
 * moving that container: the content offset is simply the container's position. Dragging and
 * setContentOffset() both end in notifyScroll(), which tells the delegate if there is one. The
 * container counts only while it is a child of this view, so methods fetch it through container()
 * and cope with null.
 */
#include "engine/scroll_view.h"

#include <cmath>

#include "engine/actions.h"
#include "engine/touch.h"
#include "node_space.h"

namespace engine {
namespace {
constexpr float kAnimatedOffsetSeconds = 0.15f;
}

ScrollView* ScrollView::create(const Size& viewSize, Node* container) {
    return createNode<ScrollView>(viewSize, container);
}

bool ScrollView::init() { return init(Size(200, 200), nullptr); }

bool ScrollView::init(const Size& viewSize, Node* container) {
    if (!Layer::init()) return false;
    setContentSize(viewSize);
    setContainer(container ? container : Node::create());
    return true;
}

Node* ScrollView::container() const {
    // container_ may still hold a node that was removed from the view or moved elsewhere; such a
    // node is no longer treated as the container.
    return container_ && container_->parent() == this ? container_.get() : nullptr;
}

void ScrollView::setContainer(Node* container) {
    if (!container || container == this->container()) return;
    // Leaving its former parent may drop the last reference to the node, so it is held until
    // addChild() has taken it.
    RefPtr<Node> keep(container);
    if (Node* old = this->container()) removeChild(old);
    container->removeFromParent();
    container_ = container;
    addChild(container);
}

Point ScrollView::contentOffset() const {
    const Node* strip = container();
    return strip ? strip->position() : Point();
}

void ScrollView::setContentOffset(const Point& offset, bool animated) {
    Node* strip = container();
    if (!strip) return;
    if (animated) {
        // The delegate hears of the scroll once, after the move has finished, not while the
        // container is on its way.
        strip->runAction(Sequence::create(
            {MoveTo::create(kAnimatedOffsetSeconds, offset),
             CallFunc::create([this] { notifyScroll(); }, "ScrollView::notifyScroll")}));
        return;
    }
    // An unchanged offset is not reported, which also stops a delegate that sets the same offset
    // again from looping.
    if (strip->position() == offset) return;
    strip->setPosition(offset);
    notifyScroll();
}

float ScrollView::zoomScale() const {
    const Node* strip = container();
    return strip ? strip->scale() : 1.0f;
}

void ScrollView::setZoomScale(float scale) {
    Node* strip = container();
    if (!strip || strip->scale() == scale) return;
    strip->setScale(scale);
    if (delegate_) delegate_->scrollViewDidZoom(this);
}

void ScrollView::notifyScroll() {
    if (delegate_) delegate_->scrollViewDidScroll(this);
}

Rect ScrollView::clipRect(const Affine& toDesign) const {
    return transformedBounds(toDesign, Rect(Point(), contentSize()));
}

void ScrollView::visit(Renderer& renderer, const Affine& parentToDesign) {
    if (!isVisible()) return;
    if (!clipping_) {
        Layer::visit(renderer, parentToDesign);
        return;
    }
    // The base visit receives the parent's transform, while the clip needs the view's own, so
    // localToParent() is applied here. Each pushClip() has to be matched by the popClip() below.
    renderer.pushClip(clipRect(parentToDesign * localToParent()));
    Layer::visit(renderer, parentToDesign);
    renderer.popClip();
}

// --- Dragging (only when touch input is on) ----------------------------------------------------

void ScrollView::registerTouchReceivers() { touchDispatcher().addTargeted(this, 0, false); }

bool ScrollView::onTouchBegan(Touch& touch) {
    if (!isVisible() || !container()) return false;
    Affine toLocal;
    // A view whose transform cannot be inverted, for instance at scale zero, has no local point to
    // test and takes no touch.
    if (!invertAffine(localToWorld(), toLocal)) return false;
    return Rect(Point(), contentSize()).containsPoint(toLocal.apply(touch.location));
}

void ScrollView::onTouchMoved(Touch& touch) {
    Node* strip = container();
    if (!strip) return;
    Affine toLocal;
    if (!invertAffine(localToWorld(), toLocal)) return;
    // Both points go through the same inverse, so the delta is in the view's own units: in a view
    // shown at scale 2, a finger moving 10 units shifts the content by 5.
    Point delta = toLocal.apply(touch.location) - toLocal.apply(touch.previousLocation);
    if (direction_ == ScrollDirection::Horizontal) delta.y = 0;
    if (direction_ == ScrollDirection::Vertical) delta.x = 0;
    if (delta == Point()) return;
    strip->setPosition(strip->position() + delta);
    notifyScroll();
}

}  // namespace engine
