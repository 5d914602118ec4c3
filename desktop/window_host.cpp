// The window: SDL events in, frames paced at the game's interval (1/60 s) with the measured time
// as dt (the director clamps it to 0.1 s), the SDL renderer out.
//
// Input mapping: the left mouse button is touch 0; fingers are touches 1, 2, ... (the lowest free
// id, for as long as the finger is down); Escape, Backspace and the platform back key are the back
// key, F1 and the menu key the menu key. Losing focus or being minimised sends the game to the
// background, getting focus back (while not minimised) or being restored brings it back. Gamepads
// (SDL's game controllers, hot-plugged) map as gamepad.h says; the held steering direction is the
// keys' while one is held, else the pad's. Arrows
// and WASD hold a steering direction (one going down also starts a level waiting for its start
// tap), keys 1 to 5 press the skill keys, P is the pause key, Enter and Space the confirm key. All of it goes through the
// session in the frame the game sees it, so --record writes it down with that frame, and the
// measured frame times as "dt" lines.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/steering.h"
#include "engine/render_backends.h"
#include "engine/texture.h"
#include "hosts.h"
#include "session.h"
#include "window_settings.h"

namespace host {
namespace {

// Touches of one phase collected while draining SDL's queue, handed over as one event so that two
// fingers landing together arrive together. Moves of the same touch collapse into the latest.
class TouchBatch {
public:
    explicit TouchBatch(Session& session) : session_(session) {}

    void add(engine::TouchPhase phase, engine::TouchPoint point, const char* source) {
        if (!points_.empty() && (phase != phase_ || std::string(source) != source_)) flush();
        phase_ = phase;
        source_ = source;
        if (phase == engine::TouchPhase::Moved) {
            for (engine::TouchPoint& p : points_) {
                if (p.id == point.id) {
                    p.location = point.location;
                    return;
                }
            }
        }
        points_.push_back(point);
    }

    void flush() {
        if (points_.empty()) return;
        session_.touches(phase_, points_, source_.c_str());
        points_.clear();
    }

private:
    Session& session_;
    engine::TouchPhase phase_ = engine::TouchPhase::Began;
    std::string source_;
    std::vector<engine::TouchPoint> points_;
};

class WindowLoop {
public:
    // WINDOWED: the size the window has when not fullscreen (it may start fullscreen).
    WindowLoop(SDL_Window* window, Session& session, const WindowSettings& windowed)
        : window_(window), session_(session), batch_(session), windowed_(windowed) {
        session_.setWindowControls(
            [this](int width, int height) {
                if (!isFullscreen()) SDL_SetWindowSize(window_, width, height);
            },
            [this] { toggleFullscreen(); });
        session_.gamepad().setOnDirection(
            [](void* loop, const engine::SteeringKeys&) { static_cast<WindowLoop*>(loop)->steerAsHeld(); }, this);
    }
    ~WindowLoop() {
        session_.setWindowControls(nullptr, nullptr);
        session_.gamepad().setOnDirection(nullptr, nullptr);
        for (auto& entry : pads_) SDL_GameControllerClose(entry.second);
    }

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
    // Drawable pixels of the window (larger than its size on high-density screens).
    void drawableSize(int& width, int& height) const {
        SDL_GetWindowSizeInPixels(window_, &width, &height);
        if (width <= 0 || height <= 0) SDL_GetWindowSize(window_, &width, &height);
    }

    // Window coordinates (mouse) -> design points.
    engine::Point fromWindow(int x, int y) const {
        int w = 0, h = 0, pw = 0, ph = 0;
        SDL_GetWindowSize(window_, &w, &h);
        drawableSize(pw, ph);
        const float sx = w > 0 ? static_cast<float>(pw) / static_cast<float>(w) : 1.0f;
        const float sy = h > 0 ? static_cast<float>(ph) / static_cast<float>(h) : 1.0f;
        return session_.runtime().director().frameToDesign(
            engine::Point(static_cast<float>(x) * sx, static_cast<float>(y) * sy));
    }

    // Finger coordinates are fractions of the window.
    engine::Point fromFinger(float fx, float fy) const {
        int pw = 0, ph = 0;
        drawableSize(pw, ph);
        return session_.runtime().director().frameToDesign(
            engine::Point(fx * static_cast<float>(pw), fy * static_cast<float>(ph)));
    }

    int fingerId(SDL_FingerID finger, bool create) {
        if (auto it = fingers_.find(finger); it != fingers_.end()) return it->second;
        if (!create) return -1;
        int id = 1;
        for (bool taken = true; taken; ) {
            taken = false;
            for (const auto& entry : fingers_) {
                if (entry.second == id) {
                    taken = true;
                    ++id;
                    break;
                }
            }
        }
        fingers_[finger] = id;
        return id;
    }

