/*
 * Implements the concrete actions: moves, scaling, fades, blinking, jumps, calls, sequences,
 * repeats, bounce easing and progress. Simple actions override update() and receive progress from
 * Action::step(), while Sequence and the repeats override step() and pass on seconds, including
 * what a finished member left over. start() captures the state an action works from, so it must
 * run before the first step and again for each new round. Interpolating actions set their exact
 * end value at progress 1, which keeps rounding out of the final state. Factories return
 * autoreleased objects, and containers retain their members.
 */
#include "engine/actions.h"

#include <cmath>

#include "engine/log.h"
#include "engine/node.h"
#include "engine/scheduler.h"
#include "engine/trace.h"

namespace engine {
namespace {

// The caller receives a pointer it does not own; unless something retains the action, it goes when
// the release pool drains.
template <class T>
T* autoreleased(T* action) {
    action->autorelease();
    return action;
}

int lerpOpacity(int from, int to, float t) {
    // Rounds to the nearest step instead of cutting off: from 255 to 0 at t = 0.5 the value 127.5
    // becomes 128.
    return static_cast<int>(std::lround(static_cast<float>(from) + static_cast<float>(to - from) * t));
}

}  // namespace

// --- Moves --------------------------------------------------------------------------------------

MoveTo* MoveTo::create(float duration, const Point& to) { return autoreleased(new MoveTo(duration, to)); }

void MoveTo::start(Node* target) {
    Action::start(target);
    from_ = target->position();
}

void MoveTo::update(float t) {
    // Writes an absolute position computed from the start, so shifts made by other moves in the
    // meantime are overwritten.
    target_->setPosition(t >= 1.0f ? to_ : from_ + (to_ - from_) * t);
}

MoveBy* MoveBy::create(float duration, const Point& delta) { return autoreleased(new MoveBy(duration, delta)); }

void MoveBy::start(Node* target) {
    Action::start(target);
    // Without this reset a second round would subtract the first round's movement.
    applied_ = Point();
}

void MoveBy::update(float t) {
    // Only this action's own increment is applied, so other moves running at the same time add up.
    const Point wanted = t >= 1.0f ? delta_ : delta_ * t;
    // With a delta of 100, going from t = 0.25 to t = 0.5 adds 50 - 25 = 25 to wherever the node
    // is now.
    target_->setPosition(target_->position() + (wanted - applied_));
    applied_ = wanted;
}

// --- Scale and fades ----------------------------------------------------------------------------

ScaleTo* ScaleTo::create(float duration, float scale) { return autoreleased(new ScaleTo(duration, scale)); }

// Both axes are remembered separately, so an unevenly scaled node changes smoothly: from 1 by 3 to
// 2 it passes 1.5 by 2.5 halfway.
void ScaleTo::start(Node* target) {
    Action::start(target);
    fromX_ = target->scaleX();
    fromY_ = target->scaleY();
}

void ScaleTo::update(float t) {
    if (t >= 1.0f) {
        target_->setScale(to_);
        return;
    }
    target_->setScaleX(fromX_ + (to_ - fromX_) * t);
    target_->setScaleY(fromY_ + (to_ - fromY_) * t);
}

// The -1 means no fixed starting opacity, which makes start() read the node's current one.
FadeTo* FadeTo::create(float duration, int opacity) { return autoreleased(new FadeTo(duration, -1, opacity)); }
FadeIn* FadeIn::create(float duration) { return autoreleased(new FadeIn(duration)); }
FadeOut* FadeOut::create(float duration) { return autoreleased(new FadeOut(duration)); }

void FadeTo::start(Node* target) {
    Action::start(target);
    if (fromSetting_ >= 0) {
        from_ = fromSetting_;
        target->setOpacity(from_);  // fade in shows 0 at once, fade out 255
    } else {
        from_ = target->opacity();
    }
}

void FadeTo::update(float t) { target_->setOpacity(t >= 1.0f ? to_ : lerpOpacity(from_, to_, t)); }

// --- Blink --------------------------------------------------------------------------------------

Blink* Blink::create(float duration, int times) { return autoreleased(new Blink(duration, times < 0 ? 0 : times)); }

void Blink::start(Node* target) {
    Action::start(target);
    startVisible_ = target->isVisible();
}

void Blink::update(float t) {
    // Zero times must be caught here, before the division below.
    if (t >= 1.0f || times_ == 0) {
        target_->setVisible(startVisible_);
        return;
    }
    // Each of the `times` slices shows the opposite visibility first, then the starting one.
    const float slice = 1.0f / static_cast<float>(times_);
    // With two blinks a slice is 0.5: t = 0.1 shows the opposite visibility, t = 0.4 the starting
    // one, and t = 0.6 the opposite again.
    const float within = std::fmod(t, slice);
    target_->setVisible(within > slice / 2 ? startVisible_ : !startVisible_);
}

// An interrupted blink must not leave the node in its flipped state. The stopped_ test keeps a
// second stop() from overwriting a visibility set since the first.
void Blink::stop() {
    if (target_ && !stopped_) target_->setVisible(startVisible_);
    Action::stop();
}

// --- Jumps --------------------------------------------------------------------------------------

JumpBy* JumpBy::create(float duration, const Point& delta, float height, int jumps) {
    return autoreleased(new JumpBy(duration, delta, height, jumps < 0 ? 0 : jumps));
}

void JumpBy::start(Node* target) {
    Action::start(target);
    applied_ = Point();
}

Point JumpBy::jumpOffset(float t) const {
    if (t >= 1.0f) return delta_;
    // Parabolic hops: each hop rises to `height` and comes back in 1 / jumps of the time.
    const float phase = std::fmod(t * static_cast<float>(jumps_), 1.0f);
    // The factor 4 makes the peak equal height_, as phase * (1 - phase) is at most 0.25. With
    // height 40 and two jumps, t = 0.25 gives phase 0.5 and a hop of 40, and t = 0.5 is back at 0.
    // Zero jumps keep the phase at 0, which leaves a straight line.
    const float hop = height_ * 4 * phase * (1 - phase);
    return Point(delta_.x * t, delta_.y * t + hop);
}

void JumpBy::update(float t) {
    const Point wanted = jumpOffset(t);
    target_->setPosition(target_->position() + (wanted - applied_));
    applied_ = wanted;
}

JumpTo* JumpTo::create(float duration, const Point& to, float height, int jumps) {
    return autoreleased(new JumpTo(duration, to, height, jumps < 0 ? 0 : jumps));
}

void JumpTo::start(Node* target) {
    Action::start(target);
    from_ = target->position();
    // jumpOffset() works with a relative distance, which is known only once the node's position
    // is.
    delta_ = to_ - from_;
}

void JumpTo::update(float t) { target_->setPosition(t >= 1.0f ? to_ : from_ + jumpOffset(t)); }

// --- Delay and call -----------------------------------------------------------------------------

DelayTime* DelayTime::create(float duration) { return autoreleased(new DelayTime(duration)); }

CallFunc* CallFunc::create(std::function<void()> function, std::string name) {
    return autoreleased(new CallFunc(std::move(function), std::move(name)));
}

void CallFunc::update(float t) {
    // A zero-duration action gets exactly one update per start, so this calls once per round.
    (void)t;
    if (!function_) return;
    if (Trace::enabled()) Trace::record("call", target_, name_);
    // A copy: the call may stop this action, which must not destroy the function mid-call.
    const std::function<void()> function = function_;
    function();
}

// --- Sequence -----------------------------------------------------------------------------------

namespace {
std::vector<Action*> withoutNulls(const std::vector<Action*>& actions) {
    std::vector<Action*> kept;
    for (Action* a : actions)
        if (a) kept.push_back(a);
    return kept;
}
// Durations are added up once, at construction. A RepeatForever counts as 0 here although it does
// not end by itself.
float totalDuration(const std::vector<Action*>& actions) {
    float total = 0;
    for (const Action* a : actions) total += a->duration();
    return total;
}
}  // namespace

Sequence* Sequence::create(std::initializer_list<Action*> actions) {
    return create(std::vector<Action*>(actions));
}

// Null members are dropped so the other methods need no checks. A list with nothing left is valid
// and finishes on its first step.
Sequence* Sequence::create(const std::vector<Action*>& actions) {
    if (actions.size() != withoutNulls(actions).size()) logWarning("Sequence: a member was missing and is left out");
    return autoreleased(new Sequence(withoutNulls(actions)));
}

Sequence::Sequence(const std::vector<Action*>& actions) : Action(totalDuration(actions)), actions_(actions) {
    for (Action* a : actions_) a->retain();
}

Sequence::~Sequence() {
    for (Action* a : actions_) a->release();
}

void Sequence::start(Node* target) {
    Action::start(target);
    current_ = 0;
    if (actions_.empty()) return;
    actions_[0]->start(target);
}

// Runs as many members as the time allows. With members of 0.1 and 0.5 seconds and a step of 0.16,
// the first ends 0.06 over, and the second starts and receives those 0.06 in the same call.
void Sequence::step(double dt) {
    if (done_ || stopped_) return;
    elapsed_ += dt;
    double remaining = dt;
    while (current_ < actions_.size()) {
        Action* member = actions_[current_];
        member->step(remaining);
        if (stopped_) return;  // a call inside stopped us
        if (!member->isDone()) return;
        // Read before the next start(), which resets the elapsed time and may concern the same
        // action if it is listed twice.
        remaining = member->overshoot();
        member->stop();
        ++current_;
        if (current_ == actions_.size()) break;
        actions_[current_]->start(target_);
        // The next member only moves in this frame if it takes no time or time is left over.
        if (remaining <= 0 && actions_[current_]->duration() > kTimeTolerance) return;
    }
    done_ = true;
}

// Members before the current one were stopped as they finished and later ones have not started, so
// just the current one needs stopping.
void Sequence::stop() {
    if (!stopped_ && current_ < actions_.size()) actions_[current_]->stop();
    Action::stop();
}

// --- Repeats ------------------------------------------------------------------------------------

Repeat* Repeat::create(Action* inner, int times) {
    if (!inner) {
        logWarning("Repeat: no action to repeat");
        // The zero-length delay stands in so that inner_ is never null.
        inner = DelayTime::create(0);
    }
    return autoreleased(new Repeat(inner, times < 0 ? 0 : times));
}

Repeat::Repeat(Action* inner, int times)
    : Action(inner->duration() * static_cast<float>(times)), inner_(inner), times_(times) {
    inner_->retain();
}

Repeat::~Repeat() { inner_->release(); }

void Repeat::start(Node* target) {
    Action::start(target);
    completed_ = 0;
    // With zero times the inner action is not started, and step() reports done straight away.
    if (times_ > 0) inner_->start(target);
}

void Repeat::step(double dt) {
    if (done_ || stopped_) return;
    elapsed_ += dt;
    if (times_ == 0) {
        done_ = true;
        return;
    }
    inner_->step(dt);
    if (stopped_ || !inner_->isDone()) return;
    // At most one restart per frame, so a zero-length inner action cannot spin.
    const double left = inner_->overshoot();
    inner_->stop();
    if (++completed_ >= times_) {
        done_ = true;
        return;
    }
    inner_->start(target_);
    // Passing on the rest keeps rounds from drifting: a 1 second inner action stepped by 0.4 ends
    // its round at 1.2, and the next round begins with 0.2 already elapsed.
    if (left > 0) inner_->step(left);
}

void Repeat::stop() {
    if (!stopped_) inner_->stop();
    Action::stop();
}

RepeatForever* RepeatForever::create(Action* inner) {
    if (!inner) {
        logWarning("RepeatForever: no action to repeat");
        inner = DelayTime::create(0);
    }
    return autoreleased(new RepeatForever(inner));
}

RepeatForever::RepeatForever(Action* inner) : Action(0), inner_(inner) { inner_->retain(); }

RepeatForever::~RepeatForever() { inner_->release(); }

void RepeatForever::start(Node* target) {
    Action::start(target);
    inner_->start(target);
}

// done_ is never set here, so the runner does not see this action finish and a Sequence does not
// move past it; it runs until stopped.
void RepeatForever::step(double dt) {
    if (stopped_) return;
    elapsed_ += dt;
    inner_->step(dt);
    if (stopped_ || !inner_->isDone()) return;
    const double left = inner_->overshoot();
    inner_->stop();
    inner_->start(target_);
    if (left > 0) inner_->step(left);
}

void RepeatForever::stop() {
    if (!stopped_) inner_->stop();
    Action::stop();
}

// --- Bounce easing ------------------------------------------------------------------------------

float bounceOut(float t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    // Four parabolic arcs of falling height.
    constexpr float k = 7.5625f;
    if (t < 1 / 2.75f) return k * t * t;
    if (t < 2 / 2.75f) {
        // Shifts t so that the arc's lowest point lies at 0. For t = 0.5 this gives about -0.045,
        // and the result is 0.015625 + 0.75 = 0.765625. The arcs meet at a height of 1.
        t -= 1.5f / 2.75f;
        return k * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return k * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return k * t * t + 0.984375f;
}

// bounceOut() mirrored in time and value: at 0.5 the result is 1 - 0.765625 = 0.234375.
float bounceIn(float t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    return 1 - bounceOut(1 - t);
}

EaseBounceIn* EaseBounceIn::create(Action* inner) {
    if (!inner) {
        logWarning("EaseBounceIn: no action to ease");
        inner = DelayTime::create(0);
    }
    return autoreleased(new EaseBounceIn(inner));
}

EaseBounceOut* EaseBounceOut::create(Action* inner) {
    if (!inner) {
        logWarning("EaseBounceOut: no action to ease");
        inner = DelayTime::create(0);
    }
    return autoreleased(new EaseBounceOut(inner));
}

EaseBounceIn::EaseBounceIn(Action* inner) : Action(inner->duration()), inner_(inner) { inner_->retain(); }

EaseBounceIn::~EaseBounceIn() { inner_->release(); }

void EaseBounceIn::start(Node* target) {
    Action::start(target);
    inner_->start(target);
}

// The inner action receives bent progress through update() directly. Its own step() does not run,
// so its elapsed time and done flag stay as start() left them.
void EaseBounceIn::update(float t) { inner_->update(bounceIn(t)); }
void EaseBounceOut::update(float t) { inner_->update(bounceOut(t)); }

void EaseBounceIn::stop() {
    if (!stopped_) inner_->stop();
    Action::stop();
}

// --- Progress -----------------------------------------------------------------------------------

ProgressFromTo* ProgressFromTo::create(float duration, float fromPercent, float toPercent) {
    return autoreleased(new ProgressFromTo(duration, fromPercent, toPercent));
}

void ProgressFromTo::start(Node* target) {
    Action::start(target);
    percentTarget_ = dynamic_cast<PercentageTarget*>(target);
    // A node without a percentage still lets the action run for its full duration, so a
    // surrounding sequence keeps its timing.
    if (!percentTarget_) {
        logWarning("ProgressFromTo: %s shows no percentage", describeNode(target).c_str());
        return;
    }
    // Shows the starting value at once instead of waiting for the first step.
    percentTarget_->setPercentage(from_);
}

void ProgressFromTo::update(float t) {
    if (!percentTarget_) return;
    percentTarget_->setPercentage(t >= 1.0f ? to_ : from_ + (to_ - from_) * t);
}

}  // namespace engine
