// Soak: a monkey with a fixed seed plays the whole game headless for a simulated hour. It taps
// anywhere and on the buttons the screens have, drags, lands two fingers at once, presses the back
// and menu keys in bursts, sends the game to the background and back, and hammers buttons while
// scenes change. Sessions start from the logo (a fresh player and a returning one), straight in a
// level or a tutorial stage. No crash, no assertion report other than the two the game defines,
// and every engine object gone again after each session.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "state/Data.h"
#include "engine/audio.h"
#include "engine/files.h"
#include "engine/kvstore.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/random.h"
#include "engine/renderer.h"
#include "engine/ref.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "engine/touch.h"

namespace {

constexpr std::uint32_t kMonkeySeed = 0x50414b;
constexpr int kFramesPerSecond = 60;
constexpr long kTotalFrames = 60L * 60 * kFramesPerSecond;  // one simulated hour
constexpr int kSessionFrames = 5 * 60 * kFramesPerSecond;  // a session lasts at most five minutes
// The log is scanned and cleared this often, so an hour of play does not pile it up.
constexpr int kLogScanFrames = 600;

// The assertion reports the game itself defines (an animation asked for an action it does not
// have; an animation given the wrong number of pictures).
const char* const kGameAssertions[] = {"没有该动画", "Action Bitmap Num Error"};

// The screens and pop-ups counted as reached (class names of the game's layers).
const std::set<std::string> kScreens = {
    "Logo",        "Menu",        "CGLayer",      "TuichuK",      "About",          "XHelp",
    "XSetLayer",   "ChooseG",     "Loading",      "Game",         "XControlLayer",  "PauseLayer",
    "ShopLayer",   "AwardsLayer", "SuccessLayer", "FaildLayer",   "XDialogueLayer", "ZheZhaoLayer",
    "AttackedWarningLayer"};

// Points worth hitting more often than chance would (design points of the screens' buttons and
// zones): menu start, bar, settings, about, help, exit; pop-up options and close buttons; cancel on
// the exit question (its confirm, which ends the game, only by chance); the level select's first
// levels, shop and exit; the shop's tabs, items and close; the reward's collect; the level's pause,
// shop, skill buttons, joystick and ninja start; the pause layer's four buttons; the outcome
// screens' buttons.
const float kHotSpots[][2] = {
    {403, 94},  {55, 40},   {148, 37},  {246, 37},  {320, 40},  {750, 430}, {300, 260}, {500, 260},
    {300, 120}, {500, 120}, {490, 160}, {60, 62},   {170, 75},  {282, 58},  {392, 72},
    {50, 430},  {685, 300}, {685, 250}, {317, 280}, {190, 270}, {460, 270}, {190, 180}, {720, 400},
    {690, 80},  {400, 80},  {45, 445},  {765, 144}, {680, 120}, {656, 50},  {750, 50},  {360, 35},
    {520, 35},  {160, 30},  {280, 30},  {640, 30},  {400, 35},  {45, 35},   {110, 100}, {100, 100},
    {280, 227}, {361, 227}, {441, 227}, {519, 227}, {320, 96},  {480, 96},  {535, 125}, {580, 360},
    {400, 240}};

// How a session starts.
struct Start {
    const char* name;
    LaunchRequest launch;
    bool returningPlayer;  // comic seen, tutorial done, levels open, inner force to spend
    int controlModel;      // 1 joystick, 2 tap-to-move
    bool calm;             // keys and the background are rare, so a level runs long enough to end
};

const Start kStarts[] = {
    {"fresh player", {}, false, 1, false},      {"returning player", {}, true, 1, false},
    {"level", {1, 0}, true, 1, false},          {"tutorial", {0, 1}, false, 1, false},
    {"returning player", {}, true, 2, false},   {"level, tap mode", {1, 0}, false, 2, false},
    {"calm level, tap mode", {1, 0}, true, 2, true}, {"calm tutorial", {0, 1}, false, 1, true},
};

struct Figures {
    long frames = 0;
    long touches = 0;
    long keys = 0;
    long backgrounds = 0;
    long sceneChanges = 0;
    int sessions = 0;
    std::set<std::string> screens;
    std::set<std::string> gameAssertions;
};

// Where the ninja (or the first boss) stands on the screen, if a level is running (the level
// layer, tag 1010, holds the map; the ninja is its child 666, bosses are of class Boss).
bool figurePoint(engine::Runtime& runtime, bool boss, engine::Point& out) {
    engine::Node* level = runtime.nodeByTags({1010});
    if (!level) return false;
    for (engine::Node* map : level->children()) {
        if (map->className() != "TmxMapNode") continue;
        engine::Node* figure = boss ? nullptr : engine::Runtime::nodeByTags(map, {666});
        for (engine::Node* child : map->children())
            if (boss && !figure && child->className() == "Boss") figure = child;
        if (!figure) return false;
        out = map->localToWorld().apply(figure->position());
        return true;
    }
    return false;
}

// The monkey: queued inputs per frame, drawn from one seeded stream.
class Monkey {
public:
    explicit Monkey(std::uint32_t seed) : rng_(seed) {}

