// A clipping scroll view: a window of `viewSize` onto a container node that may be much larger.
//
// The content offset is the container's position inside the view. The game sets it once and then
// moves the container itself with move-by actions; the view simply draws the container wherever it
// is, clipped to the view's box in screen space (the axis-aligned box of the view on screen when it
// is rotated). The delegate hears only about offset and zoom changes made through the view's own
// operations (setContentOffset, setZoomScale, dragging), never about the container being moved
// directly.
//
// Anchor (0, 0): its position is its lower-left corner. Content size = view size. Touch input is off
// by default; when on, the view claims touches that begin inside it (targeted, priority 0, not
// swallowing) and drags the container along its direction.
#pragma once

#include "engine/geometry.h"
#include "engine/layer.h"
#include "engine/ref.h"

namespace engine {

class ScrollView;

class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView* view) { (void)view; }
    virtual void scrollViewDidZoom(ScrollView* view) { (void)view; }
};

enum class ScrollDirection { Horizontal, Vertical, Both };

class ScrollView : public Layer {
public:
    ENGINE_CREATE(ScrollView)
    // A null container gets a fresh plain node.
    static ScrollView* create(const Size& viewSize, Node* container = nullptr);

    bool init() override;
    bool init(const Size& viewSize, Node* container);

    const Size& viewSize() const { return contentSize(); }
    void setViewSize(const Size& size) { setContentSize(size); }

    // Null once the container has been taken out of the view (the offset then reads (0, 0)).
    Node* container() const;
    // Replaces the container (the old one is removed with clean-up).
    void setContainer(Node* container);

    Point contentOffset() const;
    // Moves the container to `offset`; `animated` glides there in 0.15 s. Tells the delegate when
    // the offset changes.
    void setContentOffset(const Point& offset, bool animated = false);

    float zoomScale() const;
    void setZoomScale(float scale);

    ScrollDirection direction() const { return direction_; }
    void setDirection(ScrollDirection direction) { direction_ = direction; }
    bool isClippingToBounds() const { return clipping_; }
    void setClippingToBounds(bool clipping) { clipping_ = clipping; }
    // Not owned; the owner clears it before it goes away.
    ScrollViewDelegate* delegate() const { return delegate_; }
    void setDelegate(ScrollViewDelegate* delegate) { delegate_ = delegate; }

    // The view's box in design space under a transform (what is clipped to).
    Rect clipRect(const Affine& toDesign) const;

    void visit(Renderer& renderer, const Affine& parentToDesign) override;

    void registerTouchReceivers() override;
    bool onTouchBegan(Touch& touch) override;
    void onTouchMoved(Touch& touch) override;

private:
    void notifyScroll();

    RefPtr<Node> container_;  // held, so a container removed behind the view's back cannot dangle
    ScrollDirection direction_ = ScrollDirection::Both;
    bool clipping_ = true;
    ScrollViewDelegate* delegate_ = nullptr;
};

}  // namespace engine
