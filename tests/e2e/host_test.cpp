// The host program end to end: headless screenshots and dumps, the timed script, the store
// options, bad command lines, and the window under Xvfb.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "screens/Menu.h"
#include "host_runner.h"
#include "json_reader.h"

namespace e2e {
namespace {

// The menu's note when the save cannot be written (the Chinese text of the string table).
constexpr const char* kSaveNoteText = "无法保存进度";

// The path has to be absolute: runProgram hands it to posix_spawn, which does no PATH search and
// resolves a relative name after the child has changed into the test's directory.
const std::string kHost = SP_HOST_BINARY;

// Decoded pixels, four bytes each in the order R, G, B, A, rows from the top with no padding, so
// pixel (x, y) starts at (y * width + x) * 4. A default Picture, 0 by 0 with no bytes, is what
// loadPng returns when it fails.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    // Counts different colours by a linear search through those already seen and stops as soon as
    // `enough` are found, which bounds the cost on a busy picture. The result is therefore never
    // above `enough`.
    std::size_t distinctColours(std::size_t enough) const {
        std::vector<std::uint32_t> seen;
        for (std::size_t i = 0; i + 3 < rgba.size() && seen.size() < enough; i += 4) {
            // Red goes in the low byte and alpha is left out, so pixels that differ only in alpha
            // count as one colour. For example R 255, G 128, B 0 gives 0x0080FF.
            const std::uint32_t c = rgba[i] | rgba[i + 1] << 8 | rgba[i + 2] << 16;
            bool known = false;
            for (std::uint32_t s : seen) known = known || s == c;
            if (!known) seen.push_back(c);
        }
        return seen.size();
    }
    // Ignores alpha. An empty picture counts as black, so EXPECT_FALSE(allBlack()) also fails when
    // the screenshot is missing or cannot be decoded.
    bool allBlack() const {
        for (std::size_t i = 0; i + 3 < rgba.size(); i += 4)
            if (rgba[i] | rgba[i + 1] | rgba[i + 2]) return false;
        return true;
    }
};

Picture loadPng(const std::string& path) {
    Picture picture;
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) return picture;
    // RGBA32 means the bytes lie in memory as R, G, B, A on either byte order, so the pixel checks
    // don't depend on the format the PNG was stored in.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) return picture;
    picture.width = rgba->w;
    picture.height = rgba->h;
    // SDL allows direct access to `pixels` only while the surface is locked, if it is of a kind
    // that needs locking.
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y) {
        // The pitch is the length of a row in bytes and can be larger than w * 4. Copying row by
        // row drops that padding and keeps Picture's index formula valid.
        const auto* row = static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch;
        picture.rgba.insert(picture.rgba.end(), row, row + rgba->w * 4);
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return picture;
}

// Equal bytes, without printing kilobytes of binary on a failure.
::testing::AssertionResult sameFile(const std::string& actual, const std::string& expected) {
    if (actual == expected) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the save changed: " << actual.size() << " bytes instead of "
                                         << expected.size();
}

// The frame number that starts a trace line ("49 timer Logo Logo::step").
long traceFrame(const std::string& line) { return std::stol(line.substr(0, line.find(' '))); }

// GoogleTest builds a new fixture for each test, so every test has its own directory and no files
// or stores pass from one to another.
class HostTest : public ::testing::Test {
protected:
    // Runs in the test's directory, so bare file names in ARGS, such as "logo.png", are found
    // again through `dir / name`.
    RunResult host(std::vector<std::string> args, const std::vector<std::string>& env = {}) {
        args.insert(args.begin(), {"--resources", SP_RESOURCE_ROOT});
        return runProgram(kHost, args, dir.path(), env);
    }
    // Headless with a store of its own in the test's directory.
    RunResult headless(std::vector<std::string> args, const std::vector<std::string>& env = {}) {
        // The save directory is the same for each call within a test, so a second headless run
        // starts from the store the first one left. Tests that need a fresh store call host() with
        // another directory.
        args.insert(args.begin(), {"--headless", "--save-dir", dir / "save"});
        return host(std::move(args), env);
    }
    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. After a parse
    // failure the test goes on with what was read, and lookups of absent keys give null. A file
    // that was never written reads as empty text and fails with "unexpected end at byte 0".
    Json dump(const std::string& name) {
        Json json;
        std::string error;
        EXPECT_TRUE(JsonReader::parse(readFile(dir / name), json, error)) << name << ": " << error;
        return json;
    }

