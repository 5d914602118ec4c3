// The save survives a killed game. Series of runs of the real host share one save folder; each run
// plays a screen flow that saves (the settings pop-up, the pause layer's music button, leaving a
// level, the shop, the daily login, --set) and is killed with SIGKILL at a planned frame or at a
// planned store write. The host's write journal (SILENTPETAL_WRITE_LOG, read through a pipe while
// the run goes on) says which writes had completed. After every kill the store must open without
// moving anything aside, and every key must hold its last completed write, or the write that was
// in flight when the process died; nothing half-written, nothing lost that had completed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/kvstore.h"
#include "engine/log.h"
#include "host_runner.h"
#include "json_reader.h"

extern char** environ;

namespace e2e {
namespace {

// Kills per series; three series make 120. A planned kill that the run does not reach (the run
// ended first) is a trial without a kill, checked all the same, and the series goes on.
constexpr int kKillsPerSeries = 40;
constexpr int kMaxTrialsPerSeries = 2 * kKillsPerSeries;
constexpr std::uint32_t kPlanSeed = 20240611;
// The pipe the journal goes through is kept small, so the host cannot run far ahead of the reader
// that decides when to kill it.
constexpr int kJournalPipeBytes = 4096;
constexpr int kJournalFd = 3;

// --- The journal ----------------------------------------------------------------------------------

struct JournalLine {
    enum class Kind { Frame, Begin, Done, Failed } kind;
    std::uint64_t frame = 0;
    std::string key;
    std::string text;
};

std::string unescape(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            ++i;
            out += text[i] == 'n' ? '\n' : text[i];
        } else {
            out += text[i];
        }
    }
    return out;
}

std::optional<JournalLine> parseLine(std::string_view line) {
    const std::size_t space = line.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    const std::string_view word = line.substr(0, space);
    const std::string_view rest = line.substr(space + 1);
    JournalLine parsed{JournalLine::Kind::Frame, 0, {}, {}};
    if (word == "frame") {
        parsed.frame = std::stoull(std::string(rest));
        return parsed;
    }
    if (word == "begin")
        parsed.kind = JournalLine::Kind::Begin;
    else if (word == "done")
        parsed.kind = JournalLine::Kind::Done;
    else if (word == "failed")
        parsed.kind = JournalLine::Kind::Failed;
    else
        return std::nullopt;
    const std::size_t keyEnd = rest.find(' ');
    if (keyEnd == std::string_view::npos) return std::nullopt;
    parsed.key = std::string(rest.substr(0, keyEnd));
    parsed.text = unescape(rest.substr(keyEnd + 1));
    return parsed;
}

// What the journal allows the store to hold: per key the last completed write and the write in
// flight (a "begin" whose end never came).
class SaveModel {
public:
    void apply(const JournalLine& line) {
        if (line.kind == JournalLine::Kind::Frame) return;
        History& h = keys_[line.key];
        if (line.kind == JournalLine::Kind::Begin) {
            h.inFlight = line.text;
            h.ever.insert(line.text);
        } else {
            if (line.kind == JournalLine::Kind::Done) h.committed = line.text;
            h.inFlight.reset();
        }
    }

    bool anyInFlight() const {
        for (const auto& [key, h] : keys_)
            if (h.inFlight) return true;
        return false;
    }

    struct Verdict {
        int lost = 0;     // a completed write is missing (older value or no value)
        int damaged = 0;  // a value that was never written
        std::vector<std::string> problems;
    };

