// The settings pop-up opened from the main menu's bar, through the headless runtime with the real
// resources and a fresh store per test. Options (touch boxes 150 x 100 around their points):
// tap-to-move (300, 260), joystick (500, 260), sound on (300, 120), sound off (500, 120).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "game/game_test.h"
#include "state/Data.h"
#include "app/Language.h"
#include "screens/Menu.h"
#include "app/Texts.h"
#include "screens/XSetLayer.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/kvstore.h"
#include "engine/log.h"
#include "engine/runtime.h"

namespace {

constexpr engine::Point kJoystick(500, 260);
constexpr engine::Point kSoundOn(300, 120);
constexpr engine::Point kSoundOff(500, 120);

class SettingsTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        restart();
    }
    void TearDown() override {
        Languages::show(Language::Chinese);
        runtime_.reset();
        GameTest::TearDown();
    }
    void restart() {
        runtime_.reset();
        openFreshStore();
        Languages::show(Language::Chinese);
        engine::Audio::setInstance(nullptr);
        runtime_ = std::make_unique<engine::Runtime>();
    }
    engine::KeyValueStore& store() { return engine::KeyValueStore::shared(); }

    // Menu up, bar out, settings opened and built.
    XSetLayer* openSettings() {
        runtime_->director().runWithScene(::Menu::scene());
        menu_ = dynamic_cast<::Menu*>(runtime_->runningScene()->children().front());
        if (!runtime_->stepUntil([&] { return menu_->cover()->getActionIndex() == 2; }, 300)) return nullptr;
        tap(engine::Point(50, 40));
        auto* settings = dynamic_cast<XSetLayer*>(menu_->childByTag(::Menu::kSettingsTag));
        if (!settings || !runtime_->stepUntil([&] { return settings->soundOffOption() != nullptr; }, 120))
            return nullptr;
        runtime_->stepFrame();  // the options show their first frames
        return settings;
    }
    void tap(engine::Point p) {
        runtime_->tap(p.x, p.y);
        runtime_->stepFrame();
    }
    // The action each option shows, in the order tap, joystick, sound on, sound off.
    static std::vector<int> looks(const XSetLayer* s) {
        return {s->tapOption()->getActionIndex(), s->joystickOption()->getActionIndex(),
                s->soundOnOption()->getActionIndex(), s->soundOffOption()->getActionIndex()};
    }

    std::unique_ptr<engine::Runtime> runtime_;
    ::Menu* menu_ = nullptr;
};

// The stored mode is read when the pop-up opens (the record in memory says joystick), a switch
// changes the record at once and the store only when the pop-up closes, by either way of closing.
TEST_F(SettingsTest, ControlModeIsReadOnOpenAndStoredOnClose) {
    struct Case {
        const char* name;
        bool closeByBackKey;
    };
    for (const Case c : {Case{"close item", false}, Case{"back key", true}}) {
        SCOPED_TRACE(c.name);
        restart();
        store().setInteger("PCONTROLMODEL", 2);
        Data* data = Data::shareData();
        ASSERT_EQ(data->controlModel, 1);
        XSetLayer* settings = openSettings();
        ASSERT_NE(settings, nullptr);
        EXPECT_EQ(data->menuPopup, 2);
        EXPECT_EQ(data->controlModel, 2);
        EXPECT_EQ(looks(settings), (std::vector<int>{1, 0, 1, 0}));
        EXPECT_EQ(settings->tapOption()->getLoops(), -1);
        EXPECT_FLOAT_EQ(settings->tapOption()->getActionSpeed(), 0.1f);

        tap(kJoystick);
        EXPECT_EQ(data->controlModel, 1);
        EXPECT_EQ(looks(settings), (std::vector<int>{0, 1, 1, 0}));
        EXPECT_EQ(settings->joystickOption()->getLoops(), -1);
        runtime_->stepSeconds(0.5);
        tap(kJoystick);  // already chosen: nothing
        EXPECT_EQ(data->controlModel, 1);
        EXPECT_EQ(looks(settings), (std::vector<int>{0, 1, 1, 0}));
        EXPECT_EQ(store().getInteger("PCONTROLMODEL", 0), 2);

        if (c.closeByBackKey) {
            runtime_->keyBack();
            runtime_->stepFrame();
        } else {
            tap(engine::Point(750, 430));
        }
        EXPECT_EQ(menu_->childByTag(::Menu::kSettingsTag), nullptr);
        EXPECT_EQ(data->menuPopup, 0);
        EXPECT_EQ(store().getInteger("PCONTROLMODEL", 0), 1);
    }
}