    int uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }

    engine::Point anywhere() {
        return engine::Point(static_cast<float>(uniform(0, 800)), static_cast<float>(uniform(0, 480)));
    }
    engine::Point hotSpot() {
        const auto& spot = kHotSpots[uniform(0, static_cast<int>(std::size(kHotSpots)) - 1)];
        return engine::Point(spot[0] + static_cast<float>(uniform(-8, 8)), spot[1] + static_cast<float>(uniform(-8, 8)));
    }
    engine::Point somewhere() { return chance(0.45) ? hotSpot() : anywhere(); }

    // Plans what happens from frame NOW on (called once per frame).
    void plan(long now) {
        if (!chance(0.09)) return;
        int roll = uniform(0, 99);
        // A calm player seldom leaves the screen: keys and trips to the background become taps.
        if (calm_ && roll >= 80 && !chance(0.1)) roll = 0;
        if (roll < 50) {
            const engine::Point p = somewhere();
            at(now, [p](engine::Runtime& rt) { rt.tap(p.x, p.y); }, Kind::Touch);
        } else if (roll < 64) {
            drag(now, uniform(0, 3), somewhere(), uniform(2, 90));
        } else if (roll < 71) {
            twoFingers(now);
        } else if (roll < 74) {
            // The tap on the ninja that starts a level, or in tap mode a walk to the boss.
            const bool boss = chance(0.4);
            at(now, [boss](engine::Runtime& rt) {
                engine::Point p;
                if (figurePoint(rt, boss, p)) rt.tap(p.x, p.y);
            }, Kind::Touch);
        } else if (roll < 80) {
            // Taps in consecutive frames on one spot: a button pressed while its scene changes.
            const engine::Point p = hotSpot();
            for (int i = 0, n = uniform(2, 6); i < n; ++i)
                at(now + i * uniform(1, 4), [p](engine::Runtime& rt) { rt.tap(p.x, p.y); }, Kind::Touch);
        } else if (roll < 88) {
            for (int i = 0, n = chance(0.3) ? uniform(2, 4) : 1; i < n; ++i)
                at(now + i * uniform(1, 20), [](engine::Runtime& rt) { rt.keyBack(); }, Kind::Key);
        } else if (roll < 91) {
            at(now, [](engine::Runtime& rt) { rt.keyMenu(); }, Kind::Key);
        } else if (roll < 96) {
            at(now, [](engine::Runtime& rt) { rt.background(); }, Kind::Background);
            at(now + uniform(1, 180), [](engine::Runtime& rt) { rt.foreground(); }, Kind::None);
        } else {
            // A touch the system takes away (a call comes in).
            const engine::Point p = somewhere();
            at(now, [p](engine::Runtime& rt) { rt.touchDown(5, p.x, p.y); }, Kind::Touch);
            at(now + uniform(1, 30), [p](engine::Runtime& rt) { rt.touchCancel(5, p.x, p.y); }, Kind::None);
        }
    }

