/*
 * Starts the whole application with a chosen launch request and follows the loading scene until
 * the level opens. Holding back texture completions freezes the scene part-way, so its label and
 * the shared Data can be read; releasing them lets the next frame finish the count. The store,
 * launch request and hold switch outlive a single test, so the fixture resets them around each
 * one.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

#include "AppDelegate.h"
#include "Data.h"
#include "Loading.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/kvstore.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/texture.h"

namespace {

class LoadingTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::setLogToStderr(false);
        engine::clearCapturedLog();
        engine::Files::setResourceRoot(SP_RESOURCE_ROOT);
        // The process id and test name keep the store directories of parallel runs apart;
        // leftovers are removed before the store opens.
        dir_ = std::filesystem::temp_directory_path() /
               ("sp_loading_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        engine::KeyValueStore::shared().open(dir_.string());
        Data::shareData()->init();
    }
    void TearDown() override {
        // The runtime goes first, while the store is still open; the store is then closed before
        // its directory is deleted.
        runtime_.shutdown();
        engine::TextureCache::setHoldCompletions(false);
        AppDelegate::setLaunchRequest(LaunchRequest{});
        engine::KeyValueStore::shared().close();
        std::filesystem::remove_all(dir_);
    }
    // The request must be set before the renderer starts, since it decides the first scene.
    // Returns null when there is no scene or its first child is not a Loading layer.
    Loading* start(const LaunchRequest& request) {
        AppDelegate::setLaunchRequest(request);
        runtime_.startRenderer(800, 480, createGameApplication);
        engine::Scene* scene = runtime_.runningScene();
        return scene && !scene->children().empty() ? dynamic_cast<Loading*>(scene->children().front()) : nullptr;
    }

    std::filesystem::path dir_;
    engine::Runtime runtime_;
};

TEST_F(LoadingTest, CountsFiftyStepsThenOpensTheLevelScene) {
    engine::TextureCache::setHoldCompletions(true);
    Loading* loading = start(LaunchRequest{1, 0});
    ASSERT_NE(loading, nullptr);
    // Three of the 50 steps are done while the textures are held: 3 / 50 = 6%.
    EXPECT_EQ(loading->percentLabel->text(), "6%");  // date, data and music
    EXPECT_TRUE(engine::logContains("loading finish...."));
    EXPECT_EQ(Data::shareData()->mapName, "map_1.tmx");

    engine::TextureCache::setHoldCompletions(false);
    runtime_.stepFrame();
    EXPECT_EQ(loading->loadNum, 50.0f);  // the duplicate request completed too
    EXPECT_EQ(loading->percentLabel->text(), "100%");
    EXPECT_EQ(loading->loadingBar->percentage(), 100.0f);
    EXPECT_TRUE(engine::logContains("gotogame............."));

    // The wait allows 120 frames. The loading pointer is not used after it, because its scene has
    // been replaced by then.
    ASSERT_TRUE(runtime_.stepUntil(
        [&] { return runtime_.runningScene() && runtime_.runningScene()->tag() == 1000; }, 120));
    EXPECT_TRUE(engine::logContains("转到游戏界面！"));
    EXPECT_NE(runtime_.nodeByTags({1010}), nullptr);
    EXPECT_NE(runtime_.nodeByTags({1010, 2020}), nullptr);
    EXPECT_TRUE(engine::logContains("析构。。。。。。。"));
}

TEST_F(LoadingTest, TheTutorialOnlyChangesMapGuardsAndPatrolPoints) {
    Data* data = Data::shareData();
    // Completions stay held for the whole test, so the values are read before any level scene can
    // open.
    engine::TextureCache::setHoldCompletions(true);
    start(LaunchRequest{0, 2});
    EXPECT_TRUE(data->isJiaoxue);
    EXPECT_EQ(data->mapName, "jiaoxue_2.tmx");
    EXPECT_FLOAT_EQ(data->baoZhuiSpeed, 0.2f);
    EXPECT_FLOAT_EQ(data->baobiaoSpeed, 0.5f);
    EXPECT_EQ(data->bossNum, 1);
    EXPECT_EQ(data->jiguangNum, 0);
}

}  // namespace
