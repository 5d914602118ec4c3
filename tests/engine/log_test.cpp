// The log: levels, the standard-error threshold, the log file and the bounded capture.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as written. A missing file reads as an empty string, and a file the
// log still holds open shows just what has been flushed so far.
std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The log's settings and capture outlive a single test, so each test starts with an empty capture
// and standard error off, and ends with the file closed, the threshold at Info and standard error
// on again.
class LogTest : public ::testing::Test {
protected:
    void SetUp() override {
        setLogToStderr(false);
        clearCapturedLog();
    }
    void TearDown() override {
        closeLogFile();
        clearCapturedLog();
        setStderrLogLevel(LogLevel::Info);
        setLogToStderr(true);
        std::error_code ec;
        // The error_code form does not throw, so a test that opened no file tears down just as
        // well.
        fs::remove(file, ec);
    }
    // The process id keeps test processes running side by side off each other's file.
    fs::path file = fs::temp_directory_path() / ("sp_log_test_" + std::to_string(::getpid()) + ".log");
};

TEST_F(LogTest, EveryLevelReachesTheCaptureAndTheFileWithTheTextUnchanged) {
    ASSERT_TRUE(openLogFile(file.string()));
    log("当前第%d关", 1);
    logWarning("cannot read resource \"%s\"", "x.png");
    logDebug("ALSA lib %s", "chatter");
    reportAssertion("no map", "Classes/Game.cpp", "init", 7);
    const std::vector<std::string> expected = {"当前第1关", "cannot read resource \"x.png\"", "ALSA lib chatter",
                                               "assertion failed: no map (Classes/Game.cpp, init, line 7)"};
    EXPECT_EQ(capturedLog(), expected);
    closeLogFile();
    std::string lines;
    for (const std::string& line : expected) lines += line + "\n";
    EXPECT_EQ(readAll(file), lines);
    log("after the file is closed");
    EXPECT_EQ(readAll(file), lines);
}

TEST_F(LogTest, AWarningIsInTheFileAtOnceInfoWaitsForTheBuffer) {
    ASSERT_TRUE(openLogFile(file.string()));
    log("progress");
    EXPECT_EQ(readAll(file), "");  // buffered: no write per line
    logWarning("problem");
    EXPECT_EQ(readAll(file), "progress\nproblem\n");
}

TEST_F(LogTest, AFileThatCannotBeOpenedChangesNothing) {
    ASSERT_TRUE(openLogFile(file.string()));
    // The failed open must leave the first file in place: the next line still has to arrive there.
    EXPECT_FALSE(openLogFile("/nonexistent/folder/x.log"));
    log("still here");
    closeLogFile();
    EXPECT_EQ(readAll(file), "still here\n");
}

TEST_F(LogTest, LevelNames) {
    const std::pair<const char*, LogLevel> good[] = {
        {"debug", LogLevel::Debug}, {"info", LogLevel::Info}, {"warning", LogLevel::Warning}, {"error", LogLevel::Error}};
    for (const auto& [name, level] : good) {
        LogLevel parsed = LogLevel::Info;
        EXPECT_TRUE(parseLogLevel(name, parsed)) << name;
        EXPECT_EQ(parsed, level) << name;
    }
    for (const char* bad : {"", "DEBUG", "warn", "verbose", "debug "}) {
        // Starts at Error, so a rejected name that wrote to the target would show.
        LogLevel parsed = LogLevel::Error;
        EXPECT_FALSE(parseLogLevel(bad, parsed)) << bad;
        EXPECT_EQ(parsed, LogLevel::Error) << bad;
    }
}

TEST_F(LogTest, TheCaptureKeepsTheNewestLinesUpToItsBound) {
    const std::size_t total = kCapturedLogLimit + 12345;
    for (std::size_t i = 0; i < total; ++i) log("line %zu", i);
    const std::vector<std::string>& lines = capturedLog();
    ASSERT_LE(lines.size(), kCapturedLogLimit);
    // The lower bound of nine tenths leaves room for old lines to be dropped in batches rather
    // than one by one.
    EXPECT_GE(lines.size(), kCapturedLogLimit * 9 / 10);
    EXPECT_EQ(lines.size() + droppedLogLines(), total);
    EXPECT_EQ(lines.back(), "line " + std::to_string(total - 1));
    EXPECT_EQ(lines.front(), "line " + std::to_string(droppedLogLines()));
    clearCapturedLog();
    EXPECT_EQ(droppedLogLines(), 0u);
}

}  // namespace
}  // namespace engine