    // Compares with what the store holds, then takes the store's state as the truth: the write in
    // flight either made it or did not, and the next run starts from exactly this.
    Verdict settle(const std::vector<std::pair<std::string, std::string>>& stored) {
        Verdict v;
        std::map<std::string, std::string> values(stored.begin(), stored.end());
        std::set<std::string> keys;
        for (const auto& [key, h] : keys_) keys.insert(key);
        for (const auto& [key, text] : values) keys.insert(key);
        for (const std::string& key : keys) {
            History& h = keys_[key];
            const auto found = values.find(key);
            const std::optional<std::string> held =
                found == values.end() ? std::nullopt : std::optional<std::string>(found->second);
            const bool ok = held == h.committed || (h.inFlight && held == h.inFlight);
            if (!ok) {
                const bool older = !held || h.ever.count(*held) > 0;
                (older ? v.lost : v.damaged) += 1;
                v.problems.push_back("\"" + key + "\" holds " + (held ? "\"" + *held + "\"" : "nothing") +
                                     ", last completed write " +
                                     (h.committed ? "\"" + *h.committed + "\"" : "none") + ", in flight " +
                                     (h.inFlight ? "\"" + *h.inFlight + "\"" : "none"));
            }
            h.committed = held;
            h.inFlight.reset();
        }
        return v;
    }

    const std::optional<std::string>* committed(const std::string& key) const {
        const auto it = keys_.find(key);
        return it == keys_.end() ? nullptr : &it->second.committed;
    }
    std::vector<std::pair<std::string, std::string>> committedValues() const {
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto& [key, h] : keys_)
            if (h.committed) out.emplace_back(key, *h.committed);
        return out;
    }

private:
    struct History {
        std::optional<std::string> committed;
        std::optional<std::string> inFlight;
        std::set<std::string> ever;
    };
    std::map<std::string, History> keys_;
};

// --- One killed run -------------------------------------------------------------------------------

// Writes before frame 0 are the --set ones; the game's own come after.
struct KillPoint {
    enum class Kind { AtFrame, InSetWrite, InGameWrite } kind = Kind::AtFrame;
    std::uint64_t n = 0;  // the frame, or the write (1-based, counted by "begin" lines of its kind)
};

struct HostRun {
    bool killed = false;       // the kill was sent
    int exitStatus = -1;       // when the host exited by itself
    int signal = 0;            // when a signal ended it
    bool writeInFlight = false;  // the kill met a write between its begin and its end
    std::optional<std::uint64_t> lastFrame;
    int setWrites = 0;
    int gameWrites = 0;
    std::vector<JournalLine> lines;
    std::string err;
};

std::vector<std::string> hostEnvironment() {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::string_view(*e).substr(0, 12) != "SILENTPETAL_") env.emplace_back(*e);
    env.push_back("SILENTPETAL_WRITE_LOG=/dev/fd/" + std::to_string(kJournalFd));
    return env;
}

