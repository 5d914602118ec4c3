// The concrete actions. Each `create` returns an autoreleased action for Node::runAction.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/action.h"
#include "engine/geometry.h"

namespace engine {

// Anything that shows a percentage (the progress nodes); driven by ProgressFromTo.
class PercentageTarget {
public:
    virtual ~PercentageTarget() = default;
    virtual float percentage() const = 0;
    virtual void setPercentage(float percent) = 0;
};

// Linear from the position at start to `to`; ends exactly on it.
class MoveTo : public Action {
public:
    static MoveTo* create(float duration, const Point& to);
    const char* typeName() const override { return "MoveTo"; }
    void start(Node* target) override;
    void update(float t) override;

private:
    MoveTo(float duration, const Point& to) : Action(duration), to_(to) {}
    Point from_, to_;
};

// Relative; applied in increments, so concurrent move-bys on one node add up.
class MoveBy : public Action {
public:
    static MoveBy* create(float duration, const Point& delta);
    const char* typeName() const override { return "MoveBy"; }
    void start(Node* target) override;
    void update(float t) override;

private:
    MoveBy(float duration, const Point& delta) : Action(duration), delta_(delta) {}
    Point delta_;
    Point applied_;  // displacement given so far
};

// From the current X/Y scales to a uniform target.
class ScaleTo : public Action {
public:
    static ScaleTo* create(float duration, float scale);
    const char* typeName() const override { return "ScaleTo"; }
    void start(Node* target) override;
    void update(float t) override;

private:
    ScaleTo(float duration, float scale) : Action(duration), to_(scale) {}
    float fromX_ = 1, fromY_ = 1, to_;
};

// Opacity from `from` (the current one when negative) to `to`.
class FadeTo : public Action {
public:
    static FadeTo* create(float duration, int opacity);
    const char* typeName() const override { return "FadeTo"; }
    void start(Node* target) override;
    void update(float t) override;

protected:
    FadeTo(float duration, int from, int to) : Action(duration), fromSetting_(from), to_(to) {}
    int fromSetting_;
    int from_ = 255;
    int to_;
};

// 0 -> 255 whatever the opacity was; shows 0 at once.
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);
    const char* typeName() const override { return "FadeIn"; }

private:
    explicit FadeIn(float duration) : FadeTo(duration, 0, 255) {}
};

// 255 -> 0; shows 255 at once.
class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);
    const char* typeName() const override { return "FadeOut"; }

private:
    explicit FadeOut(float duration) : FadeTo(duration, 255, 0) {}
};

// Toggles visibility `times` times over the duration; ends with the visibility it started with,
// also when stopped early (the one action that restores a property on stop).
class Blink : public Action {
public:
    static Blink* create(float duration, int times);
    const char* typeName() const override { return "Blink"; }
    void start(Node* target) override;
    void update(float t) override;
    void stop() override;

private:
    Blink(float duration, int times) : Action(duration), times_(times) {}
    int times_;
    bool startVisible_ = true;
};

// `jumps` parabolic hops of `height` while moving by `delta`; additive like MoveBy.
class JumpBy : public Action {
public:
    static JumpBy* create(float duration, const Point& delta, float height, int jumps);
    const char* typeName() const override { return "JumpBy"; }
    void start(Node* target) override;
    void update(float t) override;

protected:
    JumpBy(float duration, const Point& delta, float height, int jumps)
        : Action(duration), delta_(delta), height_(height), jumps_(jumps) {}
    Point jumpOffset(float t) const;
    Point delta_;
    float height_;
    int jumps_;
    Point applied_;
};

// Hops ending exactly on `to`.
class JumpTo : public JumpBy {
public:
    static JumpTo* create(float duration, const Point& to, float height, int jumps);
    const char* typeName() const override { return "JumpTo"; }
    void start(Node* target) override;
    void update(float t) override;

private:
    JumpTo(float duration, const Point& to, float height, int jumps)
        : JumpBy(duration, Point(), height, jumps), to_(to) {}
    Point to_, from_;
};

