// Players mod resource files and copies get cut short. Every file of resources/ is removed in turn,
// and every file is also replaced by a cut-short copy; each time the game plays the screens that
// read the file (the menu and its pop-ups into the first tutorial stage, the other tutorial stages,
// the level select with its reward and shop, every level with its intro tap, pause, shop and
// joystick). Nothing may crash, and a log line that a normal run does not write must name the file.
//
// A cut copy keeps the first half of the file. Half a sound is still a good, shorter sound, so
// sounds are cut inside their header instead. Half a table is a good, shorter table whose missing
// cells read as empty, which the reader cannot tell from a short table: for tables only "no crash"
// is checked.
//
// Which flow reads which file is not written down here: a first run of every flow over a private
// copy of the resources watches the files it opens (inotify), so the test follows the game as it
// grows. Files are removed a few at a time from the flow that reads them first; a file whose group
// run does not name it is run again alone, where its flow is the normal one up to its first read.
#include <gtest/gtest.h>

#include <SDL.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "state/Data.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/font.h"
#include "engine/kvstore.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/random.h"
#include "engine/renderer.h"
#include "engine/runtime.h"
#include "engine/scene.h"

namespace {

namespace fs = std::filesystem;

// Files removed together in one run of their flow.
constexpr std::size_t kGroupSize = 8;

std::string extensionOf(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}
bool isSound(const std::string& name) { return extensionOf(name) == ".mp3" || extensionOf(name) == ".wav"; }

std::string cutShort(const std::string& name, const std::string& bytes) {
    return bytes.substr(0, isSound(name) ? std::min<std::size_t>(16, bytes.size() / 2) : bytes.size() / 2);
}
bool namedWhenCut(const std::string& name) { return extensionOf(name) != ".csv"; }

// Groups of at most kGroupSize files of one flow. Maps and tables go alone: without them the flow
// stops before it reads the rest.
std::vector<std::vector<std::string>> groupsOf(const std::vector<std::string>& names) {
    std::vector<std::vector<std::string>> groups;
    std::vector<std::string> group;
    for (const std::string& name : names) {
        if (extensionOf(name) == ".tmx" || extensionOf(name) == ".csv") {
            groups.push_back({name});
            continue;
        }
        group.push_back(name);
        if (group.size() == kGroupSize) groups.push_back(std::move(group)), group.clear();
    }
    if (!group.empty()) groups.push_back(std::move(group));
    return groups;
}

// --- Flows ----------------------------------------------------------------------------------------

// Script lines as the host takes them ("FRAME tap X Y", "FRAME key back", "FRAME background", ...)
// plus "FRAME ninja" and "FRAME boss": a tap on the ninja or on the first boss wherever they stand
// (the level layer, tag 1010, holds the map; the ninja is its child 666, bosses are of class Boss).
struct Step {
    int frame = 0;
    std::string command;
    int id = 0;  // down, move, up
    float x = 0;
    float y = 0;
};

std::vector<Step> parseSteps(const std::string& text) {
    std::vector<Step> steps;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        Step step;
        words >> step.frame >> step.command;
        if (step.command == "key") words >> step.command;
        if (step.command == "down" || step.command == "move" || step.command == "up") words >> step.id;
        words >> step.x >> step.y;
        steps.push_back(step);
    }
    return steps;
}

struct Flow {
    std::string name;
    LaunchRequest launch;
    std::vector<std::pair<std::string, std::string>> store;  // written before the start
    std::string script;
    int frames = 0;
};

// The menu: settings (both toggles), about, help, the exit question cancelled, then the start:
// the intro comic (first start), skipped, into the first tutorial stage, its dialogues tapped on.
const char* const kMenuScript = R"(
400 tap 56 37
520 tap 500 120
540 tap 300 120
560 tap 300 260
580 tap 500 260
600 key back
640 tap 148 37
760 key back
800 tap 246 37
920 tap 750 430
960 key back
1080 tap 490 160
1120 tap 403 94
1260 tap 750 430
1500 tap 400 240
1540 ninja
1580 tap 400 240
1620 tap 400 240
1660 tap 400 240
1700 tap 600 300
1740 key back
)";

// A tutorial stage: its dialogues and the tap on the ninja, a joystick push, the pause layer.
const char* const kTutorialScript = R"(
200 tap 400 240
240 tap 400 240
280 ninja
320 tap 400 240
360 tap 400 240
400 down 1 110 100
420 move 1 170 100
480 up 1 170 100
520 tap 400 240
560 tap 45 445
700 tap 361 227
720 tap 361 227
740 tap 280 227
)";

