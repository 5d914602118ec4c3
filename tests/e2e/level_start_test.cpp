// Level 1 through the real host: loading scene, the shop the level opens with (its start button at
// (690, 80) closes it), the intro, the tap on the ninja that starts play, and in tap mode a tap
// that walks her across the map.
#include <gtest/gtest.h>

#include <initializer_list>
#include <regex>
#include <utility>
#include <string>
#include <vector>

#include "host_runner.h"
#include "json_reader.h"

namespace e2e {
namespace {

// The node reached from the dump's root by a path of tags; null when a step is missing.
const Json* nodeByTags(const Json& root, std::initializer_list<double> tags) {
    const Json* node = &root;
    for (double tag : tags) {
        const Json* next = nullptr;
        for (const Json& child : (*node)["children"].items)
            if (child["tag"].number == tag) next = &child;
        if (!next) return nullptr;
        node = next;
    }
    return node;
}

// The map node is the level layer's child of class TmxMapNode.
const Json* ninja(const Json& dump) {
    const Json* game = nodeByTags(dump["nodes"], {1010});
    if (!game) return nullptr;
    for (const Json& child : (*game)["children"].items)
        if (child["class"].text == "TmxMapNode") return nodeByTags(child, {666});
    return nullptr;
}

bool logHas(const Json& dump, const std::string& fragment) {
    for (const Json& line : dump["log"].items)
        if (line.text.find(fragment) != std::string::npos) return true;
    return false;
}

// An object of level 1's map in screen points: the map is the screen's size, so the camera never
// moves, and object y counts from the top in the file.
struct MapPoint {
    int x = -1, y = -1;
    std::string text() const { return std::to_string(x) + " " + std::to_string(y); }
};
MapPoint levelOneObject(const std::string& name) {
    const std::string map = readFile(std::string(SP_RESOURCE_ROOT) + "/map_1.tmx");
    std::smatch m;
    MapPoint p;
    if (std::regex_search(map, m, std::regex("name=\"" + name + "\" x=\"([0-9]+)\" y=\"([0-9]+)\""))) {
        p.x = std::stoi(m[1]);
        p.y = 480 - std::stoi(m[2]);
    }
    return p;
}

// Whether a cell (column, row from the top) of level 1's "luoji" layer is empty floor.
bool levelOneFloor(int column, int row) {
    const std::string map = readFile(std::string(SP_RESOURCE_ROOT) + "/map_1.tmx");
    std::smatch m;
    if (!std::regex_search(map, m, std::regex("name=\"luoji\"[^>]*>\\s*<data encoding=\"csv\">([^<]*)<")))
        return false;
    std::vector<int> cells;
    const std::string csv = m[1];
    const std::regex number("[0-9]+");
    for (std::sregex_iterator it(csv.begin(), csv.end(), number), end; it != end; ++it)
        cells.push_back(std::stoi(it->str()));
    if (column < 0 || column >= 20 || row < 0 || row >= 12 || cells.size() != 240u) return false;
    return cells[static_cast<std::size_t>(row * 20 + column)] == 0;
}

class LevelStartTest : public ::testing::Test {
protected:
    // Headless level 1 with a store of its own; SCRIPT is written next to it.
    RunResult level(const std::string& script, std::vector<std::string> extra = {}) {
        writeFile(dir / "script.txt", script);
        std::vector<std::string> args = {"--resources", SP_RESOURCE_ROOT, "--headless", "--save-dir", dir / "save",
                                         "--level", "1", "--script", "script.txt"};
        args.insert(args.end(), extra.begin(), extra.end());
        return runProgram(SP_HOST_BINARY, args, dir.path());
    }
    Json dump(const std::string& name) {
        Json json;
        std::string error;
        EXPECT_TRUE(JsonReader::parse(readFile(dir / name), json, error)) << name << ": " << error;
        return json;
    }

