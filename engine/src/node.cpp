/*
 * Implements the scene tree: ownership of children, transforms, life cycle, timers, actions and
 * drawing. A parent holds one reference to each child, while the child's parent_ is a plain back
 * pointer. enter(), finishEnterTransition() and exit() set the state flags first and then call a
 * handler that passes the event down to the children. Handlers may change the tree, so these walks
 * use retained snapshots and check parentage again at each step. children_ keeps insertion order;
 * drawOrder_ is a sorted copy rebuilt on demand once drawOrderDirty_ is set. Timers, actions and
 * input registrations live in services reached through the Director, keyed by node.
 */
#include "engine/node.h"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>

#include "engine/action.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/trace.h"
#include "node_space.h"

namespace engine {
namespace {

// Arrival numbers order equal-z siblings; one process-wide counter keeps them unique.
unsigned long long nextArrival() {
    static unsigned long long counter = 0;
    return ++counter;
}

// A retained copy of a child list, so handlers may change the tree while we walk it.
class Snapshot {
public:
    explicit Snapshot(std::vector<Node*> nodes) : nodes_(std::move(nodes)) {
        // A child removed by a handler stays alive until the walk ends, so its parent_ can still
        // be read to skip it.
        for (Node* n : nodes_) n->retain();
    }
    ~Snapshot() {
        for (Node* n : nodes_) n->release();
    }
    // A copy would release the same nodes a second time.
    Snapshot(const Snapshot&) = delete;
    Snapshot& operator=(const Snapshot&) = delete;
    const std::vector<Node*>& nodes() const { return nodes_; }

private:
    std::vector<Node*> nodes_;
};

// Keeps a NaN or infinite anchor from spreading through the matrices of the node and its
// descendants.
float finiteOrZero(float v) { return std::isfinite(v) ? v : 0.0f; }

}  // namespace

Node::Node() = default;

Node::~Node() {
    // Timers, actions and registrations must never point at a dead node.
    if (Director* director = Director::current()) {
        director->scheduler().unscheduleAll(this);
        director->actionRunner().stopAll(this);
        director->touchDispatcher().remove(this);
        director->keypadDispatcher().remove(this);
    }
    // A child may be held elsewhere and outlive this node, so its back pointer is cleared before
    // the release. No exit() or cleanup() is sent to children here.
    for (Node* child : children_) {
        child->parent_ = nullptr;
        child->release();
    }
}

std::string Node::className() const {
    // Demangled once per type: scene readers ask for it on every node of every frame. Nodes live
    // on the main thread only, so the table needs no lock.
    static std::unordered_map<std::type_index, std::string> names;
    const std::type_index type(typeid(*this));
    if (auto it = names.find(type); it != names.end()) return it->second;
    const char* mangled = typeid(*this).name();
    int status = 0;
    // __cxa_demangle allocates its result with malloc, so it must be given back with free.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    std::string name = status == 0 && demangled ? demangled.get() : mangled;
    // Dumps want "Sprite" or "Game", not the namespace path.
    if (name.find('<') == std::string::npos) {
        // "engine::Sprite" becomes "Sprite". Template names are left whole, because the last "::"
        // may lie inside the arguments: "Box<engine::Node>" would be cut to "Node>".
        const std::size_t colons = name.rfind("::");
        if (colons != std::string::npos) name.erase(0, colons + 2);
    }
    names.emplace(type, name);
    return name;
}

// Gives "Sprite#7" for a tagged node and "Sprite" for one without a tag; null is accepted, so it
// can be used directly in messages.
std::string describeNode(const Node* node) {
    if (!node) return "null";
    std::string text = node->className();
    if (node->tag() != kNoTag) text += "#" + std::to_string(node->tag());
    return text;
}

// --- Tree ---------------------------------------------------------------------------------------

void Node::addChild(Node* child, int z, int tag) {
    if (!child) {
        logWarning("addChild: no child given to %s", describeNode(this).c_str());
        return;
    }
    if (child->parent_ || child == this) {
        logWarning("addChild: %s already has a parent", describeNode(child).c_str());
        return;
    }
    // The child has no parent, so it can only match the root of this chain. Linking it would close
    // a loop, and parent walks such as localToWorld() would never end.
    for (const Node* a = this; a; a = a->parent_) {
        if (a == child) {
            logWarning("addChild: %s cannot become its own descendant", describeNode(child).c_str());
            return;
        }
    }
    // This is the parent's own reference, given back in detachChild() or the destructor.
    child->retain();
    children_.push_back(child);
    child->parent_ = this;
    child->z_ = z;
    // A new number places the child in front of siblings that share its z.
    child->arrival_ = nextArrival();
    // kNoTag means "leave the tag alone", so a tag set earlier survives.
    if (tag != kNoTag) child->tag_ = tag;
    drawOrderDirty_ = true;

    // The child is fully linked before its handlers run. If this node's transition is already
    // over, the child is brought up to date at once; otherwise it gets that event later, through
    // this node.
    if (running_) {
        const RefPtr<Node> keep(child);  // its enter handlers may remove it
        child->enter();
        if (transitionFinished_ && child->parent_ == this) child->finishEnterTransition();
    }
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child || child->parent_ != this) return;
    detachChild(child, cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = childByTag(tag)) detachChild(child, cleanup);
}