class DelayTime : public Action {
public:
    static DelayTime* create(float duration);
    const char* typeName() const override { return "DelayTime"; }

private:
    explicit DelayTime(float duration) : Action(duration) {}
};

// Calls a function once each time it is reached (every round of a repeat), in that frame.
class CallFunc : public Action {
public:
    static CallFunc* create(std::function<void()> function, std::string name = "CallFunc");
    // A member operation without arguments: CallFunc::create(this, &Game::next, "Game::next").
    template <class T>
    static CallFunc* create(T* object, void (T::*method)(), std::string name = "CallFunc") {
        return create([object, method] { (object->*method)(); }, std::move(name));
    }
    const char* typeName() const override { return "CallFunc"; }
    const std::string& name() const { return name_; }
    void update(float t) override;

private:
    CallFunc(std::function<void()> function, std::string name)
        : Action(0), function_(std::move(function)), name_(std::move(name)) {}
    std::function<void()> function_;
    std::string name_;
};

// One member after the other; a zero-duration member completes in the frame of the one before.
class Sequence : public Action {
public:
    static Sequence* create(std::initializer_list<Action*> actions);
    static Sequence* create(const std::vector<Action*>& actions);
    const char* typeName() const override { return "Sequence"; }
    void start(Node* target) override;
    void step(double dt) override;
    void stop() override;
    ~Sequence() override;

private:
    explicit Sequence(const std::vector<Action*>& actions);
    std::vector<Action*> actions_;  // retained
    std::size_t current_ = 0;
};

// Runs the inner action `times` times.
class Repeat : public Action {
public:
    static Repeat* create(Action* inner, int times);
    const char* typeName() const override { return "Repeat"; }
    void start(Node* target) override;
    void step(double dt) override;
    void stop() override;
    ~Repeat() override;

private:
    Repeat(Action* inner, int times);
    Action* inner_;  // retained
    int times_;
    int completed_ = 0;
};

// Restarts the inner action each time it ends, for ever.
class RepeatForever : public Action {
public:
    static RepeatForever* create(Action* inner);
    const char* typeName() const override { return "RepeatForever"; }
    void start(Node* target) override;
    void step(double dt) override;
    void stop() override;
    ~RepeatForever() override;

private:
    explicit RepeatForever(Action* inner);
    Action* inner_;  // retained
};

// Bounce easing of an inner action's time; the inner action is a simple one (move, scale, fade...).
class EaseBounceIn : public Action {
public:
    static EaseBounceIn* create(Action* inner);
    const char* typeName() const override { return "EaseBounceIn"; }
    void start(Node* target) override;
    void update(float t) override;
    void stop() override;
    ~EaseBounceIn() override;

protected:
    explicit EaseBounceIn(Action* inner);
    Action* inner_;  // retained
};

class EaseBounceOut : public EaseBounceIn {
public:
    static EaseBounceOut* create(Action* inner);
    const char* typeName() const override { return "EaseBounceOut"; }
    void update(float t) override;

private:
    explicit EaseBounceOut(Action* inner) : EaseBounceIn(inner) {}
};

// The bounce curves (0 -> 0, 1 -> 1 exactly).
float bounceOut(float t);
float bounceIn(float t);

// Percentage of a PercentageTarget from `from` to `to`; shows `from` at once, exactly `to` at the end.
class ProgressFromTo : public Action {
public:
    static ProgressFromTo* create(float duration, float fromPercent, float toPercent);
    const char* typeName() const override { return "ProgressFromTo"; }
    void start(Node* target) override;
    void update(float t) override;

private:
    ProgressFromTo(float duration, float from, float to) : Action(duration), from_(from), to_(to) {}
    float from_, to_;
    PercentageTarget* percentTarget_ = nullptr;
};

}  // namespace engine