    // Runs what is due at frame NOW.
    void deliver(long now, engine::Runtime& runtime, Figures& figures) {
        std::stable_sort(queue_.begin(), queue_.end(),
                         [](const Planned& a, const Planned& b) { return a.frame < b.frame; });
        while (!queue_.empty() && queue_.front().frame <= now) {
            Planned next = std::move(queue_.front());
            queue_.pop_front();
            next.input(runtime);
            figures.touches += next.kind == Kind::Touch;
            figures.touches += next.kind == Kind::TwoTouches ? 2 : 0;
            figures.keys += next.kind == Kind::Key;
            figures.backgrounds += next.kind == Kind::Background;
        }
    }

    // A new session starts with no inputs left over (touches of the old one are lost with it).
    void reset(bool calm) {
        queue_.clear();
        calm_ = calm;
    }

private:
    enum class Kind { None, Touch, TwoTouches, Key, Background };
    struct Planned {
        long frame;
        std::function<void(engine::Runtime&)> input;
        Kind kind;
    };

    void at(long frame, std::function<void(engine::Runtime&)> input, Kind kind) {
        queue_.push_back(Planned{frame, std::move(input), kind});
    }

    void drag(long now, int id, engine::Point from, int frames) {
        at(now, [id, from](engine::Runtime& rt) { rt.touchDown(id, from.x, from.y); }, Kind::Touch);
        engine::Point p = from;
        for (int f = 1; f <= frames; f += uniform(1, 6)) {
            p = engine::Point(std::clamp(p.x + static_cast<float>(uniform(-40, 40)), -20.0f, 820.0f),
                              std::clamp(p.y + static_cast<float>(uniform(-40, 40)), -20.0f, 500.0f));
            at(now + f, [id, p](engine::Runtime& rt) { rt.touchMove(id, p.x, p.y); }, Kind::None);
        }
        at(now + frames + 1, [id, p](engine::Runtime& rt) { rt.touchUp(id, p.x, p.y); }, Kind::None);
    }

    void twoFingers(long now) {
        const engine::TouchPoint a{1, somewhere()};
        const engine::TouchPoint b{2, somewhere()};
        const int hold = uniform(1, 60);
        at(now, [a, b](engine::Runtime& rt) { rt.touches(engine::TouchPhase::Began, {a, b}); }, Kind::TwoTouches);
        const engine::TouchPoint a2{1, engine::Point(a.location.x + 30, a.location.y - 20)};
        const engine::TouchPoint b2{2, engine::Point(b.location.x - 25, b.location.y + 15)};
        at(now + hold / 2 + 1, [a2, b2](engine::Runtime& rt) { rt.touches(engine::TouchPhase::Moved, {a2, b2}); },
           Kind::None);
        if (chance(0.5)) {
            at(now + hold + 1, [a2, b2](engine::Runtime& rt) { rt.touches(engine::TouchPhase::Ended, {a2, b2}); },
               Kind::None);
        } else {  // the fingers leave one after the other
            at(now + hold + 1, [a2](engine::Runtime& rt) { rt.touches(engine::TouchPhase::Ended, {a2}); }, Kind::None);
            at(now + hold + 5, [b2](engine::Runtime& rt) { rt.touches(engine::TouchPhase::Ended, {b2}); }, Kind::None);
        }
    }

    std::mt19937 rng_;
    std::deque<Planned> queue_;
    bool calm_ = false;
};

void noteScreens(engine::Node* node, int depth, std::set<std::string>& out) {
    if (!node || depth > 3) return;
    const std::string name = node->className();
    if (kScreens.count(name)) out.insert(name);
    for (engine::Node* child : node->children()) noteScreens(child, depth + 1, out);
}

// Assertion reports in the log other than the game's own; the game's own are noted.
void scanLog(Figures& figures, const std::string& session) {
    for (const std::string& line : engine::capturedLog()) {
        if (line.find("assertion failed:") == std::string::npos) continue;
        bool known = false;
        for (const char* text : kGameAssertions) {
            if (line.find(text) != std::string::npos) {
                known = true;
                figures.gameAssertions.insert(text);
            }
        }
        EXPECT_TRUE(known) << session << ": " << line;
    }
    engine::clearCapturedLog();
}

