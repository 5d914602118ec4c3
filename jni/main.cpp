// Entry glue for the phone platform: the library-load hook and the renderer's start call.
//
// Nothing else runs at load time; the renderer start creates and runs the application once, and
// does nothing when the engine already has a view (the call that follows a re-created surface).
#include "jni_entry.h"

#include "app/AppDelegate.h"
#include "engine/application.h"
#include "engine/platform.h"

extern "C" {

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* /*reserved*/) {
    engine::setPlatformHandle(vm);
    return JNI_VERSION_1_4;
}

JNIEXPORT void JNICALL Java_com_silentpetal_game_GameRenderer_nativeInit(JNIEnv* /*env*/, jobject /*thiz*/, jint width,
                                                                          jint height) {
    engine::startRenderer(static_cast<int>(width), static_cast<int>(height), createGameApplication);
}

}  // extern "C"
