#include "engine/application.h"

#include "engine/director.h"
#include "engine/log.h"

namespace engine {
namespace {
Application* g_application = nullptr;
}

Application::Application() = default;

Application::~Application() {
    if (g_application == this) g_application = nullptr;
}

Application* Application::instance() { return g_application; }

bool startRenderer(int frameWidth, int frameHeight, const ApplicationFactory& makeApplication) {
    Director& director = Director::instance();
    // A re-created surface calls again: the running game is left as it is.
    if (director.hasView()) return false;
    director.attachView(frameWidth, frameHeight);
    // Without the cache's completions no asynchronous load would ever finish (the loading scene).
    if (!director.hasCacheHooks()) director.useTextureCache();
    Application* application = makeApplication ? makeApplication() : nullptr;
    if (!application) {
        logWarning("startRenderer: no application to start");
        return false;
    }
    g_application = application;
    if (!application->launch()) logWarning("startRenderer: the application did not launch");
    return true;
}

void destroyApplication() {
    delete g_application;
    g_application = nullptr;
}

}  // namespace engine
