/*
 * Calls the two native entry points directly, as the platform would, and checks what they leave
 * behind in the engine. The load hook must keep the handle it is given, and the renderer start
 * must launch the game once and choose the viewport scale from the surface size. Application and
 * Director are reached through shared instances, so each test that starts the renderer owns a
 * Runtime and shuts it down at the end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "engine/application.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/runtime.h"
#include "engine/scene.h"

// The phone entry points as the platform calls them (plain types instead of jni.h's).
extern "C" std::int32_t JNI_OnLoad(void* vm, void* reserved);
// No shared header checks these declarations; the names and parameter types must be kept equal to
// the definitions by hand.
extern "C" void Java_com_silentpetal_game_GameRenderer_nativeInit(void* env, void* thiz, std::int32_t width,
                                                                   std::int32_t height);

namespace {

TEST(PhoneEntry, LoadHookStoresTheHandleAndReportsVersionOneFour) {
    int fakeVm = 0;
    EXPECT_EQ(JNI_OnLoad(&fakeVm, nullptr), 0x00010004);
    EXPECT_EQ(engine::platformHandle(), &fakeVm);
}

TEST(PhoneEntry, RendererStartLaunchesOnlyOnce) {
    engine::setLogToStderr(false);
    engine::Files::setResourceRoot(SP_RESOURCE_ROOT);
    engine::Runtime runtime;
    Java_com_silentpetal_game_GameRenderer_nativeInit(nullptr, nullptr, 720, 480);
    engine::Application* app = engine::Application::instance();
    ASSERT_NE(app, nullptr);
    engine::Scene* logo = runtime.runningScene();
    ASSERT_NE(logo, nullptr);
    // 720 / 800 = 0.9 and 480 / 480 = 1; letter-boxing takes the smaller scale for both axes.
    EXPECT_EQ(engine::Director::instance().viewport().scaleX, 0.9f);  // 720 x 480 is letter-boxed

    runtime.stepFrames(10);
    // A second call while the game runs must keep the same application and scene, not start over
    // at the logo.
    Java_com_silentpetal_game_GameRenderer_nativeInit(nullptr, nullptr, 1280, 720);  // surface re-created
    EXPECT_EQ(engine::Application::instance(), app);
    EXPECT_EQ(runtime.runningScene(), logo);
    runtime.shutdown();
}

}  // namespace

namespace {

TEST(LaunchHandler, LetterBoxesExactlyTheRatiosOneAndOneAndAHalf) {
    engine::setLogToStderr(false);
    engine::Files::setResourceRoot(SP_RESOURCE_ROOT);
    struct Case {
        int width, height;
        bool letterBox;
    };
    // 720x480 and 960x640 have the ratio 1.5 and 800x800 has 1; the other three lie between or
    // above and are stretched, e.g. 1024x768 to 1.28 by 1.6.
    for (const Case& c : {Case{720, 480, true}, Case{960, 640, true}, Case{800, 800, true}, Case{1024, 768, false},
                          Case{1280, 720, false}, Case{800, 480, false}}) {
        // Each case needs a launch of its own, since a start under a running application does not
        // launch again.
        engine::Runtime runtime;
        Java_com_silentpetal_game_GameRenderer_nativeInit(nullptr, nullptr, c.width, c.height);
        const engine::Viewport& v = engine::Director::instance().viewport();
        const float sx = static_cast<float>(c.width) / 800, sy = static_cast<float>(c.height) / 480;
        if (c.letterBox) {
            EXPECT_FLOAT_EQ(v.scaleX, std::min(sx, sy)) << c.width << "x" << c.height;
            EXPECT_FLOAT_EQ(v.scaleY, std::min(sx, sy)) << c.width << "x" << c.height;
        } else {
            EXPECT_FLOAT_EQ(v.scaleX, sx) << c.width << "x" << c.height;
            EXPECT_FLOAT_EQ(v.scaleY, sy) << c.width << "x" << c.height;
        }
        // The game sees 800x480 in both modes; only the scales differ.
        EXPECT_EQ(engine::Director::instance().visibleSize(), engine::Size(800, 480));
        runtime.shutdown();
    }
}

}  // namespace
