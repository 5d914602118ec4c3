// The keyboard and the gamepad through the real host: a steering key or Space starts a level
// waiting for the start tap, P opens and closes the pause layer, Enter collects the daily reward
// and advances a dialogue, the skill buttons carry their key badges, and the pad's buttons and
// stick (the script's "pad" lines, mapped as a real pad's) do what their keys do.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host_runner.h"
#include "json_reader.h"

namespace e2e {
namespace {

// Every node of the dump's tree (depth first) whose class is CLASSNAME.
void collect(const Json& node, const std::string& className, std::vector<const Json*>& found) {
    if (node["class"].text == className) found.push_back(&node);
    for (const Json& child : node["children"].items) collect(child, className, found);
}
std::vector<const Json*> nodesOf(const Json& dump, const std::string& className) {
    std::vector<const Json*> found;
    collect(dump["nodes"], className, found);
    return found;
}

// The actions the dialogue's two portraits play (man, woman); {-1, -1} without a dialogue.
std::pair<double, double> dialoguePair(const Json& dump) {
    const std::vector<const Json*> dialogues = nodesOf(dump, "XDialogueLayer");
    if (dialogues.empty()) return {-1, -1};
    const Json& children = (*dialogues.front())["children"];
    return {children[0]["action"].number, children[1]["action"].number};
}

class KeyboardTest : public ::testing::Test {
protected:
    RunResult run(const std::string& script, std::vector<std::string> launch) {
        writeFile(dir / "script.txt", script);
        std::vector<std::string> args = {"--resources", SP_RESOURCE_ROOT, "--headless", "--save-dir", dir / "save",
                                         "--script", "script.txt"};
        args.insert(args.end(), launch.begin(), launch.end());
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

// Level 1: the shop closes at frame 60 (its start button), and from frame 250 the level waits for
// the tap on her.
TEST_F(KeyboardTest, ASteeringKeyOrSpaceStartsALevelWaitingForTheStartTap) {
    struct Case {
        const char* what;
        const char* key;
    } cases[] = {{"right arrow", "steer 1 0"}, {"W", "steer 0 1"}, {"space", "key confirm"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string script =
            std::string("60 tap 690 80\n250 dump waiting.json\n250 ") + c.key + "\n253 dump started.json\n";
        ASSERT_EQ(run(script, {"--level", "1"}).status, 0);
        EXPECT_FALSE(dump("waiting.json")["level"]["beginMove"].boolean);
        const Json started = dump("started.json");
        EXPECT_TRUE(started["level"]["beginMove"].boolean);
        EXPECT_EQ(started["runningScene"].text, "Scene#1000");
    }
    // A steering key before the wait (under the shop) starts nothing.
    ASSERT_EQ(run("30 steer 1 0\n40 steer 0 0\n50 dump early.json\n", {"--level", "1"}).status, 0);
    EXPECT_FALSE(dump("early.json")["level"]["beginMove"].boolean);
}

TEST_F(KeyboardTest, POpensAndClosesThePauseLayer) {
    ASSERT_EQ(run("60 tap 690 80\n"
                  "250 key confirm\n"
                  "300 key pause\n"
                  "380 dump paused.json\n"
                  "380 key pause\n"
                  "383 dump resumed.json\n",
                  {"--level", "1"})
                  .status,
              0);
    const Json paused = dump("paused.json");
    EXPECT_EQ(nodesOf(paused, "PauseLayer").size(), 1u);
    EXPECT_FALSE(paused["level"]["beginMove"].boolean);
    const Json resumed = dump("resumed.json");
    EXPECT_TRUE(nodesOf(resumed, "PauseLayer").empty());
    EXPECT_TRUE(resumed["level"]["beginMove"].boolean);
}

// Tutorial stage 1 opens with the daily reward over the first dialogue (man 1, woman 0).
TEST_F(KeyboardTest, EnterCollectsTheRewardThenAdvancesTheDialogue) {
    ASSERT_EQ(run("200 dump reward.json\n"
                  "200 key confirm\n"
                  "300 dump dialogue.json\n"
                  "300 key confirm\n"
                  "303 dump advanced.json\n",
                  {"--tutorial", "1"})
                  .status,
              0);
    EXPECT_EQ(nodesOf(dump("reward.json"), "AwardsLayer").size(), 1u);
    const Json dialogue = dump("dialogue.json");
    EXPECT_TRUE(nodesOf(dialogue, "AwardsLayer").empty());
    EXPECT_EQ(dialoguePair(dialogue), (std::pair<double, double>{1, 0}));
    EXPECT_EQ(dialoguePair(dump("advanced.json")), (std::pair<double, double>{0, 1}));
}

TEST_F(KeyboardTest, TheSkillButtonsCarryTheirKeys) {
    ASSERT_EQ(run("100 dump level.json\n", {"--level", "1"}).status, 0);
    const Json level = dump("level.json");
    std::vector<std::string> badges;
    for (const Json* label : nodesOf(level, "Label"))
        if ((*label)["tag"].number == 7) badges.push_back((*label)["text"].text);
    EXPECT_EQ(badges, (std::vector<std::string>{"1", "2", "3", "4", "5"}));
}

// What reached the game from a pad: the input records of the dump after the level waits.
TEST_F(KeyboardTest, ThePadsButtonsAndStickActAsTheirKeys) {
    struct Case {
        const char* what;
        const char* pad;
        std::vector<std::string> inputs;  // "event" or "event:detail" of each input from frame 250 on
        bool started;
    } cases[] = {
        {"A confirms: the start", "pad press a", {"confirm"}, true},
        {"the stick steers and starts", "pad stick 1 0", {"steer:1,0"}, true},
        {"a small tilt is no direction", "pad stick 0.3 -0.4", {}, false},
        {"the d-pad steers", "pad down up", {"steer:0,1"}, true},
        {"X, LB and RT are skills 1, 3 and 5", "pad press x\n250 pad press lb\n250 pad press rt",
         {"skill:1", "skill:3", "skill:5"}, false},
        {"Y and RB are skills 2 and 4", "pad press y\n250 pad press rb", {"skill:2", "skill:4"}, false},
        {"Start pauses", "pad press start", {"pause"}, false},
        {"B is the back key", "pad press b", {"back"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string script = std::string("60 tap 690 80\n250 ") + c.pad + "\n253 dump after.json\n";
        ASSERT_EQ(run(script, {"--level", "1"}).status, 0);
        const Json after = dump("after.json");
        std::vector<std::string> inputs;
        for (const Json& input : after["input"].items) {
            if (input["frame"].number < 250) continue;
            std::string text = input["event"].text;
            if (text == "steer")
                text += ":" + std::to_string(static_cast<int>(input["direction"][0].number)) + "," +
                        std::to_string(static_cast<int>(input["direction"][1].number));
            if (text == "skill") text += ":" + std::to_string(static_cast<int>(input["number"].number));
            inputs.push_back(text);
        }
        EXPECT_EQ(inputs, c.inputs);
        EXPECT_EQ(after["level"]["beginMove"].boolean, c.started);
    }
}

}  // namespace
}  // namespace e2e
