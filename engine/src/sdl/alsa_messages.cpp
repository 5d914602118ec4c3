#include "alsa_messages.h"

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#endif

#include <cstdarg>
#include <cstdio>

#include "engine/log.h"

namespace engine::sdl {
namespace {

// ALSA's error handler signature (alsa/error.h), spelled out so the build needs no ALSA headers.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err, const char* format, ...);
using SetHandler = int (*)(AlsaErrorHandler);

void toLog(const char* file, int line, const char* function, int /*err*/, const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format ? format : "", args);
    va_end(args);
    logDebug("ALSA lib %s:%d:(%s) %s", file ? file : "?", line, function ? function : "?", text);
}

}  // namespace

void routeAlsaMessagesToLog() {
    static bool done = false;
    if (done) return;
    done = true;
#ifdef __EMSCRIPTEN__
    (void)&toLog;  // a browser has no ALSA
#else
    // The same library SDL loads later for its ALSA driver; kept open for the process.
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (!alsa) return;
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(&toLog);
#endif
}

}  // namespace engine::sdl
