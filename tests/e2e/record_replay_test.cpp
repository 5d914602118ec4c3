// --record through the real host: a recorded run replayed with --script ends in the same state, a
// recording of the replay is the recording again, the setup lines stand for the options, and bad
// lines of the new commands name the file and line.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "host_runner.h"
#include "json_reader.h"

namespace e2e {
namespace {

const std::string kHost = SP_HOST_BINARY;

// Paths ("/a/b/0") where two documents differ, leaving out the paths in SKIP.
void differences(const Json& a, const Json& b, const std::string& path, const std::set<std::string>& skip,
                 std::vector<std::string>& out) {
    if (skip.count(path) || out.size() >= 10) return;
    if (a.type != b.type || a.boolean != b.boolean || a.number != b.number || a.text != b.text ||
        a.items.size() != b.items.size() || a.members.size() != b.members.size()) {
        out.push_back(path);
        return;
    }
    for (std::size_t i = 0; i < a.items.size(); ++i)
        differences(a.items[i], b.items[i], path + "/" + std::to_string(i), skip, out);
    for (std::size_t i = 0; i < a.members.size(); ++i) {
        if (a.members[i].first != b.members[i].first) {
            out.push_back(path + "/" + a.members[i].first);
            continue;
        }
        differences(a.members[i].second, b.members[i].second, path + "/" + a.members[i].first, skip, out);
    }
}

// Her mark on level 1's map in screen points (the map is the screen's size; y counts from the top
// in the file).
std::string levelOneMark() {
    const std::string map = readFile(std::string(SP_RESOURCE_ROOT) + "/map_1.tmx");
    std::smatch m;
    if (!std::regex_search(map, m, std::regex("name=\"zhujue\" x=\"([0-9]+)\" y=\"([0-9]+)\""))) return {};
    return m[1].str() + " " + std::to_string(480 - std::stoi(m[2]));
}

const Json* childWithTag(const Json& node, double tag) {
    for (const Json& child : node["children"].items)
        if (child["tag"].number == tag) return &child;
    return nullptr;
}

// The ninja: tag 666 on the map node (class TmxMapNode) of the level layer (tag 1010).
const Json* ninja(const Json& dump) {
    const Json* game = childWithTag(dump["nodes"], 1010);
    if (!game) return nullptr;
    for (const Json& child : (*game)["children"].items)
        if (child["class"].text == "TmxMapNode") return childWithTag(child, 666);
    return nullptr;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        out.push_back(text.substr(start, end - start));
    if (start < text.size()) out.push_back(text.substr(start));
    return out;
}

class RecordReplayTest : public ::testing::Test {
protected:
    RunResult host(std::vector<std::string> args, const std::vector<std::string>& env = {}) {
        args.insert(args.begin(), {"--resources", SP_RESOURCE_ROOT});
        return runProgram(kHost, args, dir.path(), env);
    }
    Json dump(const std::string& name) {
        Json json;
        std::string error;
        EXPECT_TRUE(JsonReader::parse(readFile(dir / name), json, error)) << name << ": " << error;
        return json;
    }

    // Level 1: the shop's start button, the tap on her that starts play, steering right, up, both,
    // then released, the afterimage and dart keys, a two-finger press, a drag, the back key and a
    // trip to the background.
    std::string levelScript() const {
        return "60 tap 690 80\n"
               "260 tap " + mark + "\n"
               "265 steer 1 0\n"
               "290 steer 0 1\n"
               "300 skill 1\n"
               "305 steer 1 1\n"
               "310 skill 4\n"
               "320 steer 0 0\n"
               "330 down 1 600 300 2 620 320\n"
               "332 move 1 601.5 300.25\n"
               "334 up 1 601.5 300.25 2 620 320\n"
               "350 dump mid.json\n"
               "360 background\n"
               "370 foreground\n"
               "380 key back\n";
    }

