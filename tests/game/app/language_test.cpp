// The shown language and the runtime string table: the choice at launch (stored choice, then the
// host's preferred language, then Chinese), language tags, and a table with every key the game
// shows in both languages.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/Language.h"
#include "app/Texts.h"
#include "engine/files.h"
#include "engine/kvstore.h"
#include "engine/log.h"

namespace {

// Gives each test an empty store and the real resource folder. The shown language, the listener
// and the store are shared by the whole program, so TearDown puts them back for the tests that
// follow.
class LanguageTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::setLogToStderr(false);
        engine::Files::setResourceRoot(SP_RESOURCE_ROOT);
        engine::KeyValueStore::shared().close();  // an empty store in memory
        Texts::reload();
    }
    void TearDown() override {
        // Dropped first, since a listener may hold a reference to a local of the test body, which
        // has ended by now.
        Languages::setChosenListener({});
        Languages::show(Language::Chinese);
        engine::KeyValueStore::shared().close();
    }
};

// Only the part before the first '-' or '_' counts, and its case does not matter: "EN_gb" is
// English. It must match as a whole, so "english" names no language, and neither does an empty
// tag.
TEST_F(LanguageTest, TagsNameALanguageByTheirPrimarySubtag) {
    struct Case {
        const char* tag;
        std::optional<Language> expected;
    };
    const Case cases[] = {
        {"zh", Language::Chinese}, {"en", Language::English},      {"en-US", Language::English},
        {"EN_gb", Language::English}, {"zh-Hant-TW", Language::Chinese}, {"fr-FR", std::nullopt},
        {"", std::nullopt},        {"english", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(Languages::fromCode(c.tag), c.expected) << c.tag;
    EXPECT_STREQ(Languages::code(Language::Chinese), "zh");
    EXPECT_STREQ(Languages::code(Language::English), "en");
}

TEST_F(LanguageTest, AtLaunchTheStoredChoiceBeatsThePreferredLanguage) {
    struct Case {
        const char* stored;  // null: no LANGUAGE key
        const char* preferred;
        Language expected;
        const char* folder;
    };
    // The order of precedence, case by case: a valid stored choice wins, then a preferred language
    // the game knows, then Chinese. A stored value that names no language leads straight to
    // Chinese; the preferred "en-US" is not tried. English reads from its own locale folder,
    // Chinese from the root.
    const Case cases[] = {
        {nullptr, "", Language::Chinese, ""},
        {nullptr, "en-US", Language::English, "locale/en"},
        {nullptr, "de-DE", Language::Chinese, ""},
        {"zh", "en-US", Language::Chinese, ""},
        {"en", "zh-CN", Language::English, "locale/en"},
        {"klingon", "en-US", Language::Chinese, ""},  // a broken value is logged, not trusted
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stored ? c.stored : "(none)") + " / " + c.preferred);
        // Empties the store, so that a choice written by the previous case cannot reach this one.
        engine::KeyValueStore::shared().close();
        if (c.stored) engine::KeyValueStore::shared().setText("LANGUAGE", c.stored);
        engine::clearCapturedLog();
        EXPECT_EQ(Languages::showAtLaunch(c.preferred), c.expected);
        EXPECT_EQ(Languages::current(), c.expected);
        EXPECT_EQ(engine::Files::localeFolder(), c.folder);
        // the launch never writes the choice for the player
        EXPECT_EQ(engine::KeyValueStore::shared().contains("LANGUAGE"), c.stored != nullptr);
        if (c.stored && std::string(c.stored) == "klingon") {
            EXPECT_FALSE(engine::capturedLog().empty());
        }
    }
}

TEST_F(LanguageTest, TheListenerHearsTheLaunchLanguageAndEveryChoiceButNotAMereShow) {
    std::vector<Language> heard;
    Languages::setChosenListener([&heard](Language language) { heard.push_back(language); });
    // The stored "en" beats the "zh-CN" passed below, so the first language heard is English.
    engine::KeyValueStore::shared().setText("LANGUAGE", "en");
    Languages::showAtLaunch("zh-CN");
    Languages::show(Language::Chinese);  // not a choice: nothing to tell
    Languages::choose(Language::Chinese);
    EXPECT_EQ(heard, (std::vector<Language>{Language::English, Language::Chinese}));
    // the choice is in the store by the time the listener hears of it
    Languages::setChosenListener([](Language language) {
        // Reads the store from inside the call, which fails if choose() told the listener before
        // saving.
        EXPECT_EQ(engine::KeyValueStore::shared().getText("LANGUAGE"), Languages::code(language));
    });
    Languages::choose(Language::English);
    Languages::setChosenListener({});
    Languages::choose(Language::Chinese);  // no listener: no call
    // Still the two from above: the second listener replaced the one that fills this list, and the
    // last choice had no listener.
    EXPECT_EQ(heard.size(), 2u);
}

// The fixed list catches a key that is gone from the table altogether; the loop over the table's
// own keys catches one that has a text in only one language.
TEST_F(LanguageTest, EveryTextTheGameShowsIsInTheTableInBothLanguages) {
    const char* const used[] = {
        "about.text",      "dialogue.tap_to_continue", "exit.confirm",     "failure.dead",
        "failure.time_out", "help.text",              "level.tap_ninja",  "login.streak",
        "lottery.congratulations", "lottery.prize.1", "lottery.prize.2",  "lottery.prize.3",
        "lottery.prize.4", "lottery.prize.5",         "lottery.prize.6",  "lottery.prize.7",
        "lottery.prize.8", "lottery.prize.9",
    };
    for (const char* key : used) {
        EXPECT_TRUE(Texts::has(key, Language::Chinese)) << key;
        EXPECT_TRUE(Texts::has(key, Language::English)) << key;
    }
    for (const std::string& key : Texts::keys()) {
        EXPECT_TRUE(Texts::has(key, Language::Chinese)) << key;
        EXPECT_TRUE(Texts::has(key, Language::English)) << key;
    }
    // the Chinese texts are the game's own, exactly
    EXPECT_EQ(Texts::get("failure.dead", Language::Chinese), "忍者死亡,任务失败\n是否使用时空转生忍术\n重回战场");
    // Five bytes, not characters: the digit and the tab take one each and the Chinese comma takes
    // three in UTF-8.
    EXPECT_EQ(Texts::get("help.text", Language::Chinese).substr(0, 5), "1、\t");
}

// get() without a language uses the one last shown, so the same key changes its text after show().
// withNumber() puts the number where each language wants it: "Day 3 of" in English, "连续12天" in
// Chinese.
TEST_F(LanguageTest, TextsFollowTheShownLanguageAndAMissingKeyShowsItselfWithALogLine) {
    Languages::show(Language::English);
    EXPECT_EQ(Texts::get("level.tap_ninja"), "Tap the ninja to begin");
    EXPECT_EQ(Texts::withNumber("login.streak", 3), "Day 3 of your login streak!");
    Languages::show(Language::Chinese);
    EXPECT_EQ(Texts::get("level.tap_ninja"), "点击主角开始游戏");
    EXPECT_EQ(Texts::withNumber("login.streak", 12), "连续12天登陆！");
    // Cleared so that the exact counts below include nothing but the lines about the missing key.
    engine::clearCapturedLog();
    EXPECT_EQ(Texts::get("no.such.key"), "no.such.key");
    ASSERT_EQ(engine::capturedLog().size(), 1u);
    EXPECT_NE(engine::capturedLog().front().find("no.such.key"), std::string::npos);
    Texts::get("no.such.key");
    EXPECT_EQ(engine::capturedLog().size(), 1u);  // once, not every frame
}

}  // namespace
