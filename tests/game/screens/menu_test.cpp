// The main menu, its pop-ups and the intro comic through the headless runtime, with the real
// resources and a fresh store per test. Zones: start (320, 66, 166, 56); with the bar out settings
// at (26, 15, 60, 45) (overlapping the roll-out handle), about (118, 15, 60, 45), help
// (211, 15, 70, 45); exit button and every close item at (750, 430).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "game/game_test.h"
#include "screens/About.h"
#include "screens/CGLayer.h"
#include "state/Data.h"
#include "screens/Loading.h"
#include "screens/Menu.h"
#include "screens/TuichuK.h"
#include "screens/XHelp.h"
#include "screens/XSetLayer.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/kvstore.h"
#include "engine/log.h"
#include "engine/menu.h"
#include "engine/runtime.h"
#include "engine/texture.h"
#include "engine/transition.h"

namespace {

constexpr engine::Point kStart(400, 90);
constexpr engine::Point kCorner(750, 430);  // menu exit button, pop-up close items, comic skip

class MenuTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        restart();
    }
    void TearDown() override {
        runtime_.reset();
        engine::TextureCache::setHoldCompletions(false);
        GameTest::TearDown();
    }
    // A fresh process: new runtime, empty store, construction values, silent audio record.
    void restart() {
        runtime_.reset();
        openFreshStore();
        engine::Audio::setInstance(nullptr);
        runtime_ = std::make_unique<engine::Runtime>();
    }

    engine::KeyValueStore& store() { return engine::KeyValueStore::shared(); }

    ::Menu* runMenu() {
        runtime_->director().runWithScene(::Menu::scene());
        menu_ = dynamic_cast<::Menu*>(runtime_->runningScene()->children().front());
        return menu_;
    }
    // The intro has played and the bar has started rolling out.
    void waitForBar() {
        ASSERT_TRUE(runtime_->stepUntil([&] { return menu_->cover()->getActionIndex() == 2; }, 300));
    }
    void tap(engine::Point p) {
        runtime_->tap(p.x, p.y);
        runtime_->stepFrame();
    }
    void back() {
        runtime_->keyBack();
        runtime_->stepFrame();
    }

    template <class T>
    std::vector<T*> childrenOf(const engine::Node* parent) const {
        std::vector<T*> found;
        for (engine::Node* child : parent->children())
            if (auto* t = dynamic_cast<T*>(child)) found.push_back(t);
        return found;
    }
    std::size_t confirmations() const { return childrenOf<TuichuK>(menu_).size(); }

    std::string incomingLayer() const {
        engine::TransitionScene* t = runtime_->director().activeTransition();
        if (!t || !t->incoming() || t->incoming()->children().empty()) return "";
        return t->incoming()->children().front()->className();
    }

    std::unique_ptr<engine::Runtime> runtime_;
    ::Menu* menu_ = nullptr;
};