    TempDir dir;
};

TEST_F(HostTest, HeadlessScreenshotIs800By480AndTheSameOnEveryRun) {
    // Each run has its own save directory as well as its own picture, so the second doesn't start
    // from a store that the first has changed.
    for (const std::string name : {"first", "second"}) {
        const RunResult run =
            host({"--headless", "--save-dir", dir / name, "--frames", "120", "--screenshot", name + ".png"});
        ASSERT_EQ(run.status, 0) << run.err;
    }
    const std::string first = readFile(dir / "first.png");
    // Two files that don't exist would both read as empty strings and compare equal, so the first
    // must be shown to have content.
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first, readFile(dir / "second.png"));
    const Picture picture = loadPng(dir / "first.png");
    EXPECT_EQ(picture.width, 800);
    EXPECT_EQ(picture.height, 480);
}

TEST_F(HostTest, HeadlessScreenshotShowsTheLogo) {
    const RunResult run = headless({"--frames", "30", "--screenshot", "logo.png", "--dump", "logo.json"});
    ASSERT_EQ(run.status, 0) << run.err;
    const Picture picture = loadPng(dir / "logo.png");
    ASSERT_EQ(picture.width, 800);
    // Counting stops at 16, so this passes only when the limit is reached.
    EXPECT_GE(picture.distinctColours(16), 16u) << "the logo frame should not be a flat colour";
    const Json state = dump("logo.json");
    EXPECT_EQ(state["frame"].number, 30);
    EXPECT_EQ(state["mode"].text, "headless");
    EXPECT_EQ(state["nodes"]["class"].text, "Scene");
    EXPECT_FALSE(state["runningScene"].isNull());
}

TEST_F(HostTest, ScriptDrivesTouchesAndKeysFrameExactly) {
    // Of the eight commands, the dump leaves no input entry and the tap leaves two, a "began" and
    // an "ended" on the same frame, which makes the eight entries expected below.
    writeFile(dir / "input.txt",
              "# press, drag, release, then a tap and both keys\n"
              "5 down 0 100 200\n"
              "7 move 0 150.5 200   # half a point to the right of 150\n"
              "\n"
              "9 up 0 150.5 210\n"
              "10 dump mid.json\n"
              "12 tap 400 240\n"
              "12 key back\n"
              "14 key menu\n"
              "16 down 3 -10 500\n");
    const RunResult run = headless({"--script", "input.txt", "--frames", "30", "--dump", "end.json"});
    ASSERT_EQ(run.status, 0) << run.err;
    // The same input (a fresh store included) gives the same bytes.
    const std::string endBytes = readFile(dir / "end.json");
    // Needs "save2" because the first run has already written to the store in "save".
    ASSERT_EQ(host({"--headless", "--save-dir", dir / "save2", "--script", "input.txt", "--frames", "30", "--dump",
                    "again.json"})
                  .status,
              0);
    EXPECT_EQ(readFile(dir / "again.json"), endBytes);

    struct Expected {
        int frame;
        const char* event;
        int id;  // -1: a key, no touches
        double x, y;
    };
    // Entries that share a frame keep the order of the script: on frame 12 both halves of the tap
    // come before the key.
    const Expected expected[] = {
        {5, "began", 0, 100, 200}, {7, "moved", 0, 150.5, 200}, {9, "ended", 0, 150.5, 210},
        {12, "began", 0, 400, 240}, {12, "ended", 0, 400, 240}, {12, "back", -1, 0, 0},
        {14, "menu", -1, 0, 0},    {16, "began", 3, -10, 500},
    };
    const Json end = dump("end.json");
    EXPECT_EQ(end["frame"].number, 30);
    const Json& input = end["input"];
    ASSERT_EQ(input.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE("input " + std::to_string(i));
        const Expected& e = expected[i];
        EXPECT_EQ(input[i]["frame"].number, e.frame);
        EXPECT_EQ(input[i]["event"].text, e.event);
        EXPECT_EQ(input[i]["source"].text, "script");
        if (e.id < 0) {
            EXPECT_FALSE(input[i].has("touches"));
            continue;
        }
        ASSERT_EQ(input[i]["touches"].size(), 1u);
        EXPECT_EQ(input[i]["touches"][0]["id"].number, e.id);
        // Exact comparison works here because 150.5 and the whole numbers have exact binary
        // values.
        EXPECT_EQ(input[i]["touches"][0]["x"].number, e.x);
        EXPECT_EQ(input[i]["touches"][0]["y"].number, e.y);
    }

    // A dump at frame 10 sees the state after frames 0..9: the first three inputs only.
    const Json mid = dump("mid.json");
    EXPECT_EQ(mid["frame"].number, 10);
    EXPECT_EQ(mid["input"].size(), 3u);
}