// Runs the host in DIR with ARGS, reads its journal as it comes and kills it at KILL.
HostRun runAndKill(const std::vector<std::string>& args, const fs::path& dir, const KillPoint& kill) {
    HostRun run;
    int journal[2];
    if (::pipe2(journal, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe: " << std::strerror(errno);
        return run;
    }
    ::fcntl(journal[1], F_SETPIPE_SZ, kJournalPipeBytes);

    const std::string program = SP_HOST_BINARY;
    std::vector<std::string> env = hostEnvironment();
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    const std::string errPath = (dir / "host.stderr").string();
    const std::string dirText = dir.string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, journal[1], kJournalFd);
    posix_spawn_file_actions_addchdir_np(&actions, dirText.c_str());
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(journal[1]);
    if (spawned != 0) {
        ::close(journal[0]);
        ADD_FAILURE() << "cannot start " << program << ": " << std::strerror(spawned);
        return run;
    }

    // Read until the host is gone (every write end closed); the kill goes out as soon as its line
    // arrives, and what the host wrote before dying is still read afterwards.
    std::string pending;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(journal[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        pending.append(buffer, static_cast<std::size_t>(n));
        std::size_t start = 0;
        for (std::size_t end; (end = pending.find('\n', start)) != std::string::npos; start = end + 1) {
            std::optional<JournalLine> line = parseLine(std::string_view(pending).substr(start, end - start));
            if (!line) {
                ADD_FAILURE() << "bad journal line: " << pending.substr(start, end - start);
                continue;
            }
            bool due = false;
            if (line->kind == JournalLine::Kind::Frame) {
                run.lastFrame = line->frame;
                due = kill.kind == KillPoint::Kind::AtFrame && line->frame == kill.n;
            } else if (line->kind == JournalLine::Kind::Begin) {
                const int counted = run.lastFrame ? ++run.gameWrites : ++run.setWrites;
                due = kill.kind == (run.lastFrame ? KillPoint::Kind::InGameWrite : KillPoint::Kind::InSetWrite) &&
                      static_cast<std::uint64_t>(counted) == kill.n;
            }
            if (due && !run.killed) {
                ::kill(pid, SIGKILL);
                run.killed = true;
            }
            run.lines.push_back(std::move(*line));
        }
        pending.erase(0, start);
    }
    // A line cut short by the kill never finished its write(2): for a "begin" the store write had
    // not started, for a "done" it counts as in flight, which the check allows either way.
    ::close(journal[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) run.exitStatus = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
    run.err = readFile(errPath);
    return run;
}

// --- The screen flows -----------------------------------------------------------------------------

// Design points from the screens' layouts (800 x 480, origin bottom-left).
struct Scenario {
    const char* name;
    std::vector<std::string> args;  // launch options besides the common ones
    const char* script;
};

// The main menu's roll-out bar opens by itself; settings twice (sound and control toggles, closed
// by the back key and by the close button), then the start button (the intro comic the first time,
// skipped, into the first tutorial stage; the level select later).
const char* const kMenuScript = R"(# settings, toggled and closed twice, then start
400 tap 56 37
520 tap 500 120
540 tap 300 120
560 tap 500 120
580 tap 300 260
600 tap 500 260
620 tap 300 260
640 key back
700 tap 56 37
820 tap 300 120
840 tap 500 120
860 tap 500 260
880 tap 750 430
960 tap 403 94
1060 tap 750 430
1300 tap 400 240
1400 background
1410 foreground
)";

// Level 1 ("NINJA" is where she stands, read from a dump before the series): the first-begin shop
// closed by its start button; the tap on her starts play; the pause button and, later, going to
// the background open the pause layer; its music button, control mode and continue; quitting
// leaves the level (the whole record is saved) for the level select: the day's reward, the shop
// (buys, upgrades, saves on closing); then level 1 again and the back key.
const char* const kLevelScript = R"(# play, pause toggles, quit, shop, level again
60 tap 690 80
200 tap NINJA
260 tap 45 445
380 tap 361 227
400 tap 361 227
420 tap 441 227
440 tap 361 227
460 tap 280 227
520 background
530 foreground
650 tap 361 227
670 tap 361 227
690 tap 519 227
760 tap 400 80
820 tap 50 430
960 tap 685 250
980 tap 190 270
1000 tap 460 270
1020 tap 685 300
1040 tap 317 280
1060 tap 720 400
1120 tap 60 62
1400 tap NINJA
1460 key back
)";

// The menu into the level select (tutorial over, comic seen): the daily login reward, the shop,
// the exit button back to the menu, the settings.
const char* const kSelectScript = R"(# level select, reward, shop, back to the menu, settings
400 tap 403 94
560 tap 400 80
600 tap 400 80
640 tap 50 430
780 tap 685 250
800 tap 190 270
820 tap 720 400
880 tap 750 430
960 tap 490 160
1160 tap 56 37
1280 tap 500 120
1300 tap 300 260
1320 tap 300 120
1340 key back
)";

const Scenario kScenarios[] = {
    {"menu", {}, kMenuScript},
    {"level", {"--level", "1"}, kLevelScript},
    {"select", {"--set", "isFirstGame=false", "--set", "ISJIAOXUE=false"}, kSelectScript},
};