TEST_F(MenuTest, MusicVolumesFollowTheStoredSoundFlag) {
    struct Case {
        const char* name;
        int stored;  // -1 nothing stored, else the flag
        float music, effects;
    };
    const Case cases[] = {{"fresh store", -1, 0.7f, 1.0f}, {"sound on", 1, 0.7f, 1.0f}, {"sound off", 0, 0.0f, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        if (c.stored >= 0) store().setBool("musicOnFlag", c.stored == 1);
        runMenu();
        const engine::AudioBackend& audio = engine::Audio::instance();
        EXPECT_EQ(audio.currentMusic(), "menuSceneM.mp3");
        EXPECT_TRUE(audio.isMusicPlaying());
        EXPECT_TRUE(audio.isMusicLooping());
        EXPECT_FLOAT_EQ(audio.musicVolume(), c.music);
        EXPECT_FLOAT_EQ(audio.effectsVolume(), c.effects);
    }
}

TEST_F(MenuTest, BackKeyOpensTheExitConfirmationOnceAndCancelClosesIt) {
    runMenu();
    Data* data = Data::shareData();
    back();
    ASSERT_EQ(confirmations(), 1u);
    EXPECT_EQ(data->menuPopup, 4);
    back();  // the confirmation is open: nothing
    EXPECT_EQ(confirmations(), 1u);
    EXPECT_EQ(data->menuPopup, 4);

    TuichuK* confirm = childrenOf<TuichuK>(menu_).front();
    ASSERT_TRUE(runtime_->stepUntil([&] { return confirm->cancelButton() != nullptr; }, 120));
    EXPECT_EQ(confirm->scroll()->getActionIndex(), 2);
    tap(engine::Point(490, 160));
    EXPECT_EQ(confirmations(), 0u);
    EXPECT_EQ(data->menuPopup, 0);

    back();
    ASSERT_EQ(confirmations(), 1u);
    confirm = childrenOf<TuichuK>(menu_).front();
    ASSERT_TRUE(runtime_->stepUntil([&] { return confirm->confirmButton() != nullptr; }, 120));
    runtime_->touchDown(0, 310, 160);
    runtime_->stepFrame();
    EXPECT_FLOAT_EQ(confirm->confirmButton()->scale(), 1.2f);
    runtime_->touchUp(0, 310, 160);
    runtime_->stepFrame();
    EXPECT_TRUE(runtime_->ended());
}

// Each pop-up of the bar: it opens at z 2 under its tag, is served before the menu (newest first
// at the same priority, its close item at -128 ahead of both), hides the menu's zones, and closes
// by the back key and by its own close item; afterwards the back key asks whether to quit.
TEST_F(MenuTest, BarPopupsBlockTheMenuAndCloseByBackKeyOrTheirItem) {
    struct Case {
        const char* name;
        engine::Point zone;
        int tag;
        int popup;
    };
    const Case cases[] = {
        {"settings, on the roll-out spot", engine::Point(50, 40), ::Menu::kSettingsTag, 2},
        {"help", engine::Point(246, 37), ::Menu::kHelpTag, 1},
        {"about", engine::Point(148, 37), ::Menu::kAboutTag, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        runMenu();
        waitForBar();
        Data* data = Data::shareData();

        tap(c.zone);
        engine::Node* popup = menu_->childByTag(c.tag);
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->zOrder(), 2);
        EXPECT_EQ(data->menuPopup, c.popup);
        back();
        EXPECT_EQ(menu_->childByTag(c.tag), nullptr);
        EXPECT_EQ(data->menuPopup, 0);
        EXPECT_EQ(confirmations(), 0u);

        tap(c.zone);
        popup = menu_->childByTag(c.tag);
        ASSERT_NE(popup, nullptr);
        runtime_->stepSeconds(1.0);  // the scroll unrolls; settings builds its close item now
        const std::vector<engine::TouchReceiverInfo> receivers = engine::touchDispatcher().receivers();
        ASSERT_EQ(receivers.size(), 3u);
        EXPECT_EQ(receivers[0].priority, engine::kMenuTouchPriority);
        EXPECT_EQ(receivers[0].node->parent(), popup);
        EXPECT_EQ(receivers[1].node, popup);
        EXPECT_EQ(receivers[2].node, menu_);
        EXPECT_EQ(receivers[1].priority, 0);
        EXPECT_EQ(receivers[2].priority, 0);

        runtime_->touchDown(0, kStart.x, kStart.y);
        runtime_->stepFrame();
        EXPECT_NE(menu_->cover()->getActionIndex(), 5);
        runtime_->touchUp(0, kStart.x, kStart.y);
        runtime_->stepFrame();
        EXPECT_EQ(runtime_->director().activeTransition(), nullptr);

        tap(kCorner);  // the close item, not the menu's exit button below it
        EXPECT_EQ(menu_->childByTag(c.tag), nullptr);
        EXPECT_EQ(data->menuPopup, 0);
        EXPECT_EQ(confirmations(), 0u);
        EXPECT_EQ(menu_->exitButton()->texture()->name(), "tc.png");

        back();
        EXPECT_EQ(confirmations(), 1u);
        EXPECT_EQ(data->menuPopup, 4);
    }
}

TEST_F(MenuTest, StartReleasedElsewherePlaysTheReleaseAndStartsNothing) {
    runMenu();
    runtime_->touchDown(0, kStart.x, kStart.y);
    runtime_->stepFrame();
    EXPECT_EQ(menu_->cover()->getActionIndex(), 5);
    EXPECT_EQ(engine::Audio::instance().effectsPlayed(), std::vector<std::string>{"btn.mp3"});
    runtime_->touchUp(0, 600, 300);
    runtime_->stepFrame();
    EXPECT_EQ(menu_->cover()->getActionIndex(), 1);
    EXPECT_EQ(runtime_->director().activeTransition(), nullptr);
    EXPECT_EQ(runtime_->director().pendingSceneChanges(), 0u);
}

TEST_F(MenuTest, StartButtonGoesToTheComicTheTutorialOrTheLevels) {
    struct Case {
        const char* name;
        bool comicSeen;
        bool tutorial;
        const char* kind;
        float duration;
        const char* layer;
    };
    const Case cases[] = {
        {"first start ever", false, true, "fade", 0.8f, "CGLayer"},
        {"tutorial in progress", true, true, "tile-fade", 1.0f, "Loading"},
        {"tutorial done", true, false, "tile-fade", 1.0f, "ChooseG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        if (c.comicSeen) store().setBool("isFirstGame", false);
        store().setBool("ISJIAOXUE", c.tutorial);
        store().setInteger("NEILI", 321);

        runMenu();
        tap(kStart);
        Data* data = Data::shareData();
        EXPECT_EQ(data->neili, 321);  // the saved state was loaded first
        EXPECT_EQ(data->isJiaoxue, c.tutorial);
        EXPECT_FALSE(store().getBool("isFirstGame", true));
        engine::TransitionScene* t = runtime_->director().activeTransition();
        ASSERT_NE(t, nullptr);
        EXPECT_STREQ(t->kind(), c.kind);
        EXPECT_FLOAT_EQ(t->duration(), c.duration);
        ASSERT_FALSE(t->incoming()->children().empty());
        EXPECT_EQ(t->incoming()->children().front()->className(), c.layer);
    }
}

// A damaged save may hold a tutorial stage the game has no level for; start must still open a
// stage (the first) and say why, instead of falling back to the menu on every press.
TEST_F(MenuTest, StoredTutorialStageOutsideOneToThreeStartsTheFirstStage) {
    for (const int stage : {0, 4, -1, 99, 2}) {
        SCOPED_TRACE(stage);
        restart();
        engine::clearCapturedLog();
        store().setBool("isFirstGame", false);
        store().setBool("ISJIAOXUE", true);
        store().setInteger("JIAOXUE", stage);
        runMenu();
        tap(kStart);
        const int expected = stage == 2 ? 2 : 1;
        EXPECT_EQ(Data::shareData()->jiaoxueStep, expected);
        EXPECT_EQ(engine::logContains("tutorial stage " + std::to_string(stage) + " is not 1-3"), stage != 2);
        const bool inLevel = runtime_->stepUntil([&] { return runtime_->nodeByTags({1010}) != nullptr; }, 900);
        EXPECT_TRUE(inLevel) << "the start should reach a tutorial level";
        EXPECT_EQ(Data::shareData()->mapName, "jiaoxue_" + std::to_string(expected) + ".tmx");
    }
}

// The whole first start: menu, fade into the comic, a touch after the fade but before 1.5 s is
// refused, the skip button leaves for the loading scene of tutorial stage 1.
TEST_F(MenuTest, FirstStartComicSkipsIntoTheFirstTutorialStage) {
    engine::TextureCache::setHoldCompletions(true);  // the loading scene stops before the level
    runMenu();
    tap(kStart);
    ASSERT_TRUE(runtime_->stepUntil([&] { return runtime_->director().activeTransition() == nullptr; }, 120));
    auto* comic = dynamic_cast<CGLayer*>(runtime_->runningScene()->children().front());
    ASSERT_NE(comic, nullptr);
    EXPECT_FALSE(comic->canSkip());

    engine::touchDispatcher().clearDeliveries();
    tap(kCorner);
    ASSERT_FALSE(engine::touchDispatcher().deliveries().empty());
    EXPECT_FALSE(engine::touchDispatcher().deliveries().front().claimed);
    EXPECT_EQ(runtime_->director().activeTransition(), nullptr);

    ASSERT_TRUE(runtime_->stepUntil([&] { return comic->skipButton() != nullptr; }, 120));
    runtime_->touchDown(0, kCorner.x, kCorner.y);
    runtime_->stepFrame();
    EXPECT_EQ(comic->skipButton()->texture()->name(), "tiaoguo_2.png");
    runtime_->touchUp(0, kCorner.x, kCorner.y);
    runtime_->stepFrame();
    EXPECT_EQ(incomingLayer(), "Loading");
    EXPECT_STREQ(runtime_->director().activeTransition()->kind(), "tile-fade");
    EXPECT_FLOAT_EQ(runtime_->director().activeTransition()->duration(), 0.1f);

    ASSERT_TRUE(runtime_->stepUntil([&] { return runtime_->director().activeTransition() == nullptr; }, 60));
    EXPECT_EQ(runtime_->runningScene()->children().front()->className(), "Loading");
    EXPECT_EQ(Data::shareData()->mapName, "jiaoxue_1.tmx");
}

TEST_F(MenuTest, ComicSkipButtonAppearsAfterExactlyOneAndAHalfSeconds) {
    runtime_->director().runWithScene(CGLayer::createCGScene());
    auto* comic = dynamic_cast<CGLayer*>(runtime_->runningScene()->children().front());
    ASSERT_NE(comic, nullptr);
    runtime_->stepFrames(89);
    EXPECT_EQ(comic->skipButton(), nullptr);
    // Dispatched at the start of frame 90, before the one-shot of that frame: still refused.
    engine::touchDispatcher().clearDeliveries();
    tap(kCorner);
    ASSERT_FALSE(engine::touchDispatcher().deliveries().empty());
    EXPECT_FALSE(engine::touchDispatcher().deliveries().front().claimed);
    ASSERT_NE(comic->skipButton(), nullptr);
    EXPECT_TRUE(comic->canSkip());
    EXPECT_EQ(comic->skipButton()->position(), engine::Point(750, 430));
    EXPECT_EQ(comic->skipButton()->zOrder(), 2);
    EXPECT_EQ(runtime_->director().activeTransition(), nullptr);
}

TEST_F(MenuTest, ComicPlaysItsThreeActionsThenLeavesByItself) {
    runtime_->director().runWithScene(CGLayer::createCGScene());
    auto* comic = dynamic_cast<CGLayer*>(runtime_->runningScene()->children().front());
    ASSERT_NE(comic, nullptr);
    std::vector<int> actions;
    std::vector<float> intervals;
    ASSERT_TRUE(runtime_->stepUntil(
        [&] {
            if (runtime_->director().activeTransition()) return true;
            const int a = comic->comic()->getActionIndex();
            if (actions.empty() || actions.back() != a) {
                actions.push_back(a);
                intervals.push_back(comic->comic()->getActionSpeed());
            }
            return false;
        },
        60 * 120));
    EXPECT_EQ(actions, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(intervals, (std::vector<float>{0.8f, 0.05f, 0.8f}));
    EXPECT_EQ(incomingLayer(), "Loading");
    EXPECT_FLOAT_EQ(runtime_->director().activeTransition()->duration(), 0.1f);
}

}  // namespace