// Frames while the application is in the background run nothing, so everything the engine traces
// after the background arrives exactly as many frames later as the background lasted.
TEST_F(HostTest, BackgroundHoldsTheGameForExactlyTheScriptedFrames) {
    // Must be passed explicitly, as runProgram strips every inherited SILENTPETAL_ variable.
    const std::vector<std::string> trace{"SILENTPETAL_TRACE=1"};
    ASSERT_EQ(headless({"--frames", "150", "--dump", "plain.json"}, trace).status, 0);
    writeFile(dir / "pause.txt", "20 background\n50 dump away.json\n80 foreground\n");
    const RunResult run = headless({"--frames", "150", "--script", "pause.txt", "--dump", "paused.json"}, trace);
    ASSERT_EQ(run.status, 0) << run.err;

    // Script frame 20 is trace frame 21: frames 21..80 of the second run are stopped.
    const Json plain = dump("plain.json");
    const Json paused = dump("paused.json");
    std::vector<std::string> expected;
    for (const Json& line : plain["trace"].items) {
        const long frame = traceFrame(line.text);
        // The upper limit is 90 because 90 + 60 is 150, the last frame of the paused run; later
        // lines would have no counterpart there. A line "49 timer Logo Logo::step" becomes "109
        // timer Logo Logo::step".
        if (frame > 20 && frame <= 90)
            expected.push_back(std::to_string(frame + 60) + line.text.substr(line.text.find(' ')));
    }
    ASSERT_FALSE(expected.empty()) << "the first run should trace timers after frame 20";
    std::vector<std::string> actual;
    // Takes in frames 21 to 80 too, so one line traced during the pause is enough to break the
    // equality.
    for (const Json& line : paused["trace"].items)
        if (traceFrame(line.text) > 20) actual.push_back(line.text);
    EXPECT_EQ(actual, expected);

    // Frame 50 lies inside the pause from 20 to 80, while the final dump comes after the return to
    // the foreground.
    EXPECT_FALSE(dump("away.json")["animating"].boolean);
    EXPECT_TRUE(paused["animating"].boolean);
}