// Where level 1 puts the ninja on the screen, as "X Y", from a dump of the waiting level (the level
// layer, tag 1010, holds the map, whose child 666 is she).
std::string ninjaOnScreen(const TempDir& dir) {
    const RunResult run = runProgram(SP_HOST_BINARY,
                                     {"--resources", SP_RESOURCE_ROOT, "--headless", "--level", "1", "--frames",
                                      "190", "--dump", "probe.json"},
                                     dir.path());
    Json dump;
    std::string error;
    if (run.status != 0 || !JsonReader::parse(readFile(dir / "probe.json"), dump, error)) return "100 100";
    for (const Json& layer : dump["nodes"]["children"].items) {
        if (layer["tag"].number != 1010) continue;
        for (const Json& map : layer["children"].items) {
            if (map["class"].text != "TmxMapNode") continue;
            for (const Json& she : map["children"].items) {
                if (she["tag"].number != 666) continue;
                const double x = map["position"][0].number + map["scaleX"].number * she["position"][0].number;
                const double y = map["position"][1].number + map["scaleY"].number * she["position"][1].number;
                return std::to_string(static_cast<int>(x)) + " " + std::to_string(static_cast<int>(y));
            }
        }
    }
    return "100 100";
}

// Frames of a run: a little beyond the script's last line, so the last save is followed by play.
constexpr int kRunFrames = 1560;

// Stored texts the game reads back and writes in its own spelling: the next save of that key
// rewrites it, so the saves of every run really write (the store skips unchanged values).
std::optional<std::string> respelled(const std::string& text) {
    if (text == "true") return "1";
    if (text == "false") return "0";
    // The game spells booleans "true" and "false", so "0" and "1" are integers here.
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    if (text.size() > 1 && text[0] == '0') return text.substr(1);
    return "0" + text;
}

std::string dateOfTrial(int trial) {
    using namespace std::chrono;
    const year_month_day day{sys_days{year{2024} / January / 1} + days{trial}};
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(day.year()),
                  static_cast<unsigned>(day.month()), static_cast<unsigned>(day.day()));
    return text;
}

// A text with the characters the journal escapes, of any length the store takes.
std::string noteText(std::mt19937& rng) {
    static const char alphabet[] = "abcxyz0123456789 =\\\n\xe5\x8f\xb7";
    std::uniform_int_distribution<int> length(0, 3000);
    std::uniform_int_distribution<int> pick(0, sizeof alphabet - 2);
    std::string text(static_cast<std::size_t>(length(rng)), 'a');
    for (char& c : text) c = alphabet[pick(rng)];
    return text;
}

struct SeriesFigures {
    int trials = 0;
    int killed = 0;
    int atFrame = 0;
    int inWrite = 0;
    int inFlight = 0;
    int beforeStart = 0;
    long writesCompleted = 0;
    int damaged = 0;
    int lost = 0;
};

class CrashSafeSavesTest : public ::testing::TestWithParam<Scenario> {
protected:
    void SetUp() override { engine::setLogToStderr(false); }
    void TearDown() override { engine::KeyValueStore::setWriteObserver(nullptr); }

    // Opens a copy of what the run left (the next run must find it untouched) in this process.
    std::vector<std::pair<std::string, std::string>> openLeftStore(int& damaged, const std::string& trial) {
        for (const auto& entry : fs::directory_iterator(save)) {
            if (entry.path().filename().string().find(".damaged") != std::string::npos) {
                ADD_FAILURE() << trial << ": " << entry.path().filename() << " was moved aside";
                ++damaged;
            }
        }
        std::error_code ec;
        fs::remove_all(copy, ec);
        fs::create_directories(copy);
        for (const auto& entry : fs::directory_iterator(save))
            if (entry.is_regular_file()) fs::copy_file(entry.path(), fs::path(copy) / entry.path().filename());

        engine::clearCapturedLog();
        engine::KeyValueStore store;
        if (!store.open(copy)) {
            ADD_FAILURE() << trial << ": the store does not open: "
                          << (engine::capturedLog().empty() ? "" : engine::capturedLog().back());
            ++damaged;
        }
        if (!store.movedAsidePath().empty()) {
            ADD_FAILURE() << trial << ": the store was moved aside as " << store.movedAsidePath();
            ++damaged;
        }
        auto values = store.dump();
        store.close();
        return values;
    }

