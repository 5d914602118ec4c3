// The node tree: every visible thing is a Node in a tree rooted at a Scene.
//
// Space: a node's local space is its content box, origin at the bottom-left, y up. A child's
// position is measured from the parent's bottom-left content corner (not from the parent's anchor).
// The anchor (fractions of the content size) is the point of the box that sits at the position and
// the centre of scale and rotation. Rotation is in degrees, positive clockwise.
//
// Drawing order: children sorted by z, then by arrival (a re-ordered child counts as newest).
// Children with z < 0 are drawn before the parent's own content. Opacity belongs to the node alone;
// it is not passed down to children.
//
// Life cycle: a node in the running scene is "running". Adding a child to a running parent makes
// the child (with its subtree) enter at once; it also gets enter-transition-finished at once when
// its parent already had it, otherwise later with the rest of the scene. Every entry gives exactly
// one onEnter and one onEnterTransitionFinished, every departure one onExit. Overrides call the
// base first: the base onEnter enters the children (so code after it sees entered children), the
// base onExit makes the children exit and holds the node's timers and actions.
//
// Creation is two-phase: `create` allocates, calls `init` and returns the object autoreleased, or
// null when init fails. Game classes derive and use ENGINE_CREATE(Class).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/geometry.h"
#include "engine/ref.h"
#include "engine/renderer.h"

namespace engine {

class Action;

// Allocates a T, runs init(args...) and autoreleases it; null (and nothing leaked) when init fails.
template <class T, class... Args>
T* createNode(Args&&... args) {
    T* object = new T();
    if (!object->init(std::forward<Args>(args)...)) {
        object->release();
        return nullptr;
    }
    object->autorelease();
    return object;
}

// The same with a custom initialiser: createNodeWith<Sprite>([&](Sprite& s) { return s.initWithTexture(t); }).
template <class T, class Init>
T* createNodeWith(Init&& initialise) {
    T* object = new T();
    if (!initialise(*object)) {
        object->release();
        return nullptr;
    }
    object->autorelease();
    return object;
}

// Declares `static Class* create()` for a class with a `bool init()`.
#define ENGINE_CREATE(Class) \
    static Class* create() { return ::engine::createNode<Class>(); }

inline constexpr int kNoTag = -1;

class Node : public Ref {
public:
    static Node* create() { return createNode<Node>(); }
    Node();
    ~Node() override;

    virtual bool init() { return true; }
    // The class name for dumps and traces; by default the C++ class name without its namespaces.
    virtual std::string className() const;

    // --- Tree -------------------------------------------------------------------------------
    void addChild(Node* child) { addChild(child, 0, kNoTag); }
    void addChild(Node* child, int z) { addChild(child, z, kNoTag); }
    void addChild(Node* child, int z, int tag);
    // All removals clean up by default: actions stopped and timers unscheduled in the whole
    // subtree, then (if running) the subtree exits, then the child is released. Removing something
    // that is not there is a harmless no-op.
    void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeFromParent(bool cleanup = true);
    void removeAllChildren(bool cleanup = true);
    // Changes a child's z; the child then counts as the newest arrival among equal z.
    void reorderChild(Node* child, int z);

    Node* parent() const { return parent_; }
    // In the order they were added.
    const std::vector<Node*>& children() const { return children_; }
    // In drawing order: ascending z, then arrival.
    std::vector<Node*> childrenInDrawOrder() const;
    std::size_t childCount() const { return children_.size(); }
    // The earliest added child with that tag that is still present, or null.
    Node* childByTag(int tag) const;
    std::vector<Node*> childrenByTag(int tag) const;

    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    int zOrder() const { return z_; }

    // --- Geometry ---------------------------------------------------------------------------
    const Point& position() const { return position_; }
    void setPosition(const Point& p) { position_ = p; }
    void setPosition(float x, float y) { position_ = Point(x, y); }
    const Point& anchor() const { return anchor_; }
    // Non-finite components (an anchor computed as 0 / 0) become 0 so they cannot poison drawing.
    void setAnchor(const Point& anchor);
    const Size& contentSize() const { return contentSize_; }
    virtual void setContentSize(const Size& size) { contentSize_ = size; }

    // The uniform scale reads as the X scale.
    float scale() const { return scaleX_; }
    void setScale(float s) { scaleX_ = scaleY_ = s; }
    float scaleX() const { return scaleX_; }
    float scaleY() const { return scaleY_; }
    void setScaleX(float s) { scaleX_ = s; }
    void setScaleY(float s) { scaleY_ = s; }
    // Degrees, clockwise.
    float rotation() const { return rotation_; }
    void setRotation(float degrees) { rotation_ = degrees; }

