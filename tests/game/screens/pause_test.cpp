// The pause layer through the headless runtime, with the real resources and a fresh store per
// test. It sits in a host layer that stands for the control layer and is the delegate; beneath it a
// swallowing receiver at the same priority (-1), registered earlier, counts what gets past.
// Buttons (72 x 72) at y 227: continue 280, music 361, control mode 441, quit 519.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "game/game_test.h"
#include "state/Data.h"
#include "screens/PauseLayer.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/kvstore.h"
#include "engine/layer.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "engine/texture.h"
#include "engine/touch.h"
#include "engine/transition.h"

namespace {

using engine::Point;

constexpr Point kJixu(280, 227);
constexpr Point kYinyue(361, 227);
constexpr Point kCaozuo(441, 227);
constexpr Point kTuichu(519, 227);

class Beneath : public engine::Layer {
public:
    ENGINE_CREATE(Beneath)
    void registerTouchReceivers() override { engine::touchDispatcher().addTargeted(this, -1, true); }
    bool onTouchBegan(engine::Touch&) override {
        ++touches;
        return true;
    }
    int touches = 0;
};

// The control layer's stand-in: the delegate, and the pause layer's parent. With dropOnResume it
// leaves the level on resume (and dies), as a control-mode rebuild does; so it counts into the test.
class Host : public engine::Layer, public XControlLayerDelegate {
public:
    ENGINE_CREATE(Host)
    void resumeGame() override {
        if (resumes) ++*resumes;
        if (dropOnResume) removeFromParent();
    }
    int* resumes = nullptr;
    bool dropOnResume = false;
};

std::string imageOf(const engine::Sprite* sprite) {
    return sprite && sprite->texture() ? sprite->texture()->name() : std::string("<none>");
}

class PauseTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        engine::Audio::setInstance(nullptr);

        scene_ = engine::Scene::create();
        beneath_ = Beneath::create();
        beneath_->setTouchEnabled(true);
        scene_->addChild(beneath_);
        host_ = Host::create();
        host_->resumes = &resumes_;
        scene_->addChild(host_, 10);
        runtime_.director().runWithScene(scene_);
        runtime_.stepFrame();
    }
    void TearDown() override {
        runtime_.shutdown();
        GameTest::TearDown();
    }

    PauseLayer* openPause() {
        PauseLayer* pause = PauseLayer::create();
        pause->setDelegate(host_);
        host_->addChild(pause);
        return pause;
    }
    PauseLayer* openWithButtons() {
        PauseLayer* pause = openPause();
        if (!runtime_.stepUntil([&] { return pause->hasButtons(); }, 300)) return nullptr;
        return pause;
    }
    void tap(Point p) {
        runtime_.tap(p.x, p.y);
        runtime_.stepFrame();
    }

    engine::Runtime runtime_;
    engine::Scene* scene_ = nullptr;
    Beneath* beneath_ = nullptr;
    Host* host_ = nullptr;
    int resumes_ = 0;
};

// Every touch is the layer's from the moment it is added; while the animation plays there are no
// buttons and taps do nothing. Then the four buttons come up, by the saved music flag and the
// control mode, in the order control mode, quit, continue, music.
TEST_F(PauseTest, ClaimsEveryTouchAndShowsItsButtonsAfterTheAnimation) {
    engine::KeyValueStore::shared().setBool("musicOnFlag", false);
    Data::shareData()->controlModel = 2;
    PauseLayer* pause = openPause();
    ASSERT_NE(pause->zantingAni, nullptr);
    EXPECT_EQ(pause->zantingAni->position(), Point(400, 240));
    EXPECT_FLOAT_EQ(pause->zantingAni->getActionSpeed(), 0.04f);
    EXPECT_EQ(pause->opacity(), 128);

    int frames = 0;
    while (!pause->hasButtons() && frames < 300) {
        tap(kJixu);
        frames += 1;
    }
    ASSERT_TRUE(pause->hasButtons());
    EXPECT_GT(frames, 10);
    EXPECT_FALSE(pause->zantingAni->getIsPlay());
    EXPECT_EQ(pause->zantingAni->getActionIndex(), 0);
    EXPECT_EQ(resumes_, 0);
    EXPECT_EQ(beneath_->touches, 0);

    struct Expect {
        const engine::Sprite* button;
        Point at;
        const char* image;
    };
    for (const Expect& e : {Expect{pause->jixuBtn, kJixu, "jixu.png"}, Expect{pause->yinyueBtn, kYinyue, "yinyue_off.png"},
                            Expect{pause->caozuoBtn, kCaozuo, "caozuo_1.png"},
                            Expect{pause->tuichuBtn, kTuichu, "tuichu_1.png"}}) {
        SCOPED_TRACE(e.image);
        EXPECT_EQ(e.button->position(), e.at);
        EXPECT_EQ(imageOf(e.button), e.image);
    }
    const std::vector<engine::Node*>& children = pause->children();
    ASSERT_EQ(children.size(), 5u);
    EXPECT_EQ(children[1], pause->caozuoBtn);
    EXPECT_EQ(children[2], pause->tuichuBtn);
    EXPECT_EQ(children[3], pause->jixuBtn);
    EXPECT_EQ(children[4], pause->yinyueBtn);

    tap(Point(100, 400));  // beside every button: still claimed, nothing happens
    EXPECT_EQ(beneath_->touches, 0);
    EXPECT_EQ(resumes_, 0);
}