// The level select with five levels open (so every gate still has its lock): the day's reward,
// the shop's two views, a purchase and an upgrade, closed; the exit back to the menu.
const char* const kSelectScript = R"(
400 tap 403 94
560 tap 400 80
640 tap 50 430
780 tap 685 250
800 tap 190 270
820 tap 685 300
840 tap 317 280
880 tap 720 400
960 tap 750 430
)";

// A level: the first-begin shop's start button, the tap on the ninja, the pause layer (music
// twice, continue), the shop from the level, the joystick, going to the background and back (the
// pause layer again), a while of play.
const char* const kLevelScript = R"(
60 tap 690 80
200 ninja
240 tap 45 445
380 tap 361 227
400 tap 361 227
420 tap 280 227
460 tap 750 430
600 tap 685 250
620 tap 720 400
700 down 1 110 100
720 move 1 170 130
800 move 1 60 100
880 up 1 60 100
900 background
910 foreground
1040 tap 280 227
1300 key back
)";

// Level 1 in tap mode, walking at the boss until she gets him or the guard gets her; then the
// buttons of the success screen (draw, continue) or of the failure screen (revive).
std::string bossHuntScript() {
    std::string script = "60 tap 690 80\n200 ninja\n";
    for (int frame = 240; frame <= 1800; frame += 30) script += std::to_string(frame) + " boss\n";
    return script + "1900 tap 535 125\n2100 tap 580 360\n2200 tap 320 96\n2300 tap 400 240\n";
}

// Level 1 left alone until its time runs out (121 s); the failure screen's revive, then the pause
// layer's quit.
const char* const kTimeOutScript = R"(
60 tap 690 80
200 ninja
7600 tap 320 96
7800 tap 45 445
7950 tap 519 227
)";

// A file belongs to the first flow that reads it, so the short flows come first: level 1 takes the
// files every level and stage loads, the menu keeps only its own.
std::vector<Flow> allFlows() {
    std::vector<Flow> flows;
    flows.push_back({"level 1", {1, 0}, {{"NEILI", "9000"}}, kLevelScript, 1340});
    flows.push_back({"select",
                     {},
                     {{"isFirstGame", "false"}, {"ISJIAOXUE", "false"}, {"PassGuan", "5"}, {"NEILI", "9000"},
                      {"GUAN1", "3"}, {"GUAN2", "1"}},
                     kSelectScript,
                     1000});
    for (int stage = 1; stage <= 3; ++stage)
        flows.push_back({"tutorial " + std::to_string(stage), {0, stage}, {}, kTutorialScript, 800});
    flows.push_back({"menu", {}, {}, kMenuScript, 1800});
    flows.push_back({"level 1 boss hunt", {1, 0}, {{"PCONTROLMODEL", "2"}}, bossHuntScript(), 2400});
    flows.push_back({"level 1 time-out", {1, 0}, {}, kTimeOutScript, 8100});
    for (int level = 2; level <= 30; ++level)
        flows.push_back({"level " + std::to_string(level), {level, 0}, {{"NEILI", "9000"}}, kLevelScript, 1340});
    return flows;
}

// --- Running a flow -------------------------------------------------------------------------------

// Where the ninja (or the first boss) stands on the screen, if a level is running.
bool figurePoint(engine::Runtime& runtime, bool boss, engine::Point& out) {
    engine::Node* level = runtime.nodeByTags({1010});
    if (!level) return false;
    for (engine::Node* map : level->children()) {
        if (map->className() != "TmxMapNode") continue;
        engine::Node* figure = nullptr;
        if (!boss) figure = engine::Runtime::nodeByTags(map, {666});
        for (engine::Node* child : map->children())
            if (boss && !figure && child->className() == "Boss") figure = child;
        if (!figure) return false;
        out = map->localToWorld().apply(figure->position());
        return true;
    }
    return false;
}

void apply(engine::Runtime& runtime, const Step& step) {
    const auto& c = step.command;
    if (c == "tap") {
        runtime.tap(step.x, step.y);
    } else if (c == "ninja" || c == "boss") {
        engine::Point p;
        if (figurePoint(runtime, c == "boss", p)) runtime.tap(p.x, p.y);
    } else if (c == "down") {
        runtime.touchDown(step.id, step.x, step.y);
    } else if (c == "move") {
        runtime.touchMove(step.id, step.x, step.y);
    } else if (c == "up") {
        runtime.touchUp(step.id, step.x, step.y);
    } else if (c == "back") {
        runtime.keyBack();
    } else if (c == "menu") {
        runtime.keyMenu();
    } else if (c == "background") {
        runtime.background();
    } else if (c == "foreground") {
        runtime.foreground();
    }
}