// May destroy this node when the parent held the last reference, so a caller without its own
// reference must not touch it afterwards.
void Node::removeFromParent(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

void Node::removeAllChildren(bool cleanup) {
    // Children added by handlers during the loop are not in the snapshot and stay.
    Snapshot snapshot(children_);
    for (Node* child : snapshot.nodes())
        if (child->parent_ == this) detachChild(child, cleanup);
}

void Node::detachChild(Node* child, bool cleanup) {
    const RefPtr<Node> keep(child);  // its exit handlers may drop the last other reference
    // With cleanup false, timers and actions stay registered, so a node that is added again can
    // carry on with them.
    if (cleanup) child->cleanup();
    // exit() clears running_ first. A nested removal from an exit handler therefore skips this
    // step and completes the detach, and the parent check below stops a second release.
    if (child->running_) child->exit();
    // The exit handlers may already have taken it out.
    if (child->parent_ != this) return;
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it != children_.end()) children_.erase(it);
    // drawOrder_ still contains the raw pointer; the flag forces a rebuild before the next sorted
    // read.
    drawOrderDirty_ = true;
    child->parent_ = nullptr;
    child->release();
}

void Node::reorderChild(Node* child, int z) {
    if (!child || child->parent_ != this) return;
    child->z_ = z;
    // Even with an unchanged z, the child moves in front of its equals.
    child->arrival_ = nextArrival();
    drawOrderDirty_ = true;
}

void Node::sortChildrenIfNeeded() const {
    if (!drawOrderDirty_) return;
    drawOrder_ = children_;
    // Arrival numbers are unique, so the order is fully determined although std::sort is not
    // stable. Children with z 0, -1, 0 and arrivals 1, 2, 3 come out as 2, 1, 3.
    std::sort(drawOrder_.begin(), drawOrder_.end(), [](const Node* a, const Node* b) {
        if (a->z_ != b->z_) return a->z_ < b->z_;
        return a->arrival_ < b->arrival_;
    });
    drawOrderDirty_ = false;
}

// The returned pointers are not retained; they hold good only while the children stay alive.
std::vector<Node*> Node::childrenInDrawOrder() const {
    sortChildrenIfNeeded();
    return drawOrder_;
}

// Several children may share a tag; the one added first wins, whatever its z.
Node* Node::childByTag(int tag) const {
    for (Node* child : children_)
        if (child->tag_ == tag) return child;
    return nullptr;
}

std::vector<Node*> Node::childrenByTag(int tag) const {
    std::vector<Node*> found;
    for (Node* child : children_)
        if (child->tag_ == tag) found.push_back(child);
    return found;
}

// --- Geometry -----------------------------------------------------------------------------------

void Node::setAnchor(const Point& anchor) { anchor_ = Point(finiteOrZero(anchor.x), finiteOrZero(anchor.y)); }

