// The browser page's program: the same Session as the window, driven by the browser's animation
// frames (emscripten_set_main_loop at the display's rate) with the measured time as dt, clamped as
// in the window. Input comes through SDL (sdl_input.h) like the window's; the page itself reports
// what SDL does not: the page hidden or shown (background / foreground) and the browser's back
// button or the phone's back gesture (the back key).
#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "dump.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/kvstore.h"
#include "engine/log.h"
#include "engine/render_backends.h"
#include "engine/texture.h"
#include "hosts.h"
#include "page_options.h"
#include "sdl_input.h"
#include "session.h"
#include "web_store.h"

namespace {

constexpr const char* kResourceRoot = "/resources";

class PageLoop {
public:
    PageLoop(SDL_Window* window, host::Session& session) : session_(session), input_(window, session) {}

    void frame() {
        SDL_Event event;
        while (SDL_PollEvent(&event)) handle(event);
        input_.flush();
        session_.applyScript();

        const double interval = session_.runtime().director().animationInterval();
        const double now = emscripten_get_now() / 1000.0;
        // The first frame has no measured time; a tab that was throttled never makes one long step.
        const double dt = session_.frames() == 0 ? interval : std::min(now - last_, engine::kMaxFrameTime);
        last_ = now;
        session_.runFrame(dt);
        if (session_.frames() == 1) EM_ASM({ if (Module.spFirstFrame) Module.spFirstFrame(); });
    }

    void pageHidden(bool hidden) {
        if (hidden)
            input_.toBackground("page");
        else
            input_.toForeground("page");
    }

    host::Session& session() { return session_; }

private:
    void handle(const SDL_Event& event) {
        if (event.type != SDL_WINDOWEVENT) {
            input_.handle(event);
            return;
        }
        // Focus moving to another window does not pause a page; only hiding it does (below).
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            int width = 0, height = 0;
            input_.drawableSize(width, height);
            session_.runtime().director().setFrameSize(width, height);
        }
    }

    host::Session& session_;
    host::SdlInput input_;
    double last_ = 0;
};

PageLoop* page = nullptr;

// The page fetched one language's pictures; it fetches the other's (reloading) when the game
// settles on that one at launch or the player chooses it.
void tellPageLanguage(Language language) {
    EM_ASM({ if (Module.spLanguage) Module.spLanguage(UTF8ToString($0)); }, Languages::code(language));
}

void runPageFrame() { page->frame(); }

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* event, void*) {
    if (page) page->pageHidden(event->hidden != 0);
    return EM_FALSE;
}

}  // namespace

// Called by the page (web/page/app.js).
extern "C" {

EMSCRIPTEN_KEEPALIVE void sp_web_back() {
    if (page) page->session().key(engine::Key::Back, "page");
}

EMSCRIPTEN_KEEPALIVE double sp_web_frames() { return page ? static_cast<double>(page->session().frames()) : 0.0; }

// The --dump JSON of the current state, for the page's tests. Valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* sp_web_dump() {
    static std::string text;
    text = page ? host::dumpState(page->session()) : std::string("{}");
    return text.c_str();
}

}  // extern "C"

int main() {
    engine::Files::setResourceRoot(kResourceRoot);
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        engine::log("page: SDL cannot start video: %s", SDL_GetError());
        return 1;
    }
    // Pads the browser reports arrive as "added" events; without the subsystem the page plays on.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        engine::log("page: no gamepads: %s", SDL_GetError());
    // The page sizes the canvas (letter-boxed, in CSS pixels); SDL follows it at the screen's density.
    SDL_Window* window = SDL_CreateWindow("Silent Petal", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                          host::kFrameWidth, host::kFrameHeight,
                                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        engine::log("page: cannot make the canvas a window: %s", SDL_GetError());
        return 1;
    }
    engine::Audio::setInstance(engine::createMixerAudio());  // starts with the first touch

    static host::Options options;
    static host::Script script;
    char* query = reinterpret_cast<char*>(EM_ASM_INT({ return allocateUTF8(location.search || ""); }));
    char* hostname = reinterpret_cast<char*>(EM_ASM_INT({ return allocateUTF8(location.hostname || ""); }));
    const std::string queryText = query ? query : "";
    const bool optionsAllowed = web::pageOptionsAllowed(hostname ? hostname : "");
    if (optionsAllowed) web::applyPageOptions(queryText, options);
    const bool optionsIgnored = !optionsAllowed && !queryText.empty() && queryText != "?";
    std::free(query);
    std::free(hostname);
    // The browser's language is the first choice until the player picks one in the settings.
    char* language = reinterpret_cast<char*>(EM_ASM_INT({ return allocateUTF8(navigator.language || ""); }));
    AppDelegate::setPreferredLanguage(language ? language : "");
    std::free(language);
    Languages::setChosenListener(tellPageLanguage);
    if (web::storeAvailable())
        options.saveDir = web::kSaveDirectory;
    else
        options.memoryStore = true;
    static host::Session session(options, script, false, nullptr);
    if (optionsIgnored)
        engine::logWarning("page: address options are honoured only on a page served from this machine; ignored");
    std::unique_ptr<engine::OutputRenderer> renderer = engine::createWindowRenderer(window);
    if (!renderer) return 1;
    renderer->setKeepLastFrame(false);  // reading frames back would stall the GPU every frame
    session.runtime().setRenderer(std::move(renderer));
    // Pictures show as they finish decoding, as in the window.
    engine::TextureCache::setWaitForDecodes(false);
    session.prepare();
    if (options.saveDir) {
        if (engine::KeyValueStore::shared().isPersistent())
            web::persistStoreWrites();
        else
            web::noteStoreInMemory();
    }
    int width = 0, height = 0;
    SDL_GetWindowSizeInPixels(window, &width, &height);
    session.start(width, height);

    static PageLoop loop(window, session);
    page = &loop;
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, onVisibility);
    emscripten_set_main_loop(runPageFrame, 0, 1);
    return 0;
}
