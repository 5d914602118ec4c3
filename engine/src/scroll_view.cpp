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

void ScrollView::setContainer(Node* container) {
    if (!container || container == container_) return;
    RefPtr<Node> keep(container);
    if (container_) removeChild(container_);
    container->removeFromParent();
    container_ = container;
    addChild(container_);
}

Point ScrollView::contentOffset() const { return container_ ? container_->position() : Point(); }

void ScrollView::setContentOffset(const Point& offset, bool animated) {
    if (!container_) return;
    if (animated) {
        container_->runAction(Sequence::create(
            {MoveTo::create(kAnimatedOffsetSeconds, offset),
             CallFunc::create([this] { notifyScroll(); }, "ScrollView::notifyScroll")}));
        return;
    }
    if (container_->position() == offset) return;
    container_->setPosition(offset);
    notifyScroll();
}

float ScrollView::zoomScale() const { return container_ ? container_->scale() : 1.0f; }

void ScrollView::setZoomScale(float scale) {
    if (!container_ || container_->scale() == scale) return;
    container_->setScale(scale);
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
    renderer.pushClip(clipRect(parentToDesign * localToParent()));
    Layer::visit(renderer, parentToDesign);
    renderer.popClip();
}

// --- Dragging (only when touch input is on) ----------------------------------------------------

void ScrollView::registerTouchReceivers() { touchDispatcher().addTargeted(this, 0, false); }

bool ScrollView::onTouchBegan(Touch& touch) {
    if (!isVisible() || !container_) return false;
    Affine toLocal;
    if (!invertAffine(localToWorld(), toLocal)) return false;
    return Rect(Point(), contentSize()).containsPoint(toLocal.apply(touch.location));
}

void ScrollView::onTouchMoved(Touch& touch) {
    if (!container_) return;
    Affine toLocal;
    if (!invertAffine(localToWorld(), toLocal)) return;
    Point delta = toLocal.apply(touch.location) - toLocal.apply(touch.previousLocation);
    if (direction_ == ScrollDirection::Horizontal) delta.y = 0;
    if (direction_ == ScrollDirection::Vertical) delta.x = 0;
    if (delta == Point()) return;
    container_->setPosition(container_->position() + delta);
    notifyScroll();
}

}  // namespace engine
