/*
 * Sorts SDL events by type and turns them into calls on the session. Mouse and finger positions
 * become design points and wait in batch_, so that touches of one phase travel together. Pad
 * buttons, pad axes and the keys mapped in key() flush the batch first, which keeps earlier
 * touches ahead of them. Steering from keys and pads meets in steerAsHeld(), which is also the
 * gamepad's direction callback. After draining the queue through handle(), the host has to call
 * flush(), or the last touches stay behind.
 */
#include "sdl_input.h"

#include "engine/director.h"
#include "engine/log.h"
#include "engine/steering.h"

namespace host {

namespace {

// Leaves button untouched when it returns false, so the result must be checked before using it.
// The right trigger has no case because SDL reports it as an axis; padAxis() turns it into a
// button.
bool padButton(Uint8 sdlButton, PadButton& button) {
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

}  // namespace

void TouchBatch::add(engine::TouchPhase phase, engine::TouchPoint point, const char* source) {
    // A batch has one phase and one source, so a change in either hands over the old one first.
    // Fingers 1 and 2 landing, then finger 1 moving, gives a Began event with two points and a
    // Moved event with one.
    if (!points_.empty() && (phase != phase_ || std::string(source) != source_)) flush();
    phase_ = phase;
    source_ = source;
    if (phase == engine::TouchPhase::Moved) {
        for (engine::TouchPoint& p : points_) {
            if (p.id == point.id) {
                // Keeps one point per moving touch: moves of touch 1 to x 10, 14 and 20 leave a
                // single point at 20.
                p.location = point.location;
                return;
            }
        }
    }
    points_.push_back(point);
}

void TouchBatch::flush() {
    if (points_.empty()) return;
    session_.touches(phase_, points_, source_.c_str());
    points_.clear();
}

SdlInput::SdlInput(SDL_Window* window, Session& session) : window_(window), session_(session), batch_(session) {
    // The callback is a plain function with a separate pointer, so the lambda captures nothing and
    // finds this object through the void pointer. The destructor has to unregister it, or the
    // session's gamepad would keep a dangling address.
    session_.gamepad().setOnDirection(
        [](void* input, const engine::SteeringKeys&) { static_cast<SdlInput*>(input)->steerAsHeld(); }, this);
}

SdlInput::~SdlInput() {
    session_.gamepad().setOnDirection(nullptr, nullptr);
    for (auto& entry : pads_) SDL_GameControllerClose(entry.second);
}

void SdlInput::drawableSize(int& width, int& height) const {
    SDL_GetWindowSizeInPixels(window_, &width, &height);
    if (width <= 0 || height <= 0) SDL_GetWindowSize(window_, &width, &height);
}

// Window coordinates (mouse) -> design points.
engine::Point SdlInput::fromWindow(int x, int y) const {
    int w = 0, h = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(window_, &w, &h);
    drawableSize(pw, ph);
    // Scale from window units to pixels: in a window 800 units wide with 1600 pixels across, x 100
    // becomes 200. A zero window size cannot be divided by, so the factor is then 1.
    const float sx = w > 0 ? static_cast<float>(pw) / static_cast<float>(w) : 1.0f;
    const float sy = h > 0 ? static_cast<float>(ph) / static_cast<float>(h) : 1.0f;
    return session_.runtime().director().frameToDesign(
        engine::Point(static_cast<float>(x) * sx, static_cast<float>(y) * sy));
}

// Finger coordinates are fractions of the window.
engine::Point SdlInput::fromFinger(float fx, float fy) const {
    int pw = 0, ph = 0;
    drawableSize(pw, ph);
    return session_.runtime().director().frameToDesign(
        engine::Point(fx * static_cast<float>(pw), fy * static_cast<float>(ph)));
}

int SdlInput::fingerId(SDL_FingerID finger, bool create) {
    if (auto it = fingers_.find(finger); it != fingers_.end()) return it->second;
    if (!create) return -1;
    // Finds the lowest free id, leaving 0 to the mouse. The map is ordered by SDL's finger id, not
    // by the values, so each clash raises id and restarts the scan: with values 2 and 1 in map
    // order, 1 clashes, then 2, and 3 is free.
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

void SdlInput::handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // SDL can repeat touches as mouse events under SDL_TOUCH_MOUSEID. They are skipped
            // because the finger events already carry them, and one touch would otherwise arrive
            // under two ids.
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
        // Both get the press: key() has no case for the steering keys, and steeringKey() ignores
        // the rest. A release matters to steering alone.
        case SDL_KEYDOWN: key(event.key); steeringKey(event.key, true); break;
        case SDL_KEYUP: steeringKey(event.key, false); break;
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
        case SDL_CONTROLLERAXISMOTION: padEvent(event); break;
        default: break;
    }
}

void SdlInput::finger(const SDL_TouchFingerEvent& f, Uint32 type) {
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
void SdlInput::steeringKey(const SDL_KeyboardEvent& k, bool down) {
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
void SdlInput::steerAsHeld() {
    // Opposite keys cancel: left with right gives x 0, left with up gives (-1, 1). When both axes
    // come to zero the pad's direction applies, so letting go of the last key hands steering back
    // to a tilted stick.
    const engine::SteeringKeys keys{right_ - left_, up_ - down_};
    session_.steer(keys != engine::SteeringKeys{} ? keys : session_.gamepad().direction(),
                   keys != engine::SteeringKeys{} ? "keyboard" : "gamepad");
}

// --- Gamepads: opened as they are plugged in, closed as they go ----------------------------------

void SdlInput::padEvent(const SDL_Event& event) {
    PadButton button;
    switch (event.type) {
        // The field named which has two meanings: a device index when a pad is added, an instance
        // id when one is removed. pads_ is keyed by instance id, because indexes can shift as
        // devices come and go.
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

void SdlInput::padAdded(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
    if (!pad) {
        engine::logWarning("gamepad: cannot open %s: %s", SDL_GameControllerNameForIndex(deviceIndex), SDL_GetError());
        return;
    }
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
    // SDL counts the opens of a device, so the extra close gives back one reference and the stored
    // handle stays open.
    if (pads_.count(id)) {
        SDL_GameControllerClose(pad);  // already open (the start-up scan and the event both report it)
        return;
    }
    pads_[id] = pad;
    engine::log("gamepad: %s connected", SDL_GameControllerName(pad));
}

void SdlInput::padRemoved(SDL_JoystickID id) {
    const auto it = pads_.find(id);
    if (it == pads_.end()) return;
    engine::log("gamepad: %s disconnected", SDL_GameControllerName(it->second));
    SDL_GameControllerClose(it->second);
    pads_.erase(it);
    batch_.flush();
    session_.gamepad().release("gamepad");
}

void SdlInput::padAxis(const SDL_ControllerAxisEvent& axis) {
    const auto it = pads_.find(axis.which);
    if (it == pads_.end()) return;
    SDL_GameController* pad = it->second;
    // Asks SDL for the current value because an event carries one axis and stick() needs both.
    // Full right, 32767, becomes 1; full left, -32768, comes out a hair below -1.
    const auto share = [pad](SDL_GameControllerAxis a) {
        return static_cast<float>(SDL_GameControllerGetAxis(pad, a)) / 32767.0f;
    };
    batch_.flush();
    if (axis.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) {
        // Makes a button of an axis. SDL may send many values during one pull; comparing with
        // triggerHeld_ passes on the crossing of the dead zone and not each value.
        const bool pressed = share(SDL_CONTROLLER_AXIS_TRIGGERRIGHT) > Gamepad::kDeadZone;
        if (pressed != triggerHeld_) session_.gamepad().button(PadButton::RightTrigger, pressed, "gamepad");
        triggerHeld_ = pressed;
    } else if (axis.axis == SDL_CONTROLLER_AXIS_LEFTX || axis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
        // SDL's y grows downwards; the game's steering grows upwards.
        session_.gamepad().stick(share(SDL_CONTROLLER_AXIS_LEFTX), -share(SDL_CONTROLLER_AXIS_LEFTY), "gamepad");
    }
}

void SdlInput::key(const SDL_KeyboardEvent& k) {
    if (k.repeat) return;
    const bool alt = (k.keysym.mod & KMOD_ALT) != 0;
    // Comes before the switch and returns, or Alt+Enter would also arrive as Confirm.
    if (k.keysym.sym == SDLK_F11 || (alt && (k.keysym.sym == SDLK_RETURN || k.keysym.sym == SDLK_KP_ENTER))) {
        if (onFullscreenKey_) onFullscreenKey_();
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
            // SDL's digit keycodes are their ASCII codes, so SDLK_3 - SDLK_0 is 51 - 48 = 3.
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

void SdlInput::toBackground(const char* source) {
    if (session_.isInBackground()) return;
    // Waiting touches go out before the session enters the background. With the held state
    // cleared, late events of those touches find no match: a mouse release is ignored, and a
    // finger's motion or release gets -1 from fingerId().
    batch_.flush();
    mouseDown_ = false;
    fingers_.clear();
    session_.background(source);
}

void SdlInput::toForeground(const char* source) {
    if (!session_.isInBackground()) return;
    batch_.flush();
    session_.foreground(source);
}

}  // namespace host
