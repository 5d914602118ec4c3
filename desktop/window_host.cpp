// The window: SDL events in, frames paced at the game's interval (1/60 s) with the measured time
// as dt (the director clamps it to 0.1 s), the SDL renderer out.
//
// Input mapping (sdl_input.h): mouse, fingers, keys and gamepads as the page has them too; F11 and
// Alt+Enter toggle fullscreen. Losing focus or being minimised sends the game to the background,
// getting focus back (while not minimised) or being restored brings it back. All of it goes through the
// session in the frame the game sees it, so --record writes it down with that frame, and the
// measured frame times as "dt" lines.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "engine/audio.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/render_backends.h"
#include "engine/texture.h"
#include "hosts.h"
#include "sdl_input.h"
#include "session.h"
#include "window_settings.h"

namespace host {
namespace {

class WindowLoop {
public:
    // WINDOWED: the size the window has when not fullscreen (it may start fullscreen).
    WindowLoop(SDL_Window* window, Session& session, const WindowSettings& windowed)
        : window_(window), session_(session), input_(window, session), windowed_(windowed) {
        session_.setWindowControls(
            [this](int width, int height) {
                if (!isFullscreen()) SDL_SetWindowSize(window_, width, height);
            },
            [this] { toggleFullscreen(); });
        input_.setOnFullscreenKey([this] { toggleFullscreen(); });
    }
    ~WindowLoop() { session_.setWindowControls(nullptr, nullptr); }

    // The size the window has when not fullscreen, and whether it is fullscreen now.
    WindowSettings settings() const {
        WindowSettings now = windowed_;
        now.fullscreen = isFullscreen();
        return now;
    }

    void run(std::uint64_t frameLimit) {
        const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
        const auto now = [frequency] { return static_cast<double>(SDL_GetPerformanceCounter()) / frequency; };
        double last = now();
        double deadline = last;
        while (!quit_ && !session_.ended() && session_.frames() < frameLimit) {
            pumpEvents();
            if (quit_ || session_.ended()) break;
            session_.applyScript();
            if (session_.ended()) break;

            const double interval = session_.runtime().director().animationInterval();
            const double start = now();
            // The first frame has no measured time; it advances one interval. A stall (a dragged
            // window, a debugger) never becomes one long step.
            const double dt = session_.frames() == 0 ? interval : std::min(start - last, engine::kMaxFrameTime);
            last = start;
            session_.runFrame(dt);

            // Pace to the interval; after a stall start afresh instead of racing to catch up.
            deadline += interval;
            const double after = now();
            if (after > deadline + interval) deadline = after;
            const double wait = deadline - after;
            if (wait > 0) SDL_Delay(static_cast<Uint32>(wait * 1000.0));
        }
    }

private:
    void pumpEvents() {
        SDL_Event event;
        // Input that comes with the quit never reaches a frame: it is not handled (nor recorded).
        while (SDL_PollEvent(&event))
            if (!quit_) handle(event);
        input_.flush();
    }

    void handle(const SDL_Event& event) {
        switch (event.type) {
            case SDL_QUIT: quit_ = true; break;
            case SDL_WINDOWEVENT: windowEvent(event.window); break;
            default: input_.handle(event); break;
        }
    }

    bool isFullscreen() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; }

    void toggleFullscreen() {
        const bool leaving = isFullscreen();
        if (SDL_SetWindowFullscreen(window_, leaving ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
            engine::logWarning("window: cannot switch fullscreen: %s", SDL_GetError());
            return;
        }
        // Back to the size it had (without a window manager nobody else restores it).
        if (leaving) SDL_SetWindowSize(window_, windowed_.width, windowed_.height);
    }

    void windowEvent(const SDL_WindowEvent& w) {
        switch (w.event) {
            case SDL_WINDOWEVENT_SIZE_CHANGED: {
                int width = 0, height = 0;
                input_.drawableSize(width, height);
                input_.flush();
                session_.resize(width, height, "window");
                if (!isFullscreen()) SDL_GetWindowSize(window_, &windowed_.width, &windowed_.height);
                break;
            }
            case SDL_WINDOWEVENT_FOCUS_LOST:
            case SDL_WINDOWEVENT_MINIMIZED: input_.toBackground("window"); break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
            case SDL_WINDOWEVENT_RESTORED:
                if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) == 0) input_.toForeground("window");
                break;
            case SDL_WINDOWEVENT_CLOSE: quit_ = true; break;
            default: break;
        }
    }