    TempDir dir;
};

// Level 1 needs no pan: once the shop is closed and the rings have shown, the level waits for the
// tap on her (on her mark "zhujue", which is also her screen point); that tap starts play and the
// clock.
TEST_F(LevelStartTest, TheTapOnTheNinjaStartsPlayAndTheClock) {
    const MapPoint mark = levelOneObject("zhujue");
    ASSERT_GE(mark.x, 0);
    const RunResult run = level(
        "60 tap 690 80\n"
        "250 dump waiting.json\n"
        "260 tap " + mark.text() + "\n"
        "261 dump started.json\n"
        "321 dump second.json\n");
    ASSERT_EQ(run.status, 0) << run.err;

    const Json waiting = dump("waiting.json");
    EXPECT_EQ(waiting["runningScene"].text, "Scene#1000");
    EXPECT_FALSE(waiting["level"]["beginMove"].boolean);
    EXPECT_TRUE(waiting["level"]["begintouch"].boolean);
    const Json* tip = nodeByTags(waiting["nodes"], {1010, 5008});
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ((*tip)["text"].text, "点击主角开始游戏");
    const Json* she = ninja(waiting);
    ASSERT_NE(she, nullptr);
    EXPECT_EQ((*she)["position"][0].number, mark.x);
    EXPECT_EQ((*she)["position"][1].number, mark.y);

    const Json started = dump("started.json");
    EXPECT_TRUE(started["level"]["beginMove"].boolean);
    EXPECT_EQ(nodeByTags(started["nodes"], {1010, 5008}), nullptr);  // the prompt is gone
    EXPECT_TRUE(nodeByTags(started["nodes"], {1010, 2020})->operator[]("touchEnabled").boolean);

    // One second after the tap the clock shows 1:59.
    const Json second = dump("second.json");
    const Json* clock = nodeByTags(second["nodes"], {1010, 333});
    ASSERT_NE(clock, nullptr);
    std::vector<std::string> digits;
    for (const Json& child : (*clock)["children"].items)
        if (child["class"].text == "LabelAtlas") digits.push_back(child["text"].text);
    EXPECT_EQ(digits, (std::vector<std::string>{"1", "59"}));
}

// In tap mode the start tap lands on her own tile (no path), and the next tap, two open tiles
// away, walks her there: she ends on that tile's centre, standing.
TEST_F(LevelStartTest, InTapModeATapAfterTheStartWalksHer) {
    const MapPoint mark = levelOneObject("zhujue");
    ASSERT_GE(mark.x, 0);
    const int column = mark.x / 40;
    const int row = (480 - mark.y) / 40;
    MapPoint target;
    for (const auto& [dc, dr] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, -1}, std::pair{0, 1}}) {
        if (levelOneFloor(column + dc, row + dr) && levelOneFloor(column + 2 * dc, row + 2 * dr)) {
            target.x = (column + 2 * dc) * 40 + 20;
            target.y = 480 - ((row + 2 * dr) * 40 + 20);
            break;
        }
    }
    ASSERT_GE(target.x, 0) << "no open ground beside her mark";
    const RunResult run = level(
        "60 tap 690 80\n"
        "260 tap " + mark.text() + "\n"
        "290 tap " + target.text() + "\n"
        "390 dump walked.json\n",
        {"--set", "PCONTROLMODEL=2"});
    ASSERT_EQ(run.status, 0) << run.err;
    const Json walked = dump("walked.json");
    EXPECT_TRUE(walked["level"]["beginMove"].boolean);
    EXPECT_EQ(walked["state"]["controlModel"].number, 2);
    EXPECT_TRUE(logHas(walked, "没有路可到达"));
    EXPECT_TRUE(logHas(walked, "到达目的地！"));
    const Json* she = ninja(walked);
    ASSERT_NE(she, nullptr);
    EXPECT_EQ((*she)["position"][0].number, target.x);
    EXPECT_EQ((*she)["position"][1].number, target.y);
    const double action = (*she)["action"].number;
    EXPECT_TRUE(action == 0 || action == 6 || action == 11 || action == 16) << action;
}

}  // namespace
// The back key in a level pushes the main menu over it; starting again from that menu opens the
// next level over nothing: the covered level goes, so after any number of "back, start again"
// the stack holds the one level on screen and the node tree is the same size.
TEST(LevelRestartTest, BackAndStartAgainKeepsOneSceneAndTheSameNodes) {
    TempDir dir;
    constexpr int kCycles = 30;
    constexpr int kCycleFrames = 400;  // back, the menu's fade, start, the tiled fade, loading, the level
    std::string script = "0 launch tutorial 1\n0 set isFirstGame=0\n";
    int frame = 300;
    for (int cycle = 0; cycle < kCycles; ++cycle, frame += kCycleFrames) {
        script += std::to_string(frame) + " dump cycle" + std::to_string(cycle) + ".json\n";
        script += std::to_string(frame) + " key back\n";
        script += std::to_string(frame + 120) + " tap 400 90\n";
    }
    script += std::to_string(frame) + " dump last.json\n";
    writeFile(dir / "script.txt", script);
    const RunResult run = runProgram(SP_HOST_BINARY,
                                     {"--resources", SP_RESOURCE_ROOT, "--headless", "--script", "script.txt"}, dir.path());
    ASSERT_EQ(run.status, 0) << run.err;

    auto nodeCount = [](const Json& node, const auto& self) -> int {
        int count = 1;
        for (const Json& child : node["children"].items) count += self(child, self);
        return count;
    };
    int firstCount = -1;
    for (int cycle = 0; cycle <= kCycles; ++cycle) {
        const std::string name = cycle < kCycles ? "cycle" + std::to_string(cycle) + ".json" : "last.json";
        SCOPED_TRACE(name);
        Json state;
        std::string error;
        ASSERT_TRUE(JsonReader::parse(readFile(dir / name), state, error)) << error;
        ASSERT_EQ(state["sceneStack"].items.size(), 1u);
        EXPECT_EQ(state["sceneStack"].items[0].text, "Scene#1000");
        ASSERT_NE(nodeByTags(state["nodes"], {1010}), nullptr) << "the level is up again";
        // The first level also shows the day's login reward; every later one is the same level.
        if (cycle == 0) continue;
        const int count = nodeCount(state["nodes"], nodeCount);
        if (firstCount < 0) firstCount = count;
        EXPECT_EQ(count, firstCount);
    }
}

}  // namespace e2e
