// The headless runtime: the director with virtual time, driven by tests and by the host's
// --headless mode.
//
// Every frame is exactly 1/60 s. Touches and keys are queued and dispatched in step 1 of the next
// frame (a tap is a began and an ended in the same frame); background and foreground call the
// application's handlers at once, between frames. Destroying the runtime (or shutdown) ends the
// director and releases everything, so a run is leak-free. One runtime at a time: a new one starts
// from a fresh director.
//
//     engine::Runtime rt;
//     rt.director().runWithScene(MyScene::create());
//     rt.stepSeconds(1.0);
//     rt.tap(400, 240);
//     rt.stepFrame();
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "engine/application.h"
#include "engine/geometry.h"
#include "engine/keypad.h"
#include "engine/renderer.h"
#include "engine/touch.h"

namespace engine {

class Director;
class Node;
class Scene;

class Runtime {
public:
    static constexpr double kFrameTime = 1.0 / 60.0;

    // Starts from a fresh director with a null renderer.
    Runtime();
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    Director& director();
    // Replaces the null renderer (the offscreen renderer for screenshots).
    void setRenderer(std::unique_ptr<Renderer> renderer);
    Renderer& renderer() { return *renderer_; }

    // The platform's renderer start (see application.h); true when it launched the application.
    bool startRenderer(int frameWidth, int frameHeight, const ApplicationFactory& makeApplication);
    Application* application() const;

    // --- Time ---------------------------------------------------------------------------------
    void stepFrame();
    void stepFrames(int count);
    // Whole frames: round(seconds * 60).
    void stepSeconds(double seconds);
    // Steps until the predicate holds (checked before each frame); false when maxFrames ran out.
    bool stepUntil(const std::function<bool()>& predicate, int maxFrames);
    std::uint64_t frame() const { return frames_; }
    double time() const { return static_cast<double>(frames_) * kFrameTime; }

    // --- Input (design points) ----------------------------------------------------------------
    void touchDown(int id, float x, float y);
    void touchMove(int id, float x, float y);
    void touchUp(int id, float x, float y);
    void touchCancel(int id, float x, float y);
    // Several touches in one event.
    void touches(TouchPhase phase, const std::vector<TouchPoint>& points);
    void tap(float x, float y, int id = 0);
    void keyBack();
    void keyMenu();
    void key(Key key);  // any key, queued for the next frame
    void background();
    void foreground();

    // --- Reading the state --------------------------------------------------------------------
    Scene* runningScene() const;
    // From the running scene down a path of child tags; null when a step is missing.
    Node* nodeByTags(std::initializer_list<int> path) const;
    static Node* nodeByTags(Node* from, std::initializer_list<int> path);
    static std::vector<Node*> childrenWithTag(const Node* parent, int tag);
    const std::vector<std::string>& log() const;
    void setTrace(bool enabled);
    const std::vector<std::string>& trace() const;
    static std::size_t liveRefs();
    bool ended() const;

    // Ends the director, deletes the application, drains the release pool.
    void shutdown();

private:
    std::unique_ptr<Renderer> renderer_;
    std::uint64_t frames_ = 0;
    bool shutDown_ = false;
};

}  // namespace engine