TEST_F(HostTest, SetWritesStoreKeysThatTheDumpShowsAndTheSaveKeeps) {
    RunResult run = headless({"--set", "PCONTROLMODEL=2", "--set", "ISJIAOXUE=false", "--frames", "1", "--dump",
                              "first.json"});
    ASSERT_EQ(run.status, 0) << run.err;
    const Json first = dump("first.json");
    EXPECT_TRUE(first["store"]["persistent"].boolean);
    EXPECT_EQ(first["store"]["keys"]["PCONTROLMODEL"].text, "2");
    EXPECT_EQ(first["store"]["keys"]["ISJIAOXUE"].text, "false");

    // The same save directory again, without --set: the keys are still there.
    run = headless({"--frames", "1", "--dump", "second.json"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(dump("second.json")["store"]["keys"]["PCONTROLMODEL"].text, "2");
}

TEST_F(HostTest, SeedAndDateReachTheDump) {
    // Calls host() so that no --save-dir is added, which the store check at the end relies on.
    // With zero frames the dump shows the state at the start.
    const RunResult run = host({"--headless", "--seed", "77", "--date", "2024-03-05", "--frames", "0", "--dump",
                                "start.json"});
    ASSERT_EQ(run.status, 0) << run.err;
    const Json start = dump("start.json");
    EXPECT_EQ(start["seed"].number, 77);
    EXPECT_EQ(start["date"].text, "2024-03-05");
    // Without --save-dir a headless run keeps its store in memory.
    EXPECT_FALSE(start["store"]["persistent"].boolean);
}

TEST_F(HostTest, BadOptionsExitWithStatus2AndTheUsage) {
    const std::vector<std::vector<std::string>> cases = {
        {"--bogus"},
        {"-x"},
        {"--version=1"},
        {"stray"},
        {"--frames"},
        {"--frames", "-1"},
        {"--frames", "ten"},
        {"--frames", "1", "--frames", "2"},
        {"--level", "0"},
        {"--level", "31"},
        {"--tutorial", "4"},
        {"--level", "3", "--tutorial", "1"},
        {"--date", "2024-02-30"},
        {"--date", "yesterday"},
        {"--seed", "-3"},
        {"--set", "NOVALUE"},
        {"--set", "TWO WORDS=1"},
        {"--headless=yes"},
        {"--screenshot", ""},
        {"--resources", "/nonexistent/silentpetal"},
        {"--record"},
        {"--record", ""},
        {"--record", "a.txt", "--record", "b.txt"},
    };
    for (const auto& args : cases) {
        std::vector<std::string> all{"--headless"};
        all.insert(all.end(), args.begin(), args.end());
        const RunResult run = runProgram(kHost, all, dir.path());
        SCOPED_TRACE(args[0] + (args.size() > 1 ? " " + args[1] : ""));
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find("usage: "), std::string::npos) << run.err;
    }
}

TEST_F(HostTest, HelpPrintsTheUsageAndSucceeds) {
    for (const char* flag : {"--help", "-h"}) {
        SCOPED_TRACE(flag);
        const RunResult run = host({flag});
        EXPECT_EQ(run.status, 0);
        EXPECT_TRUE(run.err.empty()) << run.err;
        for (const char* item : {"--script FILE", "--record FILE", "steer DX DY", "skill N", "dt SECONDS", "end",
                                 "seed N", "launch menu|level N|tutorial STAGE", "store memory", "set KEY=VALUE",
                                 "--version", "-h, --help", "--option=VALUE"})
            EXPECT_NE(run.out.find(item), std::string::npos) << item;
    }
}

TEST_F(HostTest, VersionPrintsTheProjectVersionAndSucceeds) {
    const RunResult run = runProgram(kHost, {"--version"}, dir.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, std::string("silentpetal ") + SP_PROJECT_VERSION + "\n");
    EXPECT_TRUE(run.err.empty()) << run.err;
}

TEST_F(HostTest, OptionValuesMayFollowAnEqualsSign) {
    const RunResult joined = headless({"--frames=10", "--seed=7", "--dump=joined.json"});
    ASSERT_EQ(joined.status, 0) << joined.err;
    const RunResult apart = headless({"--frames", "10", "--seed", "7", "--dump", "apart.json"});
    ASSERT_EQ(apart.status, 0) << apart.err;
    const Json state = dump("joined.json");
    EXPECT_EQ(state["frame"].number, 10);
    EXPECT_EQ(state["seed"].number, 7);
    EXPECT_EQ(readFile(dir / "joined.json"), readFile(dir / "apart.json"));
}

TEST_F(HostTest, MalformedScriptLinesNameTheFileAndLine) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"5 jump 1 2\n", "bad.txt:1:"},
        {"# fine\nfive tap 1 2\n", "bad.txt:2:"},
        {"5 down 0 1\n", "bad.txt:1:"},
        {"5 down -1 1 2\n", "bad.txt:1:"},
        {"5 tap 1 north\n", "bad.txt:1:"},
        {"5 key home\n", "bad.txt:1:"},
        {"5 background now\n", "bad.txt:1:"},
        {"5 screenshot\n", "bad.txt:1:"},
        {"5 resize 0 480\n", "bad.txt:1:"},
        {"5 resize 800\n", "bad.txt:1:"},
        {"5 fullscreen now\n", "bad.txt:1:"},
        {"5 key start\n", "bad.txt:1:"},
        {"10 tap 1 1\n5 tap 1 1\n", "bad.txt:2:"},
    };
    for (const auto& [text, where] : cases) {
        SCOPED_TRACE(text);
        writeFile(dir / "bad.txt", text);
        const RunResult run = headless({"--script", "bad.txt"});
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find(where), std::string::npos) << run.err;
    }
    const RunResult missing = headless({"--script", "missing.txt"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("missing.txt"), std::string::npos) << missing.err;
}

