// Level 1 through the real host until the clock runs out: the failure screen with the time-out
// text, "yes" with a revive in stock, and the level running on with the whole clock again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host_runner.h"
#include "json_reader.h"

namespace e2e {
namespace {

// The first node of a class anywhere under `node`, or null.
const Json* findClass(const Json& node, const std::string& name) {
    if (node["class"].text == name) return &node;
    for (const Json& child : node["children"].items)
        if (const Json* found = findClass(child, name)) return found;
    return nullptr;
}

// The texts of the clock's digit labels (minutes, seconds).
std::vector<std::string> clockDigits(const Json& dump) {
    std::vector<std::string> digits;
    const Json* clock = nullptr;
    for (const Json& game : dump["nodes"]["children"].items)
        if (game["tag"].number == 1010)
            for (const Json& child : game["children"].items)
                if (child["tag"].number == 333) clock = &child;
    if (!clock) return digits;
    for (const Json& child : (*clock)["children"].items)
        if (child["class"].text == "LabelAtlas") digits.push_back(child["text"].text);
    return digits;
}

TEST(LevelOutcomeTest, TimeOutShowsTheFailureScreenAndTheReviveGivesTheClockBack) {
    TempDir dir;
    // Close the shop, start play with the tap on her, and stand still for two minutes.
    writeFile(dir / "script.txt",
              "60 tap 690 80\n"
              "260 tap 100 100\n"
              "7750 dump failed.json\n"
              "7760 tap 320 96\n"
              "8160 dump revived.json\n");
    const RunResult run = runProgram(SP_HOST_BINARY,
                                     {"--resources", SP_RESOURCE_ROOT, "--headless", "--save-dir", dir / "save",
                                      "--level", "1", "--script", "script.txt"},
                                     dir.path());
    ASSERT_EQ(run.status, 0) << run.err;

    Json failed, revived;
    std::string error;
    ASSERT_TRUE(JsonReader::parse(readFile(dir / "failed.json"), failed, error)) << error;
    ASSERT_TRUE(JsonReader::parse(readFile(dir / "revived.json"), revived, error)) << error;

    EXPECT_FALSE(failed["level"]["playerLive"].boolean);
    EXPECT_EQ(failed["level"]["playerdieindex"].number, 2);
    EXPECT_TRUE(failed["state"]["isTimeOut"].boolean);
    EXPECT_EQ(clockDigits(failed), (std::vector<std::string>{"0", "00"}));
    const Json* screen = findClass(failed["nodes"], "FaildLayer");
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ((*screen)["tag"].number, 1240);
    const Json* text = findClass(*screen, "Label");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ((*text)["text"].text, "时间用完,任务失败\n是否使用时空转生忍术重\n回战场并重置时间");
    const double reliveBefore = failed["state"]["relive"].number;
    ASSERT_GT(reliveBefore, 0);

    EXPECT_TRUE(revived["level"]["playerLive"].boolean);
    EXPECT_EQ(revived["level"]["playerdieindex"].number, 0);
    EXPECT_FALSE(revived["state"]["isTimeOut"].boolean);
    EXPECT_EQ(revived["state"]["relive"].number, reliveBefore - 1);
    EXPECT_EQ(findClass(revived["nodes"], "FaildLayer"), nullptr);
    const std::vector<std::string> digits = clockDigits(revived);
    ASSERT_EQ(digits.size(), 2u);
    EXPECT_EQ(digits[0], "1");  // restarted from 2:00 a few seconds ago
    EXPECT_GE(digits[1], "50");
}

}  // namespace
}  // namespace e2e
