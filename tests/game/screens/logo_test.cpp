/*
 * Runs the splash frame by frame and checks the last frame before each change and the frame of the
 * change itself, so a shift of a single frame fails.
 */
#include <gtest/gtest.h>

#include "app/AppDelegate.h"
#include "screens/Logo.h"
#include "screens/Menu.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/sprite.h"
#include "engine/transition.h"

namespace {

template <class T>
T* layerOf(engine::Scene* scene) {
    // Also null when the first child is of another class, so it can tell which screen is showing.
    if (!scene || scene->children().empty()) return nullptr;
    return dynamic_cast<T*>(scene->children().front());
}

// The splash shows the studio mark for 0.8 s, the title for 0.8 s, then fades to the menu in 1.0 s.
TEST(Splash, TwoLogosThenAOneSecondFadeToTheMenu) {
    engine::setLogToStderr(false);
    engine::Files::setResourceRoot(SP_RESOURCE_ROOT);
    engine::Runtime runtime;
    AppDelegate::setLaunchRequest(LaunchRequest{});
    runtime.startRenderer(800, 480, createGameApplication);
    Logo* logo = layerOf<Logo>(runtime.runningScene());
    ASSERT_NE(logo, nullptr);

    // Uses `logo`, so call it only while the splash scene is alive. Hidden sprites do not count.
    auto pictureShown = [&](const char* name) {
        for (engine::Node* child : logo->children()) {
            auto* sprite = dynamic_cast<engine::Sprite*>(child);
            if (sprite && sprite->isVisible() && sprite->texture() && sprite->texture()->name() == name) return true;
        }
        return false;
    };
    // At 60 frames a second 0.8 s is 48 frames, so the first logo must still show after 47.
    runtime.stepFrames(47);
    EXPECT_TRUE(pictureShown("logo1.png"));
    runtime.stepFrame();  // 0.8 s
    EXPECT_FALSE(pictureShown("logo1.png"));
    EXPECT_TRUE(pictureShown("logo2.png"));
    runtime.stepFrames(47);
    EXPECT_EQ(layerOf<Logo>(runtime.runningScene()), logo);
    runtime.stepFrame();  // 1.6 s: the fade starts
    auto* fade = dynamic_cast<engine::FadeTransition*>(runtime.runningScene());
    ASSERT_NE(fade, nullptr);
    EXPECT_FLOAT_EQ(fade->duration(), 1.0f);
    // The fade takes 60 frames, making 48 + 48 + 60 = 156 in all, or 2.6 s.
    runtime.stepFrames(59);
    EXPECT_NE(dynamic_cast<engine::TransitionScene*>(runtime.runningScene()), nullptr);
    runtime.stepFrame();  // 2.6 s
    EXPECT_NE(layerOf<Menu>(runtime.runningScene()), nullptr);
    runtime.shutdown();
}

}  // namespace