// One run of FLOW over the resources in ROOT, with a fresh store in memory (saves on disk would
// cost a sync each); returns the captured log. Sounds are only read by the mixer backend (on the
// silent device), which costs time to open and close, so runs that change no sound keep the
// recording one.
std::vector<std::string> play(const Flow& flow, const fs::path& root, bool readSounds) {
    engine::Files::setResourceRoot(root.string());
    engine::KeyValueStore& store = engine::KeyValueStore::shared();
    store.close();
    for (const auto& [key, text] : flow.store) store.setText(key, text);
    Data::shareData()->init();
    engine::Random::seedAll(1);
    engine::Calendar::setFixedDate(engine::Date{2024, 3, 1});
    if (readSounds) {
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
        engine::Audio::setInstance(engine::createMixerAudio());
    }
    engine::clearCapturedLog();
    {
        engine::Runtime runtime;
        AppDelegate::setLaunchRequest(flow.launch);
        runtime.startRenderer(800, 480, createGameApplication);
        const std::vector<Step> steps = parseSteps(flow.script);
        std::size_t next = 0;
        for (int frame = 0; frame < flow.frames && !runtime.ended(); ++frame) {
            for (; next < steps.size() && steps[next].frame == frame; ++next) apply(runtime, steps[next]);
            runtime.stepFrame();
        }
        runtime.shutdown();
    }
    // Fonts stay open for the process; each run starts as a fresh program would, with this root.
    engine::Fonts::shutdown();
    std::vector<std::string> log = engine::capturedLog();
    engine::Audio::setInstance(nullptr);
    AppDelegate::setLaunchRequest(LaunchRequest{});
    engine::Calendar::clearFixedDate();
    store.close();
    return log;
}

// Lines of LOG that name FILE and that the normal run of the flow does not write.
std::vector<std::string> newLinesNaming(const std::vector<std::string>& log, const std::set<std::string>& normal,
                                        const std::string& file) {
    std::vector<std::string> lines;
    for (const std::string& line : log)
        if (line.find(file) != std::string::npos && normal.count(line) == 0) lines.push_back(line);
    return lines;
}

// The files a run opened in a watched folder and its sub-folders, as paths relative to the folder.
class OpenWatch {
public:
    explicit OpenWatch(const fs::path& dir) {
        fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd_ < 0) return;
        watch(dir, "");
        for (const auto& entry : fs::recursive_directory_iterator(dir))
            if (entry.is_directory()) watch(entry.path(), fs::relative(entry.path(), dir).string() + "/");
    }
    ~OpenWatch() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool ok() const { return fd_ >= 0; }
    std::set<std::string> take() {
        std::set<std::string> names;
        alignas(inotify_event) char buffer[16384];
        for (;;) {
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n <= 0) break;
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->mask & IN_Q_OVERFLOW) overflowed_ = true;
                if (event->len > 0) names.insert(prefixes_[event->wd] + event->name);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return names;
    }
    bool overflowed() const { return overflowed_; }

private:
    void watch(const fs::path& dir, const std::string& prefix) {
        const int wd = ::inotify_add_watch(fd_, dir.c_str(), IN_OPEN);
        if (wd >= 0) prefixes_[wd] = prefix;
    }

    int fd_ = -1;
    std::map<int, std::string> prefixes_;  // watch -> its folder relative to the watched one
    bool overflowed_ = false;
};

// --- The test -------------------------------------------------------------------------------------

class MissingResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::setLogToStderr(false);
        base_ = fs::temp_directory_path() / ("sp_missing_resources_" + std::to_string(::getpid()));
        fs::remove_all(base_);
        fs::create_directories(base_);
    }
    void TearDown() override {
        engine::Files::setResourceRoot(SP_RESOURCE_ROOT);
        std::error_code ec;
        fs::remove_all(base_, ec);
    }

    // A resource folder of links to the private copy, without the REMOVED files and with the CUT
    // ones replaced by their first half.
    fs::path makeRoot(const std::vector<std::string>& removed, const std::vector<std::string>& cut) {
        const fs::path root = base_ / "root";
        std::error_code ec;
        fs::remove_all(root, ec);
        fs::create_directories(root);
        for (const std::string& name : files_) {
            if (std::find(removed.begin(), removed.end(), name) != removed.end()) continue;
            fs::create_directories((root / name).parent_path());
            if (std::find(cut.begin(), cut.end(), name) != cut.end()) {
                std::ifstream in(copy_ / name, std::ios::binary);
                std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
                std::ofstream(root / name, std::ios::binary) << cutShort(name, bytes);
            } else {
                fs::create_symlink(copy_ / name, root / name);
            }
        }
        return root;
    }

    fs::path base_;
    fs::path copy_;
    std::vector<std::string> files_;
};