    TempDir dir;
    std::string save = dir / "save";
    std::string copy = dir / "copy";
};

TEST_P(CrashSafeSavesTest, EveryKillLeavesTheLastCompletedWriteOrTheOneInFlight) {
    const Scenario& scenario = GetParam();
    std::mt19937 plan(kPlanSeed ^ static_cast<std::uint32_t>(std::hash<std::string_view>{}(scenario.name)));
    SaveModel model;
    SeriesFigures figures;
    std::string script = scenario.script;
    if (script.find("NINJA") != std::string::npos) {
        const std::string ninja = ninjaOnScreen(dir);
        for (std::size_t at; (at = script.find("NINJA")) != std::string::npos;) script.replace(at, 5, ninja);
    }

    // Trial 0 runs without a kill and tells how many writes a run makes, to plan the kills in; any
    // run that reaches its end updates the figure (it depends on what the store held).
    int gameWrites = 0;
    for (int trial = 0; trial <= kMaxTrialsPerSeries && figures.killed < kKillsPerSeries; ++trial) {
        const bool reference = trial == 0;
        std::vector<std::string> args = {"--resources", SP_RESOURCE_ROOT, "--headless", "--save-dir", save,
                                         "--script", "script.txt", "--frames", std::to_string(kRunFrames),
                                         "--seed", std::to_string(trial + 1)};
        args.insert(args.end(), scenario.args.begin(), scenario.args.end());
        // A new calendar day each trial: the daily login check saves too.
        args.insert(args.end(), {"--date", dateOfTrial(trial)});
        // Sets that surely write: the respelled keys, the trial number and the note.
        int setWrites = 2;
        for (const auto& [key, text] : model.committedValues()) {
            if (std::optional<std::string> other = respelled(text)) {
                args.insert(args.end(), {"--set", key + "=" + *other});
                ++setWrites;
            }
        }
        args.insert(args.end(), {"--set", "NEILI=" + std::to_string(std::uniform_int_distribution<int>(0, 20000)(plan)),
                                 "--set", "crashTrial=" + std::to_string(trial), "--set", "crashNote=" + noteText(plan)});

        // Nearly half at a frame, nearly half in one of the game's writes, the rest in a --set write.
        KillPoint kill;
        const unsigned roll = plan() % 20;
        if (reference) {
            kill.n = ~std::uint64_t{0};  // never
        } else if (roll < 9) {
            kill.kind = KillPoint::Kind::AtFrame;
            kill.n = std::uniform_int_distribution<std::uint64_t>(0, kRunFrames - 1)(plan);
        } else if (roll < 18) {
            kill.kind = KillPoint::Kind::InGameWrite;
            kill.n = std::uniform_int_distribution<std::uint64_t>(1, static_cast<std::uint64_t>(gameWrites))(plan);
        } else {
            kill.kind = KillPoint::Kind::InSetWrite;
            kill.n = std::uniform_int_distribution<std::uint64_t>(1, static_cast<std::uint64_t>(setWrites))(plan);
        }
        const char* kindText = kill.kind == KillPoint::Kind::AtFrame       ? " (kill at frame "
                               : kill.kind == KillPoint::Kind::InGameWrite ? " (kill in game write "
                                                                           : " (kill in --set write ";
        const std::string what = std::string(scenario.name) + " trial " + std::to_string(trial) +
                                 (reference ? std::string(" (no kill)") : kindText + std::to_string(kill.n) + ")");

        writeFile(dir / "script.txt", script);
        HostRun run = runAndKill(args, dir.path(), kill);
        for (const JournalLine& line : run.lines) {
            model.apply(line);
            if (line.kind == JournalLine::Kind::Done) ++figures.writesCompleted;
        }
        const bool inFlight = model.anyInFlight();
        if (run.killed) {
            EXPECT_EQ(run.signal, SIGKILL) << what << "\n" << run.err;
        } else {
            EXPECT_EQ(run.exitStatus, 0) << what << " ended by itself, signal " << run.signal << "\n" << run.err;
        }
        if (!run.killed) gameWrites = std::max(run.gameWrites, 1);
        if (reference) {
            ASSERT_GE(run.gameWrites, 10) << "the " << scenario.name << " flow saves almost nothing";
        } else {
            ++figures.trials;
            if (run.killed) {
                ++figures.killed;
                ++(kill.kind == KillPoint::Kind::AtFrame ? figures.atFrame : figures.inWrite);
                figures.beforeStart += !run.lastFrame;
                figures.inFlight += inFlight;
            }
        }

        int damagedFiles = 0;
        const auto stored = openLeftStore(damagedFiles, what);
        const SaveModel::Verdict verdict = model.settle(stored);
        for (const std::string& problem : verdict.problems) ADD_FAILURE() << what << ": " << problem;
        figures.damaged += damagedFiles + verdict.damaged;
        figures.lost += verdict.lost;
        if (HasFatalFailure()) return;
    }

    // The folder itself, as the next start of the game would find it.
    {
        engine::KeyValueStore store;
        EXPECT_TRUE(store.open(save));
        EXPECT_TRUE(store.movedAsidePath().empty());
        EXPECT_EQ(store.dump(), model.committedValues());
    }

    std::printf("crash-safe saves [%s]: %d trials, %d killed (%d at a frame, %d in a write; %d before frame 0, %d "
                "with a write in flight), %ld writes completed, %d damaged, %d lost\n",
                scenario.name, figures.trials, figures.killed, figures.atFrame, figures.inWrite, figures.beforeStart,
                figures.inFlight, figures.writesCompleted, figures.damaged, figures.lost);
    EXPECT_EQ(figures.damaged, 0);
    EXPECT_EQ(figures.lost, 0);
    EXPECT_EQ(figures.killed, kKillsPerSeries) << "too many planned kills came after the end of the run";
}