Affine Node::localToParent() const {
    const float radians = rotation_ * std::numbers::pi_v<float> / 180.0f;
    const float cosR = std::cos(radians);
    const float sinR = std::sin(radians);
    // Clockwise rotation in a y-up space, applied after the scale.
    Affine m;
    // At 90 degrees and scale 1, a is 0 and b is -1, so the local x axis points down, which is
    // clockwise with y up.
    m.a = cosR * scaleX_;
    m.b = -sinR * scaleX_;
    m.c = sinR * scaleY_;
    m.d = cosR * scaleY_;
    const Point anchorPoints(anchor_.x * contentSize_.width, anchor_.y * contentSize_.height);
    Point origin = position_;
    // Position now places the unrotated, unscaled lower-left corner, while rotation and scale
    // still pivot on the anchor.
    if (ignoresAnchorForPosition_) origin += anchorPoints;
    // Chooses the translation that puts the anchor on origin. A 100 x 40 node with anchor (0.5,
    // 0.5), scale 2 and position (200, 100) gets tx = 200 - 100 = 100 and ty = 100 - 40 = 60, so
    // it spans 100 to 300 by 60 to 140.
    m.tx = origin.x - (m.a * anchorPoints.x + m.c * anchorPoints.y);
    m.ty = origin.y - (m.b * anchorPoints.x + m.d * anchorPoints.y);
    return m;
}

Affine Node::localToWorld() const {
    Affine m = localToParent();
    // Each ancestor multiplies from the left, so the node's own transform applies first and the
    // root's last.
    for (const Node* p = parent_; p; p = p->parent_) m = p->localToParent() * m;
    return m;
}

// Covers this node's own content size, in the parent's coordinates; children that stick out are
// not counted.
Rect Node::boundingBox() const { return transformedBounds(localToParent(), Rect(Point(), contentSize_)); }

Rect Node::worldBoundingBox() const { return transformedBounds(localToWorld(), Rect(Point(), contentSize_)); }

// LabelAtlas::draw() narrows the opacity to one byte, where an unclamped 256 would wrap to 0.
void Node::setOpacity(int opacity) { opacity_ = std::clamp(opacity, 0, 255); }

// --- Life cycle ---------------------------------------------------------------------------------

void Node::enter() {
    if (running_) return;
    const RefPtr<Node> keep(this);  // a handler may remove this node
    // Set before the handler, so a child added inside onEnter() is entered by addChild() right
    // away, and a nested enter() returns early.
    running_ = true;
    transitionFinished_ = false;
    if (Trace::enabled()) Trace::record("enter", this);
    onEnter();
}

void Node::onEnter() {
    // Timers and actions are held while not running; being running releases them.
    sortChildrenIfNeeded();
    // A handler may remove a sibling or take this node out of the scene, hence both checks. A
    // child that is already running ignores the second enter().
    Snapshot snapshot(drawOrder_);
    for (Node* child : snapshot.nodes())
        if (child->parent_ == this && running_) child->enter();
}

// Takes effect once per enter(); enter() and exit() both reset the flag.
void Node::finishEnterTransition() {
    if (!running_ || transitionFinished_) return;
    const RefPtr<Node> keep(this);  // a handler may remove this node
    transitionFinished_ = true;
    if (Trace::enabled()) Trace::record("enter-transition-finished", this);
    onEnterTransitionFinished();
}

void Node::onEnterTransitionFinished() {
    sortChildrenIfNeeded();
    Snapshot snapshot(drawOrder_);
    for (Node* child : snapshot.nodes())
        if (child->parent_ == this && running_) child->finishEnterTransition();
}

void Node::exit() {
    if (!running_) return;
    const RefPtr<Node> keep(this);  // a handler may remove this node
    // Not running from here on, so exit handlers that remove nodes never exit anything twice.
    running_ = false;
    transitionFinished_ = false;
    if (Trace::enabled()) Trace::record("exit", this);
    // Input registrations are removed after the handler, so one made inside onExit() goes too.
    // Timers and actions are left to cleanup().
    onExit();
    // Leaving the running scene ends every registration, direct ones included.
    if (Director* director = Director::current()) {
        director->touchDispatcher().remove(this);
        director->keypadDispatcher().remove(this);
    }
}