TEST_F(MissingResourcesTest, EveryFileMissingOrCutShortIsNamedAndNothingCrashes) {
    // The private copy keeps the watch free of other test programs reading resources/.
    copy_ = base_ / "copy";
    fs::create_directories(copy_);
    for (auto entry = fs::recursive_directory_iterator(SP_RESOURCE_ROOT); entry != fs::recursive_directory_iterator();
         ++entry) {
        const fs::path relative = fs::relative(entry->path(), SP_RESOURCE_ROOT);
        if (entry->is_directory()) {
            // The English pictures only stand in for these files; a Chinese run never reads them.
            if (relative == "locale") {
                entry.disable_recursion_pending();
                continue;
            }
            fs::create_directories(copy_ / relative);
            continue;
        }
        ASSERT_TRUE(entry->is_regular_file()) << entry->path() << ": the test takes folders of files";
        files_.push_back(relative.string());
        fs::copy_file(entry->path(), copy_ / relative);
    }
    std::sort(files_.begin(), files_.end());
    const std::vector<Flow> flows = allFlows();

    // Normal runs: the files each flow opens, and its log.
    OpenWatch watch(copy_);
    ASSERT_TRUE(watch.ok());
    std::vector<std::set<std::string>> opened(flows.size());
    std::vector<std::set<std::string>> normalLog(flows.size());
    for (std::size_t i = 0; i < flows.size(); ++i) {
        watch.take();
        const std::vector<std::string> log = play(flows[i], copy_, true);
        opened[i] = watch.take();
        normalLog[i] = std::set<std::string>(log.begin(), log.end());
        for (const std::string& line : log)
            EXPECT_EQ(line.find("cannot read resource"), std::string::npos) << flows[i].name << ": " << line;
    }
    ASSERT_FALSE(watch.overflowed());

    // Each file goes with the first flow that opens it; kinds stay together, so sounds share runs.
    std::vector<std::vector<std::string>> owned(flows.size());
    std::vector<std::string> unread;
    for (const std::string& name : files_) {
        std::size_t i = 0;
        while (i < flows.size() && opened[i].count(name) == 0) ++i;
        if (i < flows.size())
            owned[i].push_back(name);
        else
            unread.push_back(name);
    }
    for (auto& names : owned) {
        std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
            return extensionOf(a) < extensionOf(b);
        });
    }

    // Removed, then cut short: grouped runs, and a run alone for any file a group did not name.
    int runs = 0;
    int checked = 0;
    for (const bool cut : {false, true}) {
        for (std::size_t i = 0; i < flows.size(); ++i) {
            for (const std::vector<std::string>& group : groupsOf(owned[i])) {
                const std::vector<std::string> none;
                const bool sounds = std::any_of(group.begin(), group.end(), isSound);
                const std::vector<std::string> log =
                    play(flows[i], makeRoot(cut ? none : group, cut ? group : none), sounds);
                ++runs;
                for (const std::string& name : group) {
                    ++checked;
                    if ((cut && !namedWhenCut(name)) || !newLinesNaming(log, normalLog[i], name).empty()) continue;
                    const std::vector<std::string> alone{name};
                    const std::vector<std::string> again =
                        play(flows[i], makeRoot(cut ? none : alone, cut ? alone : none), isSound(name));
                    ++runs;
                    EXPECT_FALSE(newLinesNaming(again, normalLog[i], name).empty())
                        << name << (cut ? " cut short" : " removed") << ": no log line names it (flow \""
                        << flows[i].name << "\")";
                }
            }
        }
    }

    std::string unreadList;
    for (const std::string& name : unread) unreadList += " " + name;
    std::printf("missing resources: %zu files, %d checks (removed and cut short) in %d runs of %zu flows, "
                "read by no flow (%zu):%s\n",
                files_.size(), checked, runs, flows.size(), unread.size(), unreadList.c_str());
}

}  // namespace