// The flag is written at once (no flush) and both volumes follow; the layer stays.
TEST_F(PauseTest, MusicButtonStoresTheFlagAtOnceAndSetsTheVolumes) {
    engine::AudioBackend& audio = engine::Audio::instance();
    audio.playMusic("bgmusic1.mp3", true);
    engine::KeyValueStore& store = engine::KeyValueStore::shared();
    PauseLayer* pause = openWithButtons();
    ASSERT_NE(pause, nullptr);
    EXPECT_EQ(imageOf(pause->yinyueBtn), "yinyue_on.png");  // absent flag reads as on
    const int flushes = store.flushCount();

    struct Step {
        bool on;
        float music, effects;
        const char* image;
    };
    for (const Step& s : {Step{false, 0.0f, 0.0f, "yinyue_off.png"}, Step{true, 0.7f, 1.0f, "yinyue_on.png"}}) {
        SCOPED_TRACE(s.image);
        tap(kYinyue);
        ASSERT_TRUE(store.contains("musicOnFlag"));
        EXPECT_EQ(store.getBool("musicOnFlag", !s.on), s.on);
        EXPECT_FLOAT_EQ(audio.musicVolume(), s.music);
        EXPECT_FLOAT_EQ(audio.effectsVolume(), s.effects);
        EXPECT_EQ(audio.isMusicPaused(), !s.on);
        EXPECT_EQ(audio.areEffectsPaused(), !s.on);
        EXPECT_EQ(imageOf(pause->yinyueBtn), s.image);
    }
    EXPECT_EQ(store.flushCount(), flushes);
    EXPECT_EQ(host_->childCount(), 1u);
}

// The control-mode button flips 1 and 2 (an unknown mode is left alone); a press scales the
// button and clicks, sliding off before lifting only restores the scale.
TEST_F(PauseTest, ControlModeButtonFlipsTheModeAndSlidingOffDoesNothing) {
    struct Case {
        int before, after;
        const char* imageAfter;
    };
    for (const Case& c : {Case{2, 1, "caozuo_2.png"}, Case{1, 2, "caozuo_1.png"}, Case{3, 3, "caozuo_2.png"}}) {
        SCOPED_TRACE(c.before);
        Data::shareData()->controlModel = c.before;
        PauseLayer* pause = openWithButtons();
        ASSERT_NE(pause, nullptr);
        tap(kCaozuo);
        EXPECT_EQ(Data::shareData()->controlModel, c.after);
        EXPECT_EQ(imageOf(pause->caozuoBtn), c.imageAfter);
        pause->removeFromParent();
    }
    EXPECT_TRUE(engine::logContains("control mode 3"));

    PauseLayer* pause = openWithButtons();
    ASSERT_NE(pause, nullptr);
    engine::Audio::instance().clearCalls();
    runtime_.touchDown(0, kJixu.x, kJixu.y);
    runtime_.stepFrame();
    EXPECT_FLOAT_EQ(pause->jixuBtn->scale(), 1.2f);
    EXPECT_EQ(engine::Audio::instance().effectsPlayed(), std::vector<std::string>{"btn.mp3"});
    runtime_.touchMove(0, 600, 400);
    runtime_.touchUp(0, 600, 400);
    runtime_.stepFrame();
    EXPECT_FLOAT_EQ(pause->jixuBtn->scale(), 1.0f);
    EXPECT_EQ(resumes_, 0);
    EXPECT_EQ(pause->parent(), host_);
    EXPECT_EQ(beneath_->touches, 0);
}

// Continue resumes the level once and the layer goes, also when the resume took its parent away.
TEST_F(PauseTest, ContinueResumesTheLevelAndTheLayerGoes) {
    for (const bool drop : {false, true}) {
        SCOPED_TRACE(drop ? "parent dropped by the resume" : "parent stays");
        host_->dropOnResume = drop;
        resumes_ = 0;
        PauseLayer* pause = openWithButtons();
        ASSERT_NE(pause, nullptr);
        tap(kJixu);
        EXPECT_EQ(resumes_, 1);
        if (drop) {
            EXPECT_EQ(scene_->childCount(), 1u);  // only the receiver beneath is left
            host_ = Host::create();
            host_->resumes = &resumes_;
            scene_->addChild(host_, 10);
        } else {
            EXPECT_EQ(host_->childCount(), 0u);
        }
        tap(kJixu);  // the layer is gone: the level beneath hears it
        EXPECT_EQ(resumes_, 1);
        EXPECT_EQ(beneath_->touches, 1);
        beneath_->touches = 0;
    }
}

// Quit fades for 1.0 s to the main menu in the tutorial, to the level select otherwise.
TEST_F(PauseTest, QuitFadesToTheMainMenuInTheTutorialElseToTheLevelSelect) {
    for (const bool tutorial : {true, false}) {
        SCOPED_TRACE(tutorial ? "tutorial" : "levels");
        scene_ = engine::Scene::create();
        host_ = Host::create();
        host_->resumes = &resumes_;
        scene_->addChild(host_);
        runtime_.director().replaceScene(scene_);
        runtime_.stepFrame();
        Data::shareData()->isJiaoxue = tutorial;
        PauseLayer* pause = openWithButtons();
        ASSERT_NE(pause, nullptr);
        tap(kTuichu);
        engine::TransitionScene* fade = runtime_.director().activeTransition();
        ASSERT_NE(fade, nullptr);
        EXPECT_STREQ(fade->kind(), "fade");
        EXPECT_FLOAT_EQ(fade->duration(), 1.0f);
        tap(kTuichu);  // dropped while the fade runs
        runtime_.stepFrames(58);
        EXPECT_NE(runtime_.director().activeTransition(), nullptr);
        runtime_.stepFrame();
        ASSERT_EQ(runtime_.director().activeTransition(), nullptr);
        engine::Scene* next = runtime_.runningScene();
        ASSERT_FALSE(next->children().empty());
        EXPECT_EQ(next->children().front()->className(), tutorial ? "Menu" : "ChooseG");
        EXPECT_EQ(resumes_, 0);
    }
}

}  // namespace
