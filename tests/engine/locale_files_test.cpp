// Resource lookup with a locale folder: a name the folder has a file for is read from there, any
// other name from the root, and no folder at all means the root only.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "engine/files.h"
#include "engine/log.h"

namespace {

namespace fs = std::filesystem;

class LocaleFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::setLogToStderr(false);
        root_ = fs::temp_directory_path() / ("sp_locale_" + std::to_string(::getpid()));
        fs::create_directories(root_ / "locale" / "en");
        write(root_ / "both.png", "chinese");
        write(root_ / "locale" / "en" / "both.png", "english");
        write(root_ / "chinese_only.png", "chinese");
        engine::Files::setResourceRoot(root_.string());
    }
    void TearDown() override {
        engine::Files::setLocaleFolder("");
        engine::Files::setResourceRoot("resources");
        fs::remove_all(root_);
    }
    static void write(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }
    static std::string read(const char* name) {
        const auto bytes = engine::Files::read(name);
        return bytes ? std::string(bytes->begin(), bytes->end()) : "<none>";
    }
    fs::path root_;
};

TEST_F(LocaleFilesTest, TheLocaleFolderIsReadFirstAndTheRootIsTheFallback) {
    struct Case {
        const char* folder;
        const char* name;
        const char* expected;
    };
    const Case cases[] = {
        {"", "both.png", "chinese"},
        {"locale/en", "both.png", "english"},
        {"locale/en", "chinese_only.png", "chinese"},  // no English version: the Chinese one
        {"locale/fr", "both.png", "chinese"},          // a folder that does not exist
        {"locale/en", "missing.png", "<none>"},
    };
    for (const Case& c : cases) {
        engine::Files::setLocaleFolder(c.folder);
        EXPECT_EQ(read(c.name), c.expected) << c.folder << " " << c.name;
        EXPECT_EQ(engine::Files::exists(c.name), std::string(c.expected) != "<none>") << c.folder << " " << c.name;
    }
}

TEST_F(LocaleFilesTest, AFolderOutsideTheRootIsRefusedWithALogLine) {
    engine::clearCapturedLog();
    engine::Files::setLocaleFolder("../elsewhere");
    EXPECT_EQ(engine::Files::localeFolder(), "");
    EXPECT_EQ(read("both.png"), "chinese");
    bool named = false;
    for (const std::string& line : engine::capturedLog()) named = named || line.find("../elsewhere") != std::string::npos;
    EXPECT_TRUE(named);
}

}  // namespace
