// The SDL2 renderer backends: in a window, or offscreen on a software surface.
//
// The offscreen renderer needs no display and no threads, so the same frame gives the same pixels
// on every run (headless screenshots, golden tests). The null renderer for pure logic tests lives
// in engine/src/headless/.
#pragma once

#include <memory>

#include "engine/renderer.h"

struct SDL_Window;

namespace engine {

// What the SDL backends add to the drawing interface.
class OutputRenderer : public Renderer {
public:
    // Output size in pixels: the window's drawable size, or the offscreen surface.
    virtual int outputWidth() const = 0;
    virtual int outputHeight() const = 0;
    virtual bool isOffscreen() const = 0;
    // A window renderer copies its frames back (for readPixels) only while this is on, because
    // reading back stalls the GPU; the offscreen renderer always has its pixels.
    virtual void setKeepLastFrame(bool keep) = 0;
};

// Until setViewport is called, both map the 800 x 480 design space centred into the output with
// its aspect ratio kept (black bars).
// Draws into an existing window (the host creates it); null with a log line when SDL refuses.
std::unique_ptr<OutputRenderer> createWindowRenderer(SDL_Window* window);
// Draws into a width x height RGBA surface; null with a log line on a bad size.
std::unique_ptr<OutputRenderer> createOffscreenRenderer(int width, int height);

}  // namespace engine