void Node::onExit() {
    sortChildrenIfNeeded();
    // Unlike onEnter(), the loop does not test running_, because exit() has already cleared it.
    Snapshot snapshot(drawOrder_);
    for (Node* child : snapshot.nodes())
        if (child->parent_ == this) child->exit();
}

// Covers the whole subtree but leaves touch and keypad registrations to exit() and the destructor.
void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    Snapshot snapshot(children_);
    for (Node* child : snapshot.nodes())
        if (child->parent_ == this) child->cleanup();
}

// --- Timers -------------------------------------------------------------------------------------

void Node::scheduleUpdate() {
    // The lambda holds a bare this, so it depends on the destructor unscheduling the timer.
    schedule(Scheduler::kUpdateName, [this](float dt) { update(dt); }, 0);
}

void Node::unscheduleUpdate() { unschedule(Scheduler::kUpdateName); }

void Node::schedule(const std::string& name, TimerCallback callback, float interval) {
    // Starting a timer or an action goes through instance(); stopping and asking go through
    // current() and do nothing, or report none, when that is null.
    Director::instance().scheduler().schedule(this, name, std::move(callback), interval, false);
}

void Node::scheduleOnce(const std::string& name, TimerCallback callback, float delay) {
    // The delay takes the interval's place, and true marks the timer as one-shot.
    Director::instance().scheduler().schedule(this, name, std::move(callback), delay, true);
}

void Node::unschedule(const std::string& name) {
    if (Director* director = Director::current()) director->scheduler().unschedule(this, name);
}

void Node::unscheduleAllCallbacks() {
    if (Director* director = Director::current()) director->scheduler().unscheduleAll(this);
}

bool Node::isScheduled(const std::string& name) const {
    Director* director = Director::current();
    return director && director->scheduler().isScheduled(this, name);
}

// --- Actions ------------------------------------------------------------------------------------

Action* Node::runAction(Action* action) {
    if (!action) {
        logWarning("runAction: no action given to %s", describeNode(this).c_str());
        return nullptr;
    }
    Director::instance().actionRunner().run(this, action);
    // Hands back the same pointer, so the caller can pass it to stopAction() later.
    return action;
}

void Node::stopAllActions() {
    if (Director* director = Director::current()) director->actionRunner().stopAll(this);
}

void Node::stopAction(Action* action) {
    // Only the action is passed on, not this node, so the call is not tied to the node it is made
    // on.
    if (Director* director = Director::current()) director->actionRunner().stop(action);
}

std::size_t Node::runningActionCount() const {
    Director* director = Director::current();
    return director ? director->actionRunner().countOf(this) : 0;
}

// Addresses this node alone; the children are not walked.
void Node::pause() {
    if (Director* director = Director::current()) {
        director->scheduler().pauseTarget(this);
        director->actionRunner().pauseTarget(this);
    }
}

void Node::resume() {
    if (Director* director = Director::current()) {
        director->scheduler().resumeTarget(this);
        director->actionRunner().resumeTarget(this);
    }
}

// --- Drawing ------------------------------------------------------------------------------------

void Node::visit(Renderer& renderer, const Affine& parentToDesign) {
    // A hidden node hides its whole subtree, since the children are reached only from here.
    if (!visible_) return;
    const Affine toDesign = parentToDesign * localToParent();
    sortChildrenIfNeeded();
    // Drawing never changes the tree, so the sorted list is walked in place: no copy per node and
    // frame. The size is read again each step all the same, so a bad draw() cannot run off its end.
    std::size_t i = 0;
    // One index serves both loops: children with negative z are drawn behind this node and the
    // rest over it. With z values -1, 0 and 2, the order is first child, this node, then the other
    // two.
    for (; i < drawOrder_.size() && drawOrder_[i]->z_ < 0; ++i) drawOrder_[i]->visit(renderer, toDesign);
    draw(renderer, toDesign);
    for (; i < drawOrder_.size(); ++i) drawOrder_[i]->visit(renderer, toDesign);
}

// A plain node draws nothing itself and serves to group and transform its children.
void Node::draw(Renderer& renderer, const Affine& toDesign) {
    (void)renderer;
    (void)toDesign;
}

}  // namespace engine