TEST(Soak, AnHourOfRandomInputAcrossTheWholeGame) {
    engine::setLogToStderr(false);
    engine::Files::setResourceRoot(SP_RESOURCE_ROOT);
    engine::Audio::setInstance(nullptr);
    Monkey monkey(kMonkeySeed);
    Figures figures;

    for (int session = 0; figures.frames < kTotalFrames; ++session) {
        const Start& start = kStarts[session % std::size(kStarts)];
        LaunchRequest launch = start.launch;
        if (launch.level) launch.level = monkey.uniform(1, 30);
        if (launch.tutorialStage) launch.tutorialStage = monkey.uniform(1, 3);
        const std::string what = "session " + std::to_string(session) + " (" + start.name +
                                 (launch.level ? " " + std::to_string(launch.level) : "") +
                                 (launch.tutorialStage ? " " + std::to_string(launch.tutorialStage) : "") + ")";

        // A store in memory: an hour of saves on disk would only measure the disk.
        engine::KeyValueStore& store = engine::KeyValueStore::shared();
        store.close();
        store.setInteger("PCONTROLMODEL", start.controlModel);
        if (start.returningPlayer) {
            store.setBool("isFirstGame", false);
            store.setBool("ISJIAOXUE", false);
            store.setInteger("PassGuan", monkey.uniform(1, 30));
            store.setInteger("NEILI", monkey.uniform(0, 50000));
            for (int level = 1; level <= 30; ++level) store.setInteger("GUAN" + std::to_string(level), monkey.uniform(0, 3));
        }
        Data::shareData()->init();
        engine::Random::seedAll(static_cast<std::uint32_t>(session + 1));
        engine::Calendar::setFixedDate(engine::Date{2024, 1 + session % 12, 1 + session % 28});
        engine::clearCapturedLog();
        monkey.reset(start.calm);

        const std::size_t liveBefore = engine::Ref::liveCount();
        {
            engine::Runtime runtime;
            AppDelegate::setLaunchRequest(launch);
            runtime.startRenderer(800, 480, createGameApplication);
            const engine::Scene* shown = runtime.runningScene();
            const long sessionEnd = std::min<long>(kSessionFrames, kTotalFrames - figures.frames);
            long frame = 0;
            for (; frame < sessionEnd && !runtime.ended(); ++frame) {
                monkey.plan(frame);
                monkey.deliver(frame, runtime, figures);
                runtime.stepFrame();
                if (runtime.runningScene() != shown) {
                    shown = runtime.runningScene();
                    ++figures.sceneChanges;
                }
                if (frame % 10 == 0) noteScreens(runtime.runningScene(), 0, figures.screens);
                if (frame % kLogScanFrames == 0) scanLog(figures, what);
                if (::testing::Test::HasFailure()) break;
            }
            figures.frames += std::max<long>(frame, 1);
            runtime.shutdown();
        }
        scanLog(figures, what);
        AppDelegate::setLaunchRequest(LaunchRequest{});
        engine::Calendar::clearFixedDate();
        store.close();
        ++figures.sessions;
        EXPECT_EQ(engine::Ref::liveCount(), liveBefore) << what << ": engine objects outlived the session";
        if (::testing::Test::HasFailure()) break;
    }

    std::string screens;
    for (const std::string& name : figures.screens) screens += " " + name;
    std::string assertions;
    for (const std::string& text : figures.gameAssertions) assertions += " \"" + text + "\"";
    std::printf("soak: %.0f simulated seconds, %ld frames, %d sessions, %ld touches, %ld keys, %ld trips to the "
                "background, %ld scene changes, %zu screens reached:%s; the game's own assertion reports:%s\n",
                static_cast<double>(figures.frames) / kFramesPerSecond, figures.frames, figures.sessions,
                figures.touches, figures.keys, figures.backgrounds, figures.sceneChanges, figures.screens.size(),
                screens.c_str(), assertions.empty() ? " none" : assertions.c_str());
    EXPECT_GE(figures.frames, kTotalFrames);
}

}  // namespace
