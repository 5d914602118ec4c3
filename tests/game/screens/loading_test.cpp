/*
 * Launches the game application with a chosen LaunchRequest and follows the loading scene into the
 * level. Holding texture completions freezes loading part-way, so progress and the values in Data
 * can be read before the level opens. The second fixture points the resource root at a folder of
 * links with an altered level table, relaunches for each case, and judges the result by the
 * captured log and the guards found in the scene tree. The hold flag, launch request and resource
 * root are shared by the whole process, so the fixtures put them back in TearDown.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "game/game_test.h"
#include "app/AppDelegate.h"
#include "state/Data.h"
#include "opponents/GuardSquad.h"
#include "screens/Loading.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/kvstore.h"
#include "engine/node.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/texture.h"

namespace {

class LoadingTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
    }
    void TearDown() override {
        // The runtime is shut down before the shared settings change; without the resets the next
        // test would inherit them.
        runtime_.shutdown();
        engine::TextureCache::setHoldCompletions(false);
        AppDelegate::setLaunchRequest(LaunchRequest{});
        GameTest::TearDown();
    }
    Loading* start(const LaunchRequest& request) {
        // The request has to be in place before startRenderer, which launches the application. The
        // result is null if there is no scene, the scene is empty, or its first child is not a
        // Loading layer.
        AppDelegate::setLaunchRequest(request);
        runtime_.startRenderer(800, 480, createGameApplication);
        engine::Scene* scene = runtime_.runningScene();
        return scene && !scene->children().empty() ? dynamic_cast<Loading*>(scene->children().front()) : nullptr;
    }

    engine::Runtime runtime_;
};

TEST_F(LoadingTest, CountsFiftyStepsThenOpensTheLevelScene) {
    engine::TextureCache::setHoldCompletions(true);
    Loading* loading = start(LaunchRequest{1, 0});
    ASSERT_NE(loading, nullptr);
    // 3 of 50 steps are done: 3 / 50 = 6%.
    EXPECT_EQ(loading->percentLabel->text(), "6%");  // date, data and music
    EXPECT_TRUE(engine::logContains("loading finish...."));
    EXPECT_EQ(Data::shareData()->mapName, "map_1.tmx");

    engine::TextureCache::setHoldCompletions(false);
    // One frame is enough to deliver the held completions, which supply the remaining 47 steps.
    runtime_.stepFrame();
    EXPECT_EQ(loading->loadNum, 50.0f);  // the duplicate request completed too
    EXPECT_EQ(loading->percentLabel->text(), "100%");
    EXPECT_EQ(loading->loadingBar->percentage(), 100.0f);
    EXPECT_TRUE(engine::logContains("gotogame............."));

    // From here on `loading` must not be used, since the level scene replaces the one that held
    // it.
    ASSERT_TRUE(runtime_.stepUntil(
        [&] { return runtime_.runningScene() && runtime_.runningScene()->tag() == 1000; }, 120));
    EXPECT_TRUE(engine::logContains("转到游戏界面！"));
    EXPECT_NE(runtime_.nodeByTags({1010}), nullptr);
    EXPECT_NE(runtime_.nodeByTags({1010, 2020}), nullptr);
    EXPECT_TRUE(engine::logContains("析构。。。。。。。"));
}

TEST_F(LoadingTest, TheTutorialOnlyChangesMapGuardsAndPatrolPoints) {
    Data* data = Data::shareData();
    // Completions stay held, so the values are read while loading is stopped, before a level can
    // change them.
    engine::TextureCache::setHoldCompletions(true);
    start(LaunchRequest{0, 2});
    EXPECT_TRUE(data->isJiaoxue);
    EXPECT_EQ(data->mapName, "jiaoxue_2.tmx");
    EXPECT_FLOAT_EQ(data->baoZhuiSpeed, 0.2f);
    EXPECT_FLOAT_EQ(data->baobiaoSpeed, 0.5f);
    EXPECT_EQ(data->bossNum, 1);
    EXPECT_EQ(data->jiguangNum, 0);
}

// The resources with a changed level table: every other file is a link to the real one.
class DamagedTableTest : public LoadingTest {
protected:
    void SetUp() override {
        LoadingTest::SetUp();
        // A sibling of dir_, not a child, because launchAndReachLevel() deletes dir_ between
        // cases.
        root_ = dir_.string() + "_resources";
        // Clears leftovers of an interrupted run; create_symlink fails if the link already exists.
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
        for (const auto& entry : std::filesystem::directory_iterator(SP_RESOURCE_ROOT))
            if (entry.path().filename() != "GameData.csv")
                std::filesystem::create_symlink(entry.path(), root_ / entry.path().filename());
        // Blank lines are skipped, so an index into rows_ counts only filled lines, from 0. The
        // same numbers appear as rows in the expected log messages.
        rows_.clear();
        std::ifstream in(std::string(SP_RESOURCE_ROOT) + "/GameData.csv");
        for (std::string line; std::getline(in, line);)
            if (!line.empty()) rows_.push_back(line);
        engine::Files::setResourceRoot(root_.string());
    }
    void TearDown() override {
        // The level goes first, while its store and resources still exist. The root is switched
        // back before the folder is deleted, so it never names a missing folder.
        level_.reset();
        LoadingTest::TearDown();
        engine::Files::setResourceRoot(SP_RESOURCE_ROOT);
        std::filesystem::remove_all(root_);
    }
    // Sets field `column` of row `row`.
    void setCell(int row, int column, const std::string& text) {
        // The row and column must exist, as neither is checked. Setting column 1 of "a,b,c" to "x"
        // gives "a,x,c".
        std::vector<std::string> fields;
        std::stringstream line(rows_[row]);
        for (std::string field; std::getline(line, field, ',');) fields.push_back(field);
        fields[column] = text;
        rows_[row].clear();
        for (std::size_t i = 0; i < fields.size(); ++i) rows_[row] += (i ? "," : "") + fields[i];
    }
    void writeTable(std::size_t keptRows = 1000) {
        std::ofstream out(root_ / "GameData.csv", std::ios::trunc);
        // Keeps rows 0 to keptRows - 1, so 3 leaves rows 0, 1 and 2; a limit above the table size
        // writes every row.
        for (std::size_t i = 0; i < rows_.size() && i < keptRows; ++i) out << rows_[i] << "\n";
    }
    // A fresh process for each case: a new runtime, store and record.
    bool launchAndReachLevel(const LaunchRequest& request) {
        // The order matters: the old runtime ends before its store closes, the folder is deleted
        // only once the store is closed, and Data is reset after the empty store is open. Clearing
        // the log makes linesNaming() count this launch alone.
        level_.reset();
        engine::KeyValueStore::shared().close();
        std::filesystem::remove_all(dir_);
        engine::KeyValueStore::shared().open(dir_.string());
        Data::shareData()->init();
        engine::clearCapturedLog();
        level_ = std::make_unique<engine::Runtime>();
        AppDelegate::setLaunchRequest(request);
        if (!level_->startRenderer(800, 480, createGameApplication)) return false;
        return level_->stepUntil([&] { return level_->nodeByTags({1010}) != nullptr; }, 600);
    }
    int linesNaming(const std::string& text) const {
        int count = 0;
        // Counts lines, not occurrences: a line that holds the text twice adds 1.
        for (const std::string& line : engine::capturedLog()) count += line.find(text) != std::string::npos;
        return count;
    }
    int guardsOnTheMap() {
        int count = 0;
        // std::function lets the lambda call itself; the walk covers the whole running scene, its
        // root included.
        std::function<void(engine::Node*)> walk = [&](engine::Node* node) {
            count += node->tag() == GuardSquad::kTagGuard;
            for (engine::Node* child : node->children()) walk(child);
        };
        walk(level_->runningScene());
        return count;
    }

    std::filesystem::path root_;
    std::vector<std::string> rows_;
    // Separate from the inherited runtime_, because each case needs a new one and runtime_ is a
    // plain member that lasts the whole test.
    std::unique_ptr<engine::Runtime> level_;
};

// Counts far beyond any map: the level is built with the capped number and says so.
TEST_F(DamagedTableTest, GuardAndPatrolCountsAreCapped) {
    struct Case {
        const char* name;
        LaunchRequest launch;
        int guardRow, patrolRow, column;
    };
    // The column follows the level or stage number, while levels and tutorial stages use different
    // rows: 1 and 2 against 7 and 8.
    const Case cases[] = {{"level 1", LaunchRequest{1, 0}, 1, 2, 1}, {"tutorial stage 1", LaunchRequest{0, 1}, 7, 8, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setCell(c.guardRow, c.column, "1000");
        // The largest 32-bit signed value, 2^31 - 1: it still parses as a number, so the cap is
        // tested and not the damage report.
        setCell(c.patrolRow, c.column, "2147483647");
        writeTable();
        ASSERT_TRUE(launchAndReachLevel(c.launch));
        EXPECT_EQ(guardsOnTheMap(), GuardSquad::kMaxGuards);
        EXPECT_EQ(linesNaming("1000 guards asked for; only 100 are made"), 1);
        EXPECT_EQ(linesNaming("2147483647 patrol points asked for; only 100 are read"), 1);
        EXPECT_EQ(linesNaming("GameData.csv is damaged"), 0) << "big numbers are still numbers";
    }
}

// A table cut short or with a word where a number belongs: one line names the file and the rows.
TEST_F(DamagedTableTest, DamagedCellsAreNamedInOneLine) {
    struct Case {
        const char* name;
        int row;  // -1: cut after three rows
        const char* cell;
        const char* logged;
    };
    // The expected texts are only the beginnings of messages, as linesNaming() looks for a part of
    // a line. The cut table lacks several rows, yet they must share one line.
    const Case cases[] = {
        {"cut short", -1, "", "GameData.csv is damaged in column 4: row 15 is empty or missing, row 16 is"},
        {"a word for the cameras", 9, "two", "GameData.csv is damaged in column 4: row 9 \"two\" is not a number;"},
        {"a word for the chase time", 19, "5s", "GameData.csv is damaged in column 4: row 19 \"5s\" is not a number;"},
        {"an empty guard count", 1, "", "GameData.csv is damaged in column 4: row 1 is empty or missing;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The edit is undone once the table is written, so each case has just its own damage.
        const std::vector<std::string> good = rows_;
        if (c.row >= 0) setCell(c.row, 4, c.cell);
        writeTable(c.row < 0 ? 3 : 1000);
        rows_ = good;
        // Level 4 reads column 4, the one altered above. Damage is reported, but the level must
        // still open.
        ASSERT_TRUE(launchAndReachLevel(LaunchRequest{4, 0}));
        EXPECT_EQ(linesNaming("GameData.csv is damaged"), 1);
        EXPECT_EQ(linesNaming(c.logged), 1);
    }
}

}  // namespace