    // Local content space -> parent space.
    Affine localToParent() const;
    // Local content space -> design space (through every ancestor).
    Affine localToWorld() const;
    // The axis-aligned box of (0, 0, content size) in the parent's space; visibility and flips do
    // not change it.
    Rect boundingBox() const;
    // The same box in design space (through every ancestor): where the node lies on the screen.
    Rect worldBoundingBox() const;

    // --- Appearance -------------------------------------------------------------------------
    bool isVisible() const { return visible_; }
    void setVisible(bool visible) { visible_ = visible; }
    // 0..255, clamped.
    int opacity() const { return opacity_; }
    void setOpacity(int opacity);
    const Color3B& color() const { return color_; }
    void setColor(const Color3B& color) { color_ = color; }

    // --- Life cycle -------------------------------------------------------------------------
    bool isRunning() const { return running_; }
    // True between this entry's enter-transition-finished and the next exit.
    bool hasFinishedEnterTransition() const { return transitionFinished_; }
    virtual void onEnter();
    virtual void onEnterTransitionFinished();
    virtual void onExit();
    // Stops the actions and timers of this node and its whole subtree.
    virtual void cleanup();

    // The engine delivers the notifications through these; each runs once per entry / departure.
    void enter();
    void finishEnterTransition();
    void exit();

    // --- Timers (see scheduler.h for the timing rules) ----------------------------------------
    using TimerCallback = std::function<void(float dt)>;
    // Calls update(dt) every frame.
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(float dt) { (void)dt; }
    // A named callback every `interval` seconds (0 = every frame). Scheduling a name that is
    // already scheduled keeps the one timer, its place and its accumulated time.
    void schedule(const std::string& name, TimerCallback callback, float interval = 0);
    // A named callback once, `delay` seconds from now; a pending one is never doubled.
    void scheduleOnce(const std::string& name, TimerCallback callback, float delay);
    // Member-function forms: schedule(ENGINE_METHOD(Game, mUpdate), 0.02f).
    template <class T>
    void schedule(void (T::*method)(float), const std::string& name, float interval = 0) {
        T* self = static_cast<T*>(this);
        schedule(name, [self, method](float dt) { (self->*method)(dt); }, interval);
    }
    template <class T>
    void scheduleOnce(void (T::*method)(float), const std::string& name, float delay) {
        T* self = static_cast<T*>(this);
        scheduleOnce(name, [self, method](float dt) { (self->*method)(dt); }, delay);
    }
    void unschedule(const std::string& name);
    // Every timer and the update; actions keep running.
    void unscheduleAllCallbacks();
    bool isScheduled(const std::string& name) const;

    // --- Actions (see action.h) ---------------------------------------------------------------
    // Starts at once (start values applied now); first advances with the next frame.
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    std::size_t runningActionCount() const;

    // Freezes the timers and actions this node has now; later ones run. Not the children.
    void pause();
    void resume();

    // --- Drawing ----------------------------------------------------------------------------
    // Draws children with z < 0, then draw(), then the rest; hidden subtrees are skipped.
    virtual void visit(Renderer& renderer, const Affine& parentToDesign);
    // The node's own content, in its local space mapped by toDesign. Plain nodes draw nothing.
    virtual void draw(Renderer& renderer, const Affine& toDesign);

protected:
    // Layers place their bottom-left corner at the position whatever the anchor.
    bool ignoresAnchorForPosition_ = false;

private:
    void detachChild(Node* child, bool cleanup);
    void sortChildrenIfNeeded() const;

    Node* parent_ = nullptr;
    std::vector<Node*> children_;  // retained, in order of addition
    mutable std::vector<Node*> drawOrder_;
    mutable bool drawOrderDirty_ = false;
    int z_ = 0;
    unsigned long long arrival_ = 0;
    int tag_ = kNoTag;

    Point position_;
    Point anchor_;
    Size contentSize_;
    float scaleX_ = 1, scaleY_ = 1;
    float rotation_ = 0;

    bool visible_ = true;
    int opacity_ = 255;
    Color3B color_ = colors::white;

    bool running_ = false;
    bool transitionFinished_ = false;
};

// "Class#tag" (or just "Class" without a tag) for traces and log lines.
std::string describeNode(const Node* node);

}  // namespace engine

// Member function pointer plus its readable name, for the schedule forms above.
#define ENGINE_METHOD(Class, method) &Class::method, #Class "::" #method