    TempDir dir;
    const std::string mark = levelOneMark();
};

TEST_F(RecordReplayTest, ARecordedRunReplaysToTheSameDumpAndRecordsItselfAgain) {
    ASSERT_FALSE(mark.empty()) << "no start mark on level 1's map";
    writeFile(dir / "play.txt", levelScript());
    const RunResult first = host({"--headless", "--level", "1", "--seed", "4711", "--date", "2024-05-01", "--set",
                                  "PCONTROLMODEL=1", "--script", "play.txt", "--frames", "420", "--dump",
                                  "first.json", "--record", "rec.txt"});
    ASSERT_EQ(first.status, 0) << first.err;

    // The recording carries the setup, and the input as applied (a tap is its down and up); the
    // script's dump is an output, not input, so it is not in it.
    const std::string recording = readFile(dir / "rec.txt");
    const std::vector<std::string> recorded = lines(recording);
    for (const char* line : {"0 seed 4711", "0 date 2024-05-01", "0 launch level 1", "0 store memory",
                             "0 set PCONTROLMODEL=1", "60 down 0 690 80", "60 up 0 690 80", "265 steer 1 0",
                             "300 skill 1", "310 skill 4", "320 steer 0 0", "330 down 1 600 300 2 620 320",
                             "332 move 1 601.5 300.25", "360 background", "370 foreground", "380 key back",
                             "420 end"})
        EXPECT_NE(std::find(recorded.begin(), recorded.end(), line), recorded.end()) << line << "\n" << recording;
    EXPECT_EQ(recording.find(" dump "), std::string::npos) << recording;
    EXPECT_EQ(recording.find(" dt "), std::string::npos) << "headless frames are exactly 1/60 s";
    EXPECT_EQ(recorded.back(), "420 end");

    // Nothing but the recording: no --level, --seed, --date, --set or --frames.
    const RunResult replay = host({"--headless", "--script", "rec.txt", "--dump", "second.json", "--record", "again.txt"});
    ASSERT_EQ(replay.status, 0) << replay.err;
    // Byte for byte, nothing excluded: frame, seed, date, nodes, input, log, sounds and store.
    EXPECT_EQ(readFile(dir / "second.json"), readFile(dir / "first.json"));
    EXPECT_EQ(readFile(dir / "again.txt"), recording);

    // The run was not a still one: steering moved her off her mark, the keys reached the game, and
    // the back key left the level.
    const Json end = dump("first.json");
    EXPECT_EQ(end["frame"].number, 420);
    EXPECT_NE(end["runningScene"].text, "Scene#1000");
    const Json mid = dump("mid.json");
    const Json* she = ninja(mid);
    ASSERT_NE(she, nullptr);
    EXPECT_NE(std::to_string(static_cast<int>((*she)["position"][0].number)) + " " +
                  std::to_string(static_cast<int>((*she)["position"][1].number)),
              mark);
    int steers = 0, skills = 0;
    for (const Json& input : end["input"].items) {
        steers += input["event"].text == "steer";
        skills += input["event"].text == "skill";
    }
    EXPECT_EQ(steers, 4);
    EXPECT_EQ(skills, 2);
    EXPECT_TRUE(mid["level"]["isCanying"].boolean) << "skill key 1 is the afterimage";
}

// The setup lines stand for the options: the same value again is fine, another one is an error
// that names the line, and the recording's own store does not go into a folder.
TEST_F(RecordReplayTest, OptionsThatContradictTheRecordingAreRefused) {
    writeFile(dir / "play.txt", "10 tap 400 240\n");
    ASSERT_EQ(host({"--headless", "--tutorial", "2", "--seed", "9", "--date", "2024-02-29", "--script", "play.txt",
                    "--frames", "30", "--record", "rec.txt"})
                  .status,
              0);
    const std::vector<std::pair<std::vector<std::string>, const char*>> refused = {
        {{"--seed", "10"}, "rec.txt:2:"},
        {{"--date", "2024-03-01"}, "rec.txt:3:"},
        {{"--level", "2"}, "rec.txt:4:"},
        {{"--tutorial", "1"}, "rec.txt:4:"},
        {{"--save-dir", "save"}, "rec.txt:5:"},
    };
    for (const auto& [options, where] : refused) {
        SCOPED_TRACE(options[0]);
        std::vector<std::string> args{"--headless", "--script", "rec.txt", "--dump", "refused.json"};
        args.insert(args.end(), options.begin(), options.end());
        const RunResult run = host(args);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find(where), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(dir / "refused.json"));
    }
    const RunResult same = host({"--headless", "--script", "rec.txt", "--seed", "9", "--date", "2024-02-29",
                                 "--tutorial", "2", "--dump", "same.json"});
    ASSERT_EQ(same.status, 0) << same.err;
    const Json state = dump("same.json");
    EXPECT_EQ(state["frame"].number, 30);
    EXPECT_EQ(state["seed"].number, 9);
    EXPECT_EQ(state["date"].text, "2024-02-29");
    EXPECT_FALSE(state["store"]["persistent"].boolean);
}

TEST_F(RecordReplayTest, ARecordingThatCannotBeWrittenStopsBeforeTheRun) {
    const RunResult run = host({"--headless", "--frames", "5", "--dump", "never.json", "--record", "missing/rec.txt"});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("--record missing/rec.txt: cannot write the file"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(dir / "never.json"));
}

TEST_F(RecordReplayTest, MalformedNewLinesNameTheFileAndLine) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"5 steer 2 0\n", "bad.txt:1:"},
        {"18446744073709551615 tap 1 1\n", "bad.txt:1:"},  // frame + 1 would wrap to no frames at all
        {"5 steer 1\n", "bad.txt:1:"},
        {"5 steer +1 0\n", "bad.txt:1:"},
        {"5 skill 0\n", "bad.txt:1:"},
        {"5 skill 6\n", "bad.txt:1:"},
        {"5 skill one\n", "bad.txt:1:"},
        {"5 dt -0.01\n", "bad.txt:1:"},
        {"5 dt 1e-2\n", "bad.txt:1:"},
        {"5 dt\n", "bad.txt:1:"},
        {"5 down 0 1 2 3\n", "bad.txt:1:"},
        {"5 down 0 1 2 0 3 4\n", "bad.txt:1:"},
        {"5 cancel\n", "bad.txt:1:"},
        {"5 end now\n", "bad.txt:1:"},
        {"5 end\n6 tap 1 1\n", "bad.txt:2:"},
        {"5 end\n5 end\n", "bad.txt:2:"},
        {"3 seed 1\n", "bad.txt:1:"},
        {"0 seed 1\n0 seed 2\n", "bad.txt:2:"},
        {"0 seed -1\n", "bad.txt:1:"},
        {"0 seed 4294967296\n", "bad.txt:1:"},
        {"0 date 2024-13-01\n", "bad.txt:1:"},
        {"0 launch level 31\n", "bad.txt:1:"},
        {"0 launch tutorial 0\n", "bad.txt:1:"},
        {"0 launch castle\n", "bad.txt:1:"},
        {"0 launch menu\n0 launch level 1\n", "bad.txt:2:"},
        {"0 store disk\n", "bad.txt:1:"},
        {"0 set NOVALUE\n", "bad.txt:1:"},
        {"0 set KEY=%G1\n", "bad.txt:1:"},
        {"0 set KEY=%4\n", "bad.txt:1:"},
        {"0 set TWO%20WORDS=1\n", "bad.txt:1:"},
        {"# fine\n0 tap 1 1\n2 tap 1 1\n0 seed 1\n", "bad.txt:4:"},
    };
    for (const auto& [text, where] : cases) {
        SCOPED_TRACE(text);
        writeFile(dir / "bad.txt", text);
        const RunResult run = host({"--headless", "--script", "bad.txt", "--record", "rec.txt"});
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find(where), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(dir / "rec.txt")) << "a bad script records nothing";
    }
}