// An output that cannot be written, or only in part (a full disk), fails the run with status 1
// and a log line naming it; the other outputs are still written.
TEST_F(HostTest, OutputsThatCannotBeWrittenExitWithStatus1) {
    const bool haveDevFull = fs::exists("/dev/full");
    struct Case {
        std::vector<std::string> args;
        const char* logged;
    };
    const std::vector<Case> cases = {
        {{"--screenshot", "/dev/full", "--dump", "ok.json"}, "screenshot \"/dev/full\""},
        {{"--screenshot", "missing/shot.png", "--dump", "ok.json"}, "screenshot \"missing/shot.png\""},
        {{"--dump", "/dev/full", "--screenshot", "ok.png"}, "dump \"/dev/full\""},
    };
    writeFile(dir / "shot.txt", "20 screenshot /dev/full\n");
    for (const Case& c : cases) {
        if (!haveDevFull && c.args[1] == "/dev/full") continue;
        SCOPED_TRACE(c.args[1]);
        std::vector<std::string> args{"--frames", "30"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const RunResult run = headless(args);
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_NE(run.err.find(c.logged), std::string::npos) << run.err;
        EXPECT_FALSE(readFile(dir / c.args[3]).empty()) << "the other output is still written";
    }
    if (!haveDevFull) return;
    const RunResult scripted = headless({"--script", "shot.txt", "--frames", "30"});
    EXPECT_EQ(scripted.status, 1) << scripted.err;
    EXPECT_NE(scripted.err.find("screenshot \"/dev/full\""), std::string::npos) << scripted.err;
}

// The node of class CLASS whose "text" is TEXT, anywhere under NODE; null when there is none.
const Json* findText(const Json& node, const std::string& cls, const std::string& text) {
    if (node["class"].text == cls && node["text"].text == text) return &node;
    for (const Json& child : node["children"].items)
        if (const Json* found = findText(child, cls, text)) return found;
    return nullptr;
}

// A good save in a folder that cannot be written, or on a full disk: the player keeps the saved
// progress for the session, the main menu says that it cannot be saved, the log says why in plain
// words, and the save is left exactly as it was. Both are made in a private mount namespace (a
// read-only bind mount, a small full tmpfs); where that is not allowed the folder is made
// read-only by its mode, which binds only a user other than root.
TEST_F(HostTest, ASaveThatCannotBeWrittenIsReadAndTheMenuSaysSo) {
    const std::string save = dir / "save";
    ASSERT_EQ(headless({"--set", "NEILI=777", "--set", "PassGuan=5", "--frames", "1"}).status, 0);
    const std::string saved = readFile(save + "/store.sqlite");
    ASSERT_FALSE(saved.empty());
    const bool namespaces = runProgram("/usr/bin/unshare", {"-m", "true"}, dir.path()).status == 0;
    const bool root = ::geteuid() == 0;

    struct Case {
        const char* name;
        std::string prepare;  // shell lines run in the namespace before the host
        const char* reason;
    };
    const std::string disk = dir / "disk";
    const std::vector<Case> cases = {
        {"folder not writable", "mount --bind " + save + " " + save + " && mount -o remount,ro,bind " + save,
         "the folder "},
        {"disk full",
         "mkdir -p " + disk + " && mount -t tmpfs -o size=256k tmpfs " + disk + " && cp " + save +
             "/store.sqlite " + disk + "/ && (dd if=/dev/zero of=" + disk + "/fill bs=4k 2>/dev/null; true)",
         "is full"},
    };
    const int menuFrame = 240;  // the logo's 1.6 s and the 1 s fade to the menu, and a little
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = c.prepare.find("tmpfs") != std::string::npos ? disk : save;
        const std::string host = kHost + " --resources " + SP_RESOURCE_ROOT + " --headless --save-dir " + folder +
                                 " --frames " + std::to_string(menuFrame) + " --dump " + (dir / "menu.json");
        RunResult run;
        if (namespaces) {
            run = runProgram("/usr/bin/unshare", {"-m", "sh", "-c", c.prepare + " && " + host}, dir.path());
        } else if (!root && folder == save) {
            fs::permissions(save, fs::perms::owner_read | fs::perms::owner_exec);
            run = headless({"--frames", std::to_string(menuFrame), "--dump", "menu.json"});
            fs::permissions(save, fs::perms::owner_all);
        } else {
            continue;  // nothing here can make the folder read-only or the disk full
        }
        ASSERT_EQ(run.status, 0) << run.err;
        const Json state = dump("menu.json");
        EXPECT_FALSE(state["store"]["persistent"].boolean);
        EXPECT_EQ(state["store"]["keys"]["NEILI"].text, "777") << "the saved progress is loaded";
        EXPECT_EQ(state["store"]["keys"]["PassGuan"].text, "5");
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
        EXPECT_NE(findText(state["nodes"], "Label", kSaveNoteText), nullptr) << "the menu shows the note";
        EXPECT_TRUE(sameFile(readFile(save + "/store.sqlite"), saved));
    }

    // The same save where it can be written: no note.
    const RunResult writable = headless({"--frames", std::to_string(menuFrame), "--dump", "menu.json"});
    ASSERT_EQ(writable.status, 0) << writable.err;
    const Json state = dump("menu.json");
    EXPECT_TRUE(state["store"]["persistent"].boolean);
    EXPECT_EQ(state["store"]["keys"]["NEILI"].text, "777");
    EXPECT_EQ(findText(state["nodes"], "Label", kSaveNoteText), nullptr);
}