INSTANTIATE_TEST_SUITE_P(Flows, CrashSafeSavesTest, ::testing::ValuesIn(kScenarios),
                         [](const ::testing::TestParamInfo<Scenario>& param) { return std::string(param.param.name); });

// The journal's source: the store reports exactly the writes that reach the file.
TEST(StoreWriteObserverTest, ReportsBeginAndDoneOfFileWritesOnly) {
    engine::setLogToStderr(false);
    TempDir dir;
    std::vector<std::string> seen;
    engine::KeyValueStore::setWriteObserver(
        [&](engine::KeyValueStore::WritePhase phase, std::string_view key, std::string_view text) {
            const char* word = phase == engine::KeyValueStore::WritePhase::Begin  ? "begin"
                               : phase == engine::KeyValueStore::WritePhase::Done ? "done"
                                                                                  : "failed";
            seen.push_back(std::string(word) + " " + std::string(key) + "=" + std::string(text));
        });
    engine::KeyValueStore memory;
    memory.setInteger("inMemory", 1);  // not a file write
    engine::KeyValueStore store;
    ASSERT_TRUE(store.open(dir / "save"));
    store.setInteger("NEILI", 7);
    store.setInteger("NEILI", 7);  // unchanged: skipped
    store.setBool("musicOnFlag", false);
    store.setText("bad key", "x");  // refused before it reaches the file
    engine::KeyValueStore::setWriteObserver(nullptr);
    store.setInteger("NEILI", 8);
    EXPECT_EQ(seen, (std::vector<std::string>{"begin NEILI=7", "done NEILI=7", "begin musicOnFlag=false",
                                              "done musicOnFlag=false"}));
}

}  // namespace
}  // namespace e2e