    SDL_Window* window_;
    Session& session_;
    SdlInput input_;
    WindowSettings windowed_;
    bool quit_ = false;
};

// The window's icon from the resources (a missing picture leaves the system's default).
void setWindowIcon(SDL_Window* window) {
    const std::string path = engine::Files::fullPathForName("icons/silentpetal-64.png");
    SDL_Surface* icon = path.empty() ? nullptr : IMG_Load(path.c_str());
    if (!icon) {
        engine::logWarning("window: no icon (icons/silentpetal-64.png): %s", IMG_GetError());
        return;
    }
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}

}  // namespace

int runWindow(const Options& options, const Script& script, Recorder* recorder) {
    // Fingers arrive as fingers only and the mouse as the mouse, never one disguised as the other.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        engine::logWarning("window: SDL cannot start video: %s (try --headless)", SDL_GetError());
        return 1;
    }
    // Pads already plugged in arrive as "added" events too, so hot-plugging needs nothing more.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        engine::logWarning("gamepad: SDL cannot start game controllers: %s; keyboard and mouse only", SDL_GetError());
    const bool remember = remembersWindow(options);
    const std::string settingsPath = remember ? windowSettingsPath() : std::string();
    const WindowSettings saved = settingsPath.empty() ? WindowSettings{} : loadWindowSettings(settingsPath);
    SDL_Window* window = SDL_CreateWindow(
        "Silent Petal", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, saved.width, saved.height,
        SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | (saved.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
    if (!window) {
        engine::logWarning("window: cannot open a window: %s (try --headless)", SDL_GetError());
        SDL_Quit();
        return 1;
    }

    setWindowIcon(window);

    int status = 1;
    engine::Audio::setInstance(engine::createMixerAudio());  // silent, with a log line, without a device
    {
        Session session(options, script, false, recorder);
        std::unique_ptr<engine::OutputRenderer> renderer = engine::createWindowRenderer(window);
        if (renderer) {
            // Reading frames back stalls the device, so only runs that save a picture pay for it.
            renderer->setKeepLastFrame(!options.screenshotPath.empty() || script.hasScreenshots());
            session.runtime().setRenderer(std::move(renderer));
            // A window shows pictures as they finish decoding rather than waiting for them. Recording
            // and replaying wait like a headless run, so that what the game sees does not depend on
            // the decoding threads.
            engine::TextureCache::setWaitForDecodes(recorder != nullptr || !script.setup.empty());
            session.prepare();
            int width = 0, height = 0;
            SDL_GetWindowSizeInPixels(window, &width, &height);
            session.start(width, height);
            // A window of another size than the design (remembered, or fullscreen) keeps the shape.
            if (width != kFrameWidth || height != kFrameHeight) session.resize(width, height, "window");

            WindowLoop loop(window, session, saved);
            std::uint64_t frameLimit = UINT64_MAX;
            if (options.frames)
                frameLimit = static_cast<std::uint64_t>(*options.frames);
            else if (const auto end = script.endFrame())
                frameLimit = *end;  // a replayed recording closes where the recorded run stopped
            loop.run(frameLimit);
            if (!session.ended()) session.applyFinalScript();
            status = session.finish();
            if (!settingsPath.empty() && !saveWindowSettings(settingsPath, loop.settings()))
                engine::logWarning("window: cannot save its size to %s", settingsPath.c_str());
        }
    }
    engine::Audio::setInstance(nullptr);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return status;
}

}  // namespace host