// The window host on a real X server. SDL unloads the X libraries when it quits, so their own
// allocations would read as leaks of an unknown module in a sanitizer build; the dummy-driver test
// below keeps the leak check for the host's own code.
TEST_F(HostTest, WindowOpensAndDrawsUnderXvfb) {
    const fs::path xvfb = "/usr/bin/xvfb-run";
    if (!fs::exists(xvfb)) GTEST_SKIP() << "xvfb-run is not installed";
    // The child is xvfb-run, which starts the host and passes on its exit status. With -a it looks
    // for a free display number, so parallel runs don't collide, and -s hands the screen size to
    // the server. The x11 driver is forced so that SDL doesn't choose another one.
    const RunResult run =
        runProgram(xvfb.string(),
                   {"-a", "-s", "-screen 0 1024x768x24", kHost, "--resources", SP_RESOURCE_ROOT, "--save-dir",
                    dir / "save", "--frames", "30", "--screenshot", "window.png", "--dump", "window.json"},
                   dir.path(), {"SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER=x11", "ASAN_OPTIONS=detect_leaks=0"});
    ASSERT_EQ(run.status, 0) << run.err;
    const Picture picture = loadPng(dir / "window.png");
    ASSERT_EQ(picture.width, 800) << "no screenshot from the window renderer";
    EXPECT_EQ(picture.height, 480);
    EXPECT_FALSE(picture.allBlack());
    const Json state = dump("window.json");
    EXPECT_EQ(state["mode"].text, "window");
    EXPECT_EQ(state["frame"].number, 30);
}

// The same window loop on SDL's dummy video driver: no display at all.
TEST_F(HostTest, WindowLoopRunsOnTheDummyVideoDriver) {
    // Without --headless the host takes its window path, and the dummy drivers stand in for
    // display and sound.
    const RunResult run = host({"--save-dir", dir / "save", "--frames", "30", "--screenshot", "dummy.png"},
                               {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_FALSE(loadPng(dir / "dummy.png").allBlack());
}

}  // namespace
}  // namespace e2e
