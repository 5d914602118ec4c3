// The application object and the renderer's start call.
//
// The platform starts the renderer with the frame size in pixels. The first call attaches the view,
// creates the application object and calls its launch handler once; any later call (a re-created
// surface) does nothing: no second application, no second launch, the running scene stays.
// The host calls the background / foreground handlers between frames.
#pragma once

#include <functional>

namespace engine {

class Application {
public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Sets up the director and runs the first scene; false when the game cannot start.
    virtual bool launch() = 0;
    virtual void didEnterBackground() {}
    virtual void willEnterForeground() {}

    // The application started by startRenderer, or null.
    static Application* instance();
};

using ApplicationFactory = std::function<Application*()>;

// Returns true when this call started the application, false when a view already existed.
bool startRenderer(int frameWidth, int frameHeight, const ApplicationFactory& makeApplication);

// Deletes the application object (end of the run; the director is ended separately).
void destroyApplication();

}  // namespace engine
