// Declarations of the phone entry points, built against the JDK's jni.h (a minimal stand-in with
// the same names is used when no JDK is installed, so the desktop build never depends on one).
#pragma once

#ifdef SP_HAVE_JNI
#include <jni.h>
#else
#include <cstdint>
using jint = std::int32_t;
struct JavaVMStub;
struct JNIEnvStub;
struct ObjectStub;
using JavaVM = JavaVMStub;
using JNIEnv = JNIEnvStub;
using jobject = ObjectStub*;
#define JNIEXPORT __attribute__((visibility("default")))
#define JNICALL
#define JNI_VERSION_1_4 0x00010004
#endif

extern "C" {
JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* reserved);
JNIEXPORT void JNICALL Java_com_silentpetal_game_GameRenderer_nativeInit(JNIEnv* env, jobject thiz, jint width,
                                                                          jint height);
}
