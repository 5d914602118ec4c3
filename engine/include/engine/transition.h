// Scene transitions: a transition is a scene that shows the change from the running scene to a new
// one over a duration, then hands over to it. Pass one to Director::replaceScene or pushScene:
//     director.replaceScene(FadeTransition::create(1.0f, Menu::scene()));
//
// While it runs it is the running scene (it carries no game tag), both scenes are running and their
// timers and actions advance, and touches and keys are dropped. The incoming scene enters when the
// transition starts; at the end the outgoing scene exits (and, for a replace, is released), then the
// incoming scene receives enter-transition-finished. Durations are exact in frames: the transition
// first advances in the frame after it started and ends in the frame its elapsed time reaches the
// duration (within 1 µs), so a 1.0 s transition lasts 60 frames at 60 Hz.
#pragma once

#include "engine/ref.h"
#include "engine/scene.h"

namespace engine {

class TransitionScene : public Scene {
public:
    ~TransitionScene() override;
    bool isTransition() const override { return true; }
    virtual const char* kind() const = 0;

    Scene* incoming() const { return incoming_; }
    Scene* outgoing() const { return outgoing_; }
    float duration() const { return duration_; }
    double elapsed() const { return elapsed_; }
    // elapsed / duration in 0..1.
    float progress() const;
    bool isFinished() const;

    // Director side: begin takes the scene being covered (may be null) and the frame it starts in.
    void begin(Scene* outgoing, unsigned long long frame);
    void advance(double dt, unsigned long long frame);
    // Drops both scenes (after the hand-over, or at shutdown).
    void releaseScenes();

    void visit(Renderer& renderer, const Affine& parentToDesign) override;

protected:
    bool initTransition(float duration, Scene* incoming);
    virtual void drawTransition(Renderer& renderer, float progress) = 0;

private:
    Scene* incoming_ = nullptr;  // retained
    Scene* outgoing_ = nullptr;  // retained
    float duration_ = 0;
    double elapsed_ = 0;
    unsigned long long startFrame_ = 0;
};

// First half: the outgoing scene fades to the colour; second half: the incoming scene fades in.
class FadeTransition : public TransitionScene {
public:
    static FadeTransition* create(float duration, Scene* scene, const Color3B& color = colors::black);
    const char* kind() const override { return "fade"; }
    const Color3B& fadeColor() const { return fadeColor_; }
    // Opacity of the colour over the scene at a progress (0 -> 255 -> 0).
    static int overlayOpacity(float progress);

private:
    void drawTransition(Renderer& renderer, float progress) override;
    Color3B fadeColor_ = colors::black;
};

// The outgoing scene as a grid of tiles that fade out in a diagonal wave from the bottom-left
// toward the top-right corner, uncovering the incoming scene.
class TileFadeTransition : public TransitionScene {
public:
    static constexpr int kColumns = 16;  // 50-point tiles
    static constexpr int kRows = 10;     // 48-point tiles
    static TileFadeTransition* create(float duration, Scene* scene);
    const char* kind() const override { return "tile-fade"; }
    // Opacity of the outgoing tile (column from the left, row from the bottom) at a progress.
    static int tileOpacity(int column, int row, float progress);

private:
    void drawTransition(Renderer& renderer, float progress) override;
};

}  // namespace engine