    void pumpEvents() {
        SDL_Event event;
        // Input that comes with the quit never reaches a frame: it is not handled (nor recorded).
        while (SDL_PollEvent(&event))
            if (!quit_) handle(event);
        batch_.flush();
    }

    void handle(const SDL_Event& event) {
        switch (event.type) {
            case SDL_QUIT:
                quit_ = true;
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
                if ((event.type == SDL_MOUSEBUTTONDOWN) == mouseDown_) break;  // an unmatched press or release
                mouseDown_ = event.type == SDL_MOUSEBUTTONDOWN;
                batch_.add(mouseDown_ ? engine::TouchPhase::Began : engine::TouchPhase::Ended,
                           engine::TouchPoint{0, fromWindow(event.button.x, event.button.y)}, "mouse");
                break;
            case SDL_MOUSEMOTION:
                if (event.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
                batch_.add(engine::TouchPhase::Moved, engine::TouchPoint{0, fromWindow(event.motion.x, event.motion.y)},
                           "mouse");
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: finger(event.tfinger, event.type); break;
            case SDL_KEYDOWN: key(event.key); steeringKey(event.key, true); break;
            case SDL_KEYUP: steeringKey(event.key, false); break;
            case SDL_WINDOWEVENT: windowEvent(event.window); break;
            case SDL_CONTROLLERDEVICEADDED:
            case SDL_CONTROLLERDEVICEREMOVED:
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP:
            case SDL_CONTROLLERAXISMOTION: padEvent(event); break;
            default: break;
        }
    }

    void finger(const SDL_TouchFingerEvent& f, Uint32 type) {
        const int id = fingerId(f.fingerId, type == SDL_FINGERDOWN);
        if (id < 0) return;  // motion or release of a finger that went down before a background
        const engine::TouchPoint point{id, fromFinger(f.x, f.y)};
        if (type == SDL_FINGERDOWN) {
            batch_.add(engine::TouchPhase::Began, point, "finger");
        } else if (type == SDL_FINGERMOTION) {
            batch_.add(engine::TouchPhase::Moved, point, "finger");
        } else {
            batch_.add(engine::TouchPhase::Ended, point, "finger");
            fingers_.erase(f.fingerId);
        }
    }

    // Arrow keys and WASD steer like the joystick; the game reads the held direction every frame.
    void steeringKey(const SDL_KeyboardEvent& k, bool down) {
        if (k.repeat) return;
        int* held = nullptr;
        switch (k.keysym.sym) {
            case SDLK_LEFT: case SDLK_a: held = &left_; break;
            case SDLK_RIGHT: case SDLK_d: held = &right_; break;
            case SDLK_UP: case SDLK_w: held = &up_; break;
            case SDLK_DOWN: case SDLK_s: held = &down_; break;
            default: return;
        }
        *held = down ? 1 : 0;
        steerAsHeld();
    }

    // The keys' direction while any steering key is held, else the gamepad's.
    void steerAsHeld() {
        const engine::SteeringKeys keys{right_ - left_, up_ - down_};
        session_.steer(keys != engine::SteeringKeys{} ? keys : session_.gamepad().direction(),
                       keys != engine::SteeringKeys{} ? "keyboard" : "gamepad");
    }

    // --- Gamepads: opened as they are plugged in, closed as they go ------------------------------
    void padAdded(int deviceIndex) {
        if (!SDL_IsGameController(deviceIndex)) return;
        SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
        if (!pad) {
            engine::logWarning("gamepad: cannot open %s: %s", SDL_GameControllerNameForIndex(deviceIndex), SDL_GetError());
            return;
        }
        const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
        if (pads_.count(id)) {
            SDL_GameControllerClose(pad);  // already open (the start-up scan and the event both report it)
            return;
        }
        pads_[id] = pad;
        engine::log("gamepad: %s connected", SDL_GameControllerName(pad));
    }

    void padRemoved(SDL_JoystickID id) {
        const auto it = pads_.find(id);
        if (it == pads_.end()) return;
        engine::log("gamepad: %s disconnected", SDL_GameControllerName(it->second));
        SDL_GameControllerClose(it->second);
        pads_.erase(it);
        batch_.flush();
        session_.gamepad().release("gamepad");
    }

    static bool padButton(Uint8 sdlButton, PadButton& button) {
        switch (sdlButton) {
            case SDL_CONTROLLER_BUTTON_A: button = PadButton::A; return true;
            case SDL_CONTROLLER_BUTTON_B: button = PadButton::B; return true;
            case SDL_CONTROLLER_BUTTON_X: button = PadButton::X; return true;
            case SDL_CONTROLLER_BUTTON_Y: button = PadButton::Y; return true;
            case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: button = PadButton::LeftShoulder; return true;
            case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: button = PadButton::RightShoulder; return true;
            case SDL_CONTROLLER_BUTTON_START: button = PadButton::Start; return true;
            case SDL_CONTROLLER_BUTTON_DPAD_UP: button = PadButton::Up; return true;
            case SDL_CONTROLLER_BUTTON_DPAD_DOWN: button = PadButton::Down; return true;
            case SDL_CONTROLLER_BUTTON_DPAD_LEFT: button = PadButton::Left; return true;
            case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: button = PadButton::Right; return true;
            default: return false;
        }
    }

    void padEvent(const SDL_Event& event) {
        PadButton button;
        switch (event.type) {
            case SDL_CONTROLLERDEVICEADDED: padAdded(event.cdevice.which); break;
            case SDL_CONTROLLERDEVICEREMOVED: padRemoved(event.cdevice.which); break;
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP:
                if (!padButton(event.cbutton.button, button)) break;
                batch_.flush();
                session_.gamepad().button(button, event.type == SDL_CONTROLLERBUTTONDOWN, "gamepad");
                break;
            case SDL_CONTROLLERAXISMOTION: padAxis(event.caxis); break;
            default: break;
        }
    }

    void padAxis(const SDL_ControllerAxisEvent& axis) {
        const auto it = pads_.find(axis.which);
        if (it == pads_.end()) return;
        SDL_GameController* pad = it->second;
        const auto share = [pad](SDL_GameControllerAxis a) {
            return static_cast<float>(SDL_GameControllerGetAxis(pad, a)) / 32767.0f;
        };
        batch_.flush();
        if (axis.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) {
            const bool pressed = share(SDL_CONTROLLER_AXIS_TRIGGERRIGHT) > Gamepad::kDeadZone;
            if (pressed != triggerHeld_) session_.gamepad().button(PadButton::RightTrigger, pressed, "gamepad");
            triggerHeld_ = pressed;
        } else if (axis.axis == SDL_CONTROLLER_AXIS_LEFTX || axis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
            // SDL's y grows downwards; the game's steering grows upwards.
            session_.gamepad().stick(share(SDL_CONTROLLER_AXIS_LEFTX), -share(SDL_CONTROLLER_AXIS_LEFTY), "gamepad");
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

    void key(const SDL_KeyboardEvent& k) {
        if (k.repeat) return;
        const bool alt = (k.keysym.mod & KMOD_ALT) != 0;
        if (k.keysym.sym == SDLK_F11 || (alt && (k.keysym.sym == SDLK_RETURN || k.keysym.sym == SDLK_KP_ENTER))) {
            toggleFullscreen();
            return;
        }
        switch (k.keysym.sym) {
            case SDLK_ESCAPE:
            case SDLK_BACKSPACE:
            case SDLK_AC_BACK:
                batch_.flush();
                session_.key(engine::Key::Back, "keyboard");
                break;
            case SDLK_1: case SDLK_2: case SDLK_3: case SDLK_4: case SDLK_5:
                batch_.flush();
                session_.skillKey(static_cast<int>(k.keysym.sym - SDLK_0), "keyboard");
                break;
            case SDLK_F1:
            case SDLK_MENU:
                batch_.flush();
                session_.key(engine::Key::Menu, "keyboard");
                break;
            case SDLK_p:
                batch_.flush();
                session_.key(engine::Key::Pause, "keyboard");
                break;
            case SDLK_RETURN:
            case SDLK_KP_ENTER:
            case SDLK_SPACE:
                batch_.flush();
                session_.key(engine::Key::Confirm, "keyboard");
                break;
            default: break;
        }
    }

    void windowEvent(const SDL_WindowEvent& w) {
        switch (w.event) {
            case SDL_WINDOWEVENT_SIZE_CHANGED: {
                int width = 0, height = 0;
                drawableSize(width, height);
                batch_.flush();
                session_.resize(width, height, "window");
                if (!isFullscreen()) SDL_GetWindowSize(window_, &windowed_.width, &windowed_.height);
                break;
            }
            case SDL_WINDOWEVENT_FOCUS_LOST:
            case SDL_WINDOWEVENT_MINIMIZED: toBackground(); break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
            case SDL_WINDOWEVENT_RESTORED:
                if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) == 0) toForeground();
                break;
            case SDL_WINDOWEVENT_CLOSE: quit_ = true; break;
            default: break;
        }
    }

    void toBackground() {
        if (session_.isInBackground()) return;
        batch_.flush();
        // Whatever was held down is gone when the game comes back.
        mouseDown_ = false;
        fingers_.clear();
        session_.background("window");
    }

    void toForeground() {
        if (!session_.isInBackground()) return;
        batch_.flush();
        session_.foreground("window");
    }

    SDL_Window* window_;
    Session& session_;
    TouchBatch batch_;
    bool quit_ = false;
    int left_ = 0, right_ = 0, up_ = 0, down_ = 0;  // steering keys held
    bool mouseDown_ = false;
    std::map<SDL_FingerID, int> fingers_;
    WindowSettings windowed_;
    std::map<SDL_JoystickID, SDL_GameController*> pads_;
    bool triggerHeld_ = false;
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