// Store values travel with %XX for what a script line cannot hold, and come back exactly.
TEST_F(RecordReplayTest, StoreTextWithBlanksAndMarksComesBackExactly) {
    const std::string odd = "two words # 100% = \xE5\x90\x8D";
    ASSERT_EQ(host({"--headless", "--set", "NOTE=" + odd, "--set", "EMPTY=", "--frames", "3", "--record", "rec.txt"})
                  .status,
              0);
    const std::string recording = readFile(dir / "rec.txt");
    EXPECT_NE(recording.find("0 set NOTE=two%20words%20%23%20100%25%20%3D%20%E5%90%8D\n"), std::string::npos)
        << recording;
    EXPECT_NE(recording.find("0 set EMPTY=\n"), std::string::npos) << recording;
    const RunResult replay = host({"--headless", "--script", "rec.txt", "--dump", "replay.json"});
    ASSERT_EQ(replay.status, 0) << replay.err;
    const Json state = dump("replay.json");
    EXPECT_EQ(state["store"]["keys"]["NOTE"].text, odd);
    EXPECT_EQ(state["store"]["keys"]["EMPTY"].text, "");
    EXPECT_EQ(state["frame"].number, 3);
}

// The window on SDL's dummy video driver, driven by a script, with real measured frame times: its
// recording holds them as dt lines, and the headless replay ends where the window did. Only what
// tells the two hosts apart may differ: the mode, and whether sound reaches a device.
TEST_F(RecordReplayTest, AWindowRecordingReplaysHeadlessWithItsFrameTimes) {
    writeFile(dir / "window.txt",
              "0 store memory\n"
              "20 tap 400 240\n"
              "40 steer -1 0\n"
              "50 skill 2\n"
              "60 steer 0 0\n"
              "70 down 0 100 100\n"
              "75 move 0 140 100\n"
              "80 up 0 140 100\n");
    const RunResult window = host({"--level", "1", "--seed", "3", "--script", "window.txt", "--frames", "150",
                                   "--dump", "window.json", "--record", "rec.txt"},
                                  {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"});
    ASSERT_EQ(window.status, 0) << window.err;
    const std::string recording = readFile(dir / "rec.txt");
    EXPECT_NE(recording.find("\n40 steer -1 0\n"), std::string::npos) << recording;
    EXPECT_NE(recording.find("\n150 end"), std::string::npos) << recording;

    const RunResult replay = host({"--headless", "--script", "rec.txt", "--dump", "replay.json"});
    ASSERT_EQ(replay.status, 0) << replay.err;
    const Json a = dump("window.json");
    const Json b = dump("replay.json");
    EXPECT_EQ(a["mode"].text, "window");
    EXPECT_EQ(b["frame"].number, 150);
    std::vector<std::string> differ;
    differences(a, b, "", {"/mode", "/audio/audible"}, differ);
    EXPECT_TRUE(differ.empty()) << "first difference: " << differ.front();
}

}  // namespace
}  // namespace e2e
