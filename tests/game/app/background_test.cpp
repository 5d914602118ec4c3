#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include <unistd.h>

#include "game/game_test.h"
#include "app/AppDelegate.h"
#include "opponents/Boss.h"
#include "state/Data.h"
#include "level/Game.h"
#include "state/GameState.h"
#include "screens/PauseLayer.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/kvstore.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "game/level/pre_level_shop.h"

namespace {

int pauseLayersIn(const engine::Node* node) {
    int count = dynamic_cast<const PauseLayer*>(node) ? 1 : 0;
    for (const engine::Node* child : node->children()) count += pauseLayersIn(child);
    return count;
}

PauseLayer* pauseLayerIn(engine::Node* node) {
    if (auto* pause = dynamic_cast<PauseLayer*>(node)) return pause;
    for (engine::Node* child : node->children())
        if (PauseLayer* pause = pauseLayerIn(child)) return pause;
    return nullptr;
}

// The clock digits, minutes then seconds.
std::string clockText(const Game& game) {
    if (!game.mMinuteLabel || !game.mSecondLabel) return "<none>";
    return game.mMinuteLabel->text() + ":" + game.mSecondLabel->text();
}

bool promptIsUp(const Game& game) {
    const auto* tip = dynamic_cast<const engine::Label*>(game.childByTag(Game::kTagTipLabel));
    return begintouch && begingame && tip && tip->isVisible() && tip->text() == "点击主角开始游戏";
}

bool ringsAreUp(const Game& game) {
    for (ActionManager* boss : game.bossArray)
        if (boss->childByTag(Game::kTagBossRing)) return true;
    return false;
}

class BackgroundTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
    }
    void TearDown() override {
        runtime_.shutdown();
        AppDelegate::setLaunchRequest(LaunchRequest{});
        GameTest::TearDown();
    }
    Game* startLevel() {
        AppDelegate::setLaunchRequest(LaunchRequest{1, 0});
        runtime_.startRenderer(800, 480, createGameApplication);
        if (!runtime_.stepUntil([&] { return runtime_.nodeByTags({1010}) != nullptr && !runtime_.director().activeTransition(); }, 600))
            return nullptr;
        return dynamic_cast<Game*>(runtime_.nodeByTags({1010}));
    }

    // Background and back, then continue on the pause layer once its buttons are up.
    bool phoneCall(Game& game) {
        runtime_.background();
        runtime_.foreground();
        runtime_.stepFrame();
        PauseLayer* pause = pauseLayerIn(&game);
        if (!pause || !runtime_.stepUntil([&] { return pause->hasButtons(); }, 300)) return false;
        runtime_.tap(280, 227);
        runtime_.stepFrame();
        return pauseLayerIn(&game) == nullptr && !game.mIsPause;
    }

    engine::Runtime runtime_;
};

// A trip to the background before the start tap, during the bosses' rings or with the start
// prompt already up, leaves the level waiting for that tap as if nothing had happened: no tick, no
// clock, still guards; then the tap starts play as always.
struct OpeningMoment {
    const char* name;
    bool (*reached)(const Game&);
};

void PrintTo(const OpeningMoment& moment, std::ostream* out) { *out << moment.name; }
std::string momentName(const ::testing::TestParamInfo<OpeningMoment>& moment) { return moment.param.name; }

class BackgroundInTheOpeningTest : public BackgroundTest, public ::testing::WithParamInterface<OpeningMoment> {};

TEST_P(BackgroundInTheOpeningTest, LeavesTheLevelWaitingForTheStartTap) {
    Game* game = startLevel();
    ASSERT_NE(game, nullptr);
    ASSERT_TRUE(closePreLevelShop(runtime_, *game));
    ASSERT_TRUE(runtime_.stepUntil([&] { return GetParam().reached(*game); }, 600));
    ASSERT_TRUE(phoneCall(*game));

    ASSERT_TRUE(runtime_.stepUntil([&] { return promptIsUp(*game); }, 600));
    runtime_.stepSeconds(2);
    EXPECT_FALSE(beginMove);
    for (const char* timer : {"Game::mUpdate", "Game::changetime", "Game::playerjiguan", "Game::movetoBoss"})
        EXPECT_FALSE(game->isScheduled(timer)) << timer;
    EXPECT_EQ(clockText(*game), "2:00");
    EXPECT_TRUE(promptIsUp(*game));
    EXPECT_FALSE(engine::Audio::instance().isMusicPaused());

    ActionManager* guard = game->baobiaoArray.at(0);
    ASSERT_NE(guard, nullptr);
    const engine::Point guardAt = guard->position();
    const engine::Point her = game->player()->position();
    runtime_.tap(her.x, her.y);
    runtime_.stepFrame();
    EXPECT_TRUE(beginMove);
    EXPECT_TRUE(game->isScheduled("Game::mUpdate"));
    EXPECT_EQ(game->childByTag(Game::kTagTipLabel), nullptr);
    runtime_.stepSeconds(3);
    EXPECT_EQ(clockText(*game), "1:57");
    EXPECT_LT(game->clockNode()->percentage(), 100.0f);
    EXPECT_NE(guard->position(), guardAt);  // the patrol runs
}

INSTANTIATE_TEST_SUITE_P(Moments, BackgroundInTheOpeningTest,
                         ::testing::Values(OpeningMoment{"Rings", ringsAreUp}, OpeningMoment{"StartPrompt", promptIsUp}),
                         momentName);

// A trip to the background while the pre-level shop is open (the level is paused under it, so no
// pause layer): closing the shop brings the music and the effects back with the level.
TEST_F(BackgroundTest, SoundComesBackWithTheLevelAfterABackgroundUnderThePreLevelShop) {
    Game* game = startLevel();
    ASSERT_NE(game, nullptr);
    ShopLayer* shop = preLevelShop(*game);
    ASSERT_NE(shop, nullptr);
    ASSERT_TRUE(runtime_.stepUntil([&] { return shop->isBuilt(); }, 600));
    runtime_.background();
    runtime_.foreground();
    runtime_.stepFrame();
    engine::AudioBackend& audio = engine::Audio::instance();
    EXPECT_TRUE(audio.isMusicPaused()) << "the shop keeps the level paused";
    EXPECT_EQ(pauseLayersIn(game), 0);
    ASSERT_TRUE(closePreLevelShop(runtime_, *game));
    EXPECT_TRUE(audio.isMusicPlaying());
    EXPECT_FALSE(audio.isMusicPaused());
    EXPECT_FALSE(audio.areEffectsPaused());

    ASSERT_TRUE(runtime_.stepUntil([&] { return promptIsUp(*game); }, 600));
    const engine::Point her = game->player()->position();
    runtime_.tap(her.x, her.y);
    runtime_.stepSeconds(2);
    EXPECT_TRUE(beginMove);
    EXPECT_TRUE(audio.isMusicPlaying());
    EXPECT_FALSE(audio.areEffectsPaused());
}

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
