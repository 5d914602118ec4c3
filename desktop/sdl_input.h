// SDL's input events to the session, shared by the window and the browser page: the left mouse
// button is touch 0; fingers are touches 1, 2, ... (the lowest free id, for as long as the finger is
// down); Escape, Backspace and the platform back key are the back key, F1 and the menu key the menu
// key; arrows and WASD hold a steering direction (one going down also starts a level waiting for its
// start tap), keys 1 to 5 press the skill keys, P is the pause key, Enter and Space the confirm key;
// F11 and Alt+Enter ask the host for fullscreen. Gamepads (SDL's game controllers, hot-plugged) map
// as gamepad.h says; the held steering direction is the keys' while one is held, else the pad's.
// Touches of one phase that arrive together reach the game as one event. Window events stay with
// the host: what sends the game to the background differs between a window and a page.
#pragma once

#include <SDL.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/touch.h"
#include "gamepad.h"
#include "session.h"

namespace host {

// Touches of one phase collected while draining SDL's queue, handed over as one event so that two
// fingers landing together arrive together. Moves of the same touch collapse into the latest.
class TouchBatch {
public:
    explicit TouchBatch(Session& session) : session_(session) {}
    void add(engine::TouchPhase phase, engine::TouchPoint point, const char* source);
    void flush();

private:
    Session& session_;
    engine::TouchPhase phase_ = engine::TouchPhase::Began;
    std::string source_;
    std::vector<engine::TouchPoint> points_;
};

class SdlInput {
public:
    SdlInput(SDL_Window* window, Session& session);
    ~SdlInput();
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;

    // F11 or Alt+Enter: the host switches fullscreen (no callback: the keys do nothing).
    void setOnFullscreenKey(std::function<void()> callback) { onFullscreenKey_ = std::move(callback); }

    // Mouse, finger, key and game controller events; anything else is ignored.
    void handle(const SDL_Event& event);
    // Hands over the touches collected so far; call after draining the queue.
    void flush() { batch_.flush(); }
    // Whatever was held down is gone when the game comes back from the background.
    void toBackground(const char* source);
    void toForeground(const char* source);
    // Drawable pixels of the window (larger than its size on high-density screens).
    void drawableSize(int& width, int& height) const;

private:
    engine::Point fromWindow(int x, int y) const;
    engine::Point fromFinger(float fx, float fy) const;
    int fingerId(SDL_FingerID finger, bool create);
    void finger(const SDL_TouchFingerEvent& f, Uint32 type);
    void steeringKey(const SDL_KeyboardEvent& k, bool down);
    void key(const SDL_KeyboardEvent& k);
    void steerAsHeld();
    void padEvent(const SDL_Event& event);
    void padAdded(int deviceIndex);
    void padRemoved(SDL_JoystickID id);
    void padAxis(const SDL_ControllerAxisEvent& axis);

    SDL_Window* window_;
    Session& session_;
    TouchBatch batch_;
    int left_ = 0, right_ = 0, up_ = 0, down_ = 0;  // steering keys held
    bool mouseDown_ = false;
    std::map<SDL_FingerID, int> fingers_;
    std::map<SDL_JoystickID, SDL_GameController*> pads_;
    bool triggerHeld_ = false;
    std::function<void()> onFullscreenKey_;
};

}  // namespace host
