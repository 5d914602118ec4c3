/*
 * Starts the real game in an engine runtime, sends it to the background and back, and checks the
 * pause layer and the music. Each test gets a runtime and a key-value store directory of its own.
 * The launch request decides whether a test lands in a level or on the menu. It is static state,
 * so it has to be set before the renderer starts, and teardown puts the default back for the next
 * test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

#include "AppDelegate.h"
#include "Data.h"
#include "Game.h"
#include "PauseLayer.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/kvstore.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "pre_level_shop.h"

namespace {

// Walks the whole subtree, the node itself included, so a second pause layer is counted at any
// depth. The node must not be null.
int pauseLayersIn(const engine::Node* node) {
    int count = dynamic_cast<const PauseLayer*>(node) ? 1 : 0;
    for (const engine::Node* child : node->children()) count += pauseLayersIn(child);
    return count;
}

class BackgroundTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::setLogToStderr(false);
        engine::Files::setResourceRoot(SP_RESOURCE_ROOT);
        // Process id and test name keep tests that run in parallel out of each other's store.
        dir_ = std::filesystem::temp_directory_path() /
               ("sp_background_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        engine::KeyValueStore::shared().open(dir_.string());
        Data::shareData()->init();
    }
    void TearDown() override {
        runtime_.shutdown();
        AppDelegate::setLaunchRequest(LaunchRequest{});
        engine::KeyValueStore::shared().close();
        std::filesystem::remove_all(dir_);
    }
    Game* startLevel() {
        AppDelegate::setLaunchRequest(LaunchRequest{1, 0});
        runtime_.startRenderer(800, 480, createGameApplication);
        // The level node can exist while the scene change still runs, so both conditions are
        // needed. Null comes back after 600 steps without them.
        if (!runtime_.stepUntil([&] { return runtime_.nodeByTags({1010}) != nullptr && !runtime_.director().activeTransition(); }, 600))
            return nullptr;
        return dynamic_cast<Game*>(runtime_.nodeByTags({1010}));
    }

    std::filesystem::path dir_;
    engine::Runtime runtime_;
};

// Going to the background in a running level opens the pause layer once; coming back leaves it up
// and the music silent until the player resumes.
TEST_F(BackgroundTest, ARunningLevelPausesOnceAndStaysPaused) {
    Game* game = startLevel();
    ASSERT_NE(game, nullptr);
    ASSERT_TRUE(closePreLevelShop(runtime_, *game));
    runtime_.stepSeconds(1);
    runtime_.background();
    EXPECT_TRUE(game->mIsPause);
    EXPECT_EQ(pauseLayersIn(game), 1);
    EXPECT_TRUE(engine::Audio::instance().isMusicPaused());
    runtime_.foreground();
    runtime_.stepSeconds(1);
    EXPECT_TRUE(game->mIsPause);
    EXPECT_EQ(pauseLayersIn(game), 1);
    EXPECT_TRUE(engine::Audio::instance().isMusicPaused());

    runtime_.background();  // already paused: no second pause layer
    runtime_.foreground();
    runtime_.stepFrame();
    EXPECT_EQ(pauseLayersIn(game), 1);
}

// Anywhere else, coming back resumes the music.
TEST_F(BackgroundTest, OtherScreensResumeTheMusic) {
    AppDelegate::setLaunchRequest(LaunchRequest{});
    runtime_.startRenderer(800, 480, createGameApplication);
    runtime_.stepSeconds(3);  // past the splash, on the menu with its music
    ASSERT_TRUE(engine::Audio::instance().isMusicPlaying());
    runtime_.background();
    EXPECT_TRUE(engine::Audio::instance().isMusicPaused());
    runtime_.foreground();
    EXPECT_TRUE(engine::Audio::instance().isMusicPlaying());
    EXPECT_FALSE(engine::Audio::instance().isMusicPaused());
}

}  // namespace