TEST_F(SettingsTest, SoundIsStoredAndAppliedAtOnce) {
    store().setBool("musicOnFlag", false);
    XSetLayer* settings = openSettings();
    ASSERT_NE(settings, nullptr);
    engine::AudioBackend& audio = engine::Audio::instance();
    EXPECT_FLOAT_EQ(audio.musicVolume(), 0.0f);  // the menu's music started silent
    EXPECT_EQ(looks(settings), (std::vector<int>{0, 1, 0, 1}));
    EXPECT_EQ(settings->soundOffOption()->getLoops(), 1);  // chosen at opening: played once

    struct Step {
        const char* name;
        engine::Point where;
        bool stored;
        float music, effects;
        std::vector<int> looks;
    };
    const Step steps[] = {
        {"on", kSoundOn, true, 0.7f, 1.0f, {0, 1, 1, 0}},
        {"off", kSoundOff, false, 0.0f, 0.0f, {0, 1, 0, 1}},
        {"on again", kSoundOn, true, 0.7f, 1.0f, {0, 1, 1, 0}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        tap(s.where);
        EXPECT_EQ(store().getBool("musicOnFlag", !s.stored), s.stored);
        EXPECT_EQ(audio.isMusicPaused(), !s.stored);
        EXPECT_EQ(audio.areEffectsPaused(), !s.stored);
        EXPECT_EQ(audio.currentMusic(), "menuSceneM.mp3");
        EXPECT_FLOAT_EQ(audio.musicVolume(), s.music);
        EXPECT_FLOAT_EQ(audio.effectsVolume(), s.effects);
        EXPECT_EQ(looks(settings), s.looks);
        runtime_->stepSeconds(0.3);
    }
    const std::size_t calls = audio.calls().size();
    tap(kSoundOn);  // already on: no audio call, nothing stored
    EXPECT_EQ(audio.calls().size(), calls);
    tap(engine::Point(400, 400));  // on the paper, on no option: nothing changes
    EXPECT_EQ(audio.calls().size(), calls);
    EXPECT_EQ(looks(settings), (std::vector<int>{0, 1, 1, 0}));
    EXPECT_EQ(Data::shareData()->controlModel, 1);
}

}  // namespace

namespace {

// The pixels of the first sprite under NODE that shows PICTURE (empty when none does).
std::vector<std::uint8_t> picturePixels(const engine::Node* node, const std::string& picture) {
    for (const engine::Node* child : node->children()) {
        const auto* sprite = dynamic_cast<const engine::Sprite*>(child);
        if (sprite && sprite->texture() && sprite->texture()->name() == picture) return sprite->texture()->pixels();
        std::vector<std::uint8_t> below = picturePixels(child, picture);
        if (!below.empty()) return below;
    }
    return {};
}

std::string pictureOf(const engine::Sprite* sprite) {
    return sprite && sprite->texture() ? sprite->texture()->name() : "";
}

}  // namespace

// Choosing English redraws the pop-up from the English pictures at once and stores the choice;
// choosing it again changes nothing; Chinese brings the Chinese pictures back; a pop-up closed
// after a change leaves a freshly built menu.
TEST_F(SettingsTest, LanguageIsShownAndStoredAtOnceAndTheMenuIsRebuiltOnClose) {
    XSetLayer* settings = openSettings();
    ASSERT_NE(settings, nullptr);
    const engine::Scene* menuScene = runtime_->runningScene();
    const std::vector<std::uint8_t> chineseCaption = picturePixels(settings, "xuanze_1.png");
    ASSERT_FALSE(chineseCaption.empty());
    EXPECT_EQ(pictureOf(settings->chineseOption()), "yy_zh_1.png");
    EXPECT_EQ(pictureOf(settings->englishOption()), "yy_en.png");
    EXPECT_FALSE(store().contains("LANGUAGE"));

    struct Step {
        const char* name;
        engine::Point where;
        Language shown;
        bool englishCaption;
    };
    const Step steps[] = {
        {"English", {XSetLayer::kEnglishX, XSetLayer::kLanguageRowY}, Language::English, true},
        {"English again", {XSetLayer::kEnglishX, XSetLayer::kLanguageRowY}, Language::English, true},
        {"Chinese", {XSetLayer::kChineseX, XSetLayer::kLanguageRowY}, Language::Chinese, false},
        {"English once more", {XSetLayer::kEnglishX, XSetLayer::kLanguageRowY}, Language::English, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        tap(step.where);
        const bool english = step.shown == Language::English;
        EXPECT_EQ(Languages::current(), step.shown);
        EXPECT_EQ(store().getText("LANGUAGE").value_or(""), english ? "en" : "zh");
        EXPECT_EQ(pictureOf(settings->chineseOption()), english ? "yy_zh.png" : "yy_zh_1.png");
        EXPECT_EQ(pictureOf(settings->englishOption()), english ? "yy_en_1.png" : "yy_en.png");
        const std::vector<std::uint8_t> caption = picturePixels(settings, "xuanze_1.png");
        ASSERT_FALSE(caption.empty());
        EXPECT_EQ(caption != chineseCaption, step.englishCaption);
        EXPECT_EQ(Texts::get("dialogue.tap_to_continue"), english ? "Tap to continue" : "点击继续");
        // the other options are still there and still answer
        ASSERT_NE(settings->soundOffOption(), nullptr);
    }
    tap(kSoundOff);
    EXPECT_FALSE(store().getBool("musicOnFlag", true));

    tap(engine::Point(750, 430));
    runtime_->stepFrame();
    EXPECT_NE(runtime_->runningScene(), menuScene);
    ASSERT_FALSE(runtime_->runningScene()->children().empty());
    EXPECT_NE(dynamic_cast<::Menu*>(runtime_->runningScene()->children().front()), nullptr);
    EXPECT_EQ(Languages::current(), Language::English);
}
