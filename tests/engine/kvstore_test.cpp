/*
 * Runs KeyValueStore against real SQLite files and checks both what it answers and what it leaves
 * on disk. Tests work in temporary directories and mostly judge a store from outside: through a
 * second store opened on the same directory, through raw SQLite connections, or by comparing
 * bytes. The engine's captured log is shared state, so the fixture clears it before a test and
 * table loops clear it again before cases that look for a message. The later tests make life hard
 * for the store: damaged files, a lock held by another connection, and child processes killed
 * while they write.
 */
#include "engine/kvstore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/runtime.h"

namespace {

namespace fs = std::filesystem;
using engine::KeyValueStore;

// Owns one uniquely named directory and removes it with its contents on destruction. Copying is
// deleted because two owners of the same path would each delete it.
class TempDir {
public:
    TempDir() {
        const char* base = std::getenv("TMPDIR");
        // An unset or empty TMPDIR falls back to /tmp. mkdtemp replaces the six X characters in
        // place, which is why the pattern is a writable string.
        std::string pattern = std::string(base && base[0] ? base : "/tmp") + "/kvstore-test-XXXXXX";
        // On failure path_ stays empty; the destructor then removes nothing, and the fixture's
        // SetUp stops the test.
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        // The overload with an error code reports a failed removal there instead of throwing out
        // of a destructor.
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// A file that cannot be opened reads as an empty string, so a caller that needs it to exist has to
// check for that separately.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// What a path holds, byte for byte, directories included.
std::string snapshot(const std::string& path) {
    std::error_code ec;
    if (fs::is_directory(path, ec)) {
        // Directory iteration has no fixed order; the map sorts entries by name, so equal
        // directories give equal text. One file holding "keep me" gives "dir{inside.txt=file:keep
        // me;}".
        std::map<std::string, std::string> entries;
        for (const auto& entry : fs::directory_iterator(path, ec)) {
            entries[entry.path().filename().string()] = snapshot(entry.path().string());
        }
        std::string out = "dir{";
        for (const auto& [name, inner] : entries) out += name + "=" + inner + ";";
        return out + "}";
    }
    // The "file:" prefix below keeps an empty file ("file:") distinct from a path that does not
    // exist ("missing").
    if (!fs::exists(path, ec)) return "missing";
    return "file:" + readFile(path);
}

// sqlite3_open creates the file if it is absent, which lets the damage cases build foreign
// databases from nothing. A failed ASSERT leaves only this helper and not the calling test.
void runSql(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    // The message was allocated by SQLite and has to go back through sqlite3_free, which accepts
    // null when there was no error.
    sqlite3_free(error);
    sqlite3_close(db);
}

// A fixed seed gives the same bytes on each run, so a failing damage case can be repeated.
std::string randomBytes(std::size_t count, unsigned seed) {
    std::mt19937 rng(seed);
    std::string bytes(count, '\0');
    for (char& c : bytes) c = static_cast<char>(rng() & 0xff);
    return bytes;
}

// Compares file contents without printing kilobytes of binary on a failure.
::testing::AssertionResult sameBytes(const std::string& actual, const std::string& expected) {
    if (actual == expected) return ::testing::AssertionSuccess();
    // When one string is the beginning of the other, the loop stops at the shorter length: 4096
    // bytes against 8192 equal so far report a difference at byte 4096.
    std::size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
    return ::testing::AssertionFailure() << actual.size() << " bytes instead of " << expected.size()
                                         << ", first difference at byte " << at;
}

bool logHas(const std::string& fragment) { return engine::logContains(fragment); }

class KeyValueStoreTest : public ::testing::Test {
protected:
    // A fatal failure here makes the test framework skip the test body, so no test runs with an
    // empty directory path.
    void SetUp() override {
        engine::setLogToStderr(false);
        engine::clearCapturedLog();
        ASSERT_FALSE(temp_.path().empty());
    }
    std::string dir() const { return temp_.path(); }
    std::string file() const { return dir() + "/" + KeyValueStore::kFileName; }

    TempDir temp_;
};

TEST_F(KeyValueStoreTest, FreshStoreGivesDefaultsQuietly) {
    // Neither level of this path exists yet, so open has to create both.
    const std::string nested = dir() + "/data/silentpetal";
    KeyValueStore store;
    ASSERT_TRUE(store.open(nested));
    EXPECT_TRUE(store.isPersistent());
    EXPECT_EQ(store.filePath(), nested + "/store.sqlite");
    EXPECT_TRUE(fs::is_regular_file(store.filePath()));
    EXPECT_FALSE(fs::exists(store.filePath() + ".new"));
    EXPECT_EQ(store.getInteger("PassGuan", 1), 1);
    EXPECT_EQ(store.getInteger("GUAN30", 0), 0);
    // The defaults differ from line to line, true here and false below, which shows that the
    // caller's default comes back and not a fixed value.
    EXPECT_TRUE(store.getBool("ISJIAOXUE", true));
    EXPECT_FALSE(store.getBool("musicOnFlag", false));
    EXPECT_TRUE(store.allKeys().empty());
    EXPECT_TRUE(store.movedAsidePath().empty());
    EXPECT_TRUE(engine::capturedLog().empty());
}

TEST_F(KeyValueStoreTest, ValuesRoundTripAsTextThroughTheFile) {
    // A row sets either integer or flag, and text is the form both kinds must have in the file.
    struct Case {
        const char* key;
        std::optional<int> integer;
        std::optional<bool> flag;
        const char* text;
    };
    const std::vector<Case> cases = {
        {"PassGuan", 17, {}, "17"},          {"NEILI", 0, {}, "0"},
        {"JGDia", -3, {}, "-3"},             {"BIG", INT_MAX, {}, "2147483647"},
        {"SMALL", INT_MIN, {}, "-2147483648"}, {"ISFIRST", {}, false, "false"},
        {"musicOnFlag", {}, true, "true"},
    };
    {
        KeyValueStore store;
        ASSERT_TRUE(store.open(dir()));
        for (const Case& c : cases) {
            if (c.integer) store.setInteger(c.key, *c.integer);
            if (c.flag) store.setBool(c.key, *c.flag);
        }
        for (const Case& c : cases) {
            if (c.integer) {
                EXPECT_EQ(store.getInteger(c.key, 99), *c.integer) << c.key;
            }
            if (c.flag) {
                // The default is the opposite of the stored flag, so a key that was not found
                // cannot pass by luck. The integer checks use 99 for the same purpose, a value no
                // row stores.
                EXPECT_EQ(store.getBool(c.key, !*c.flag), *c.flag) << c.key;
            }
        }
    }
    // The first store was destroyed at the end of its block, so these values can only come from
    // the file.
    KeyValueStore again;
    ASSERT_TRUE(again.open(dir()));
    std::vector<std::pair<std::string, std::string>> expected;
    for (const Case& c : cases) {
        if (c.integer) {
            EXPECT_EQ(again.getInteger(c.key, 99), *c.integer) << c.key;
        }
        if (c.flag) {
            EXPECT_EQ(again.getBool(c.key, !*c.flag), *c.flag) << c.key;
        }
        expected.emplace_back(c.key, c.text);
    }
    // dump lists keys in byte order, where capitals come before small letters: "BIG" is first and
    // "musicOnFlag" last.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(again.dump(), expected);
    ASSERT_EQ(again.allKeys().size(), expected.size());
    EXPECT_EQ(again.allKeys().front(), "BIG");
    EXPECT_TRUE(engine::capturedLog().empty());
}

TEST_F(KeyValueStoreTest, StoredTextOfAnotherTypeReadsAsTheDefault) {
    struct Case {
        const char* text;
        std::optional<int> integer;
        std::optional<bool> flag;
    };
    // An integer is an optional minus followed by digits alone and must fit an int: "007" reads as
    // 7, while "+5", " 5" and 2147483648, one above INT_MAX, are refused. A flag is exactly
    // "true", "false", "1" or "0", so "1" is valid as both and "TRUE" as neither.
    const std::vector<Case> cases = {
        {"42", 42, {}},      {"-7", -7, {}},       {"007", 7, {}},        {"1", 1, true},
        {"0", 0, false},     {"true", {}, true},   {"false", {}, false},  {"", {}, {}},
        {" 5", {}, {}},      {"5 ", {}, {}},       {"+5", {}, {}},        {"0x10", {}, {}},
        {"12abc", {}, {}},   {"1.5", {}, {}},      {"2147483648", {}, {}}, {"-2147483649", {}, {}},
        {"TRUE", {}, {}},    {"yes", {}, {}},      {"-", {}, {}},
    };
    {
        // Opening once creates the table that the raw inserts below rely on; the block closes the
        // store before they run.
        KeyValueStore create;
        ASSERT_TRUE(create.open(dir()));
    }
    // Written behind the store's back, as an edited or older file would hold them.
    std::string sql = "BEGIN;";
    // Keys K0, K1 and so on tie each stored text to its row. Plain concatenation works because no
    // text in the table contains a quote.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        sql += "INSERT INTO store VALUES ('K" + std::to_string(i) + "', '" + cases[i].text + "');";
    }
    sql += "COMMIT;";
    runSql(file(), sql.c_str());

    KeyValueStore store;
    ASSERT_TRUE(store.open(dir()));
    // Unreadable values are not damage: the file stays in place and just the single read falls
    // back.
    EXPECT_TRUE(store.movedAsidePath().empty());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::string key = "K" + std::to_string(i);
        const Case& c = cases[i];
        engine::clearCapturedLog();
        EXPECT_EQ(store.getInteger(key, 99), c.integer.value_or(99)) << '"' << c.text << '"';
        // The complaint must appear exactly when the default was used, hence the cleared log for
        // each row.
        EXPECT_EQ(logHas("not an integer"), !c.integer) << '"' << c.text << '"';
        // Reading with both defaults tells a refused text from a stored flag: "yes" gives true and
        // then false, "1" gives true twice.
        EXPECT_EQ(store.getBool(key, true), c.flag.value_or(true)) << '"' << c.text << '"';
        EXPECT_EQ(store.getBool(key, false), c.flag.value_or(false)) << '"' << c.text << '"';
        EXPECT_EQ(logHas("not a boolean"), !c.flag) << '"' << c.text << '"';
    }
}

TEST_F(KeyValueStoreTest, WritesReachTheFileWithoutFlushOrClose) {
    KeyValueStore game;
    ASSERT_TRUE(game.open(dir()));
    game.setInteger("JGDia", 4);
    game.setBool("musicOnFlag", false);
    game.setText("PCONTROLMODEL", "2");

    // The first store stays open and unflushed here, so the second one sees only what each setter
    // put in the file by itself.
    KeyValueStore restarted;
    ASSERT_TRUE(restarted.open(dir()));
    EXPECT_EQ(restarted.getInteger("JGDia", 3), 4);
    EXPECT_FALSE(restarted.getBool("musicOnFlag", true));
    EXPECT_EQ(restarted.getInteger("PCONTROLMODEL", 1), 2);

    // Setters do not count as flushes. The counter belongs to one store object, and opening that
    // object again sets it back to zero.
    EXPECT_EQ(game.flushCount(), 0);
    game.flush();
    game.flush();
    EXPECT_EQ(game.flushCount(), 2);
    EXPECT_EQ(restarted.flushCount(), 0);
    ASSERT_TRUE(game.open(dir()));  // a restart in the same process
    EXPECT_EQ(game.flushCount(), 0);
    EXPECT_EQ(game.getInteger("JGDia", 3), 4);
}

TEST_F(KeyValueStoreTest, UnopenedStoreAndSharedInstanceLiveInMemory) {
    EXPECT_EQ(&KeyValueStore::shared(), &KeyValueStore::shared());
    KeyValueStore store;
    EXPECT_FALSE(store.isPersistent());
    EXPECT_EQ(store.saveProblem(), "") << "a store in memory by choice has nothing to report";
    store.setInteger("NEILI", 250);
    store.setBool("ISFIRST", false);
    EXPECT_EQ(store.getInteger("NEILI", 0), 250);
    EXPECT_FALSE(store.getBool("ISFIRST", true));
    // Without a file, close discards the values, and the next read returns the default.
    store.close();
    EXPECT_EQ(store.getInteger("NEILI", 0), 0);
    EXPECT_TRUE(engine::capturedLog().empty());
}

TEST_F(KeyValueStoreTest, InvalidKeysAreLoggedAndIgnored) {
    KeyValueStore store;
    ASSERT_TRUE(store.open(dir()));
    // The rows are the empty key, a space, a tab, bytes outside ASCII, one character more than the
    // limit, and an embedded null. The last needs the explicit length 7, since construction from
    // the literal alone would stop after "nul".
    const std::vector<std::string> bad = {"", "two words", "tab\tkey", "\xe5\x85\xb3\xe5\x8d\xa1", std::string(65, 'k'),
                                          std::string("nul\0key", 7)};
    for (const std::string& key : bad) {
        engine::clearCapturedLog();
        store.setInteger(key, 5);
        store.setBool(key, true);
        EXPECT_EQ(store.getInteger(key, 7), 7);
        EXPECT_FALSE(store.getBool(key, false));
        EXPECT_FALSE(store.contains(key));
        EXPECT_EQ(engine::capturedLog().size(), 4u);
        EXPECT_TRUE(logHas("invalid key"));
    }
    EXPECT_TRUE(store.allKeys().empty());

    // Quotes and semicolons are just characters of a key: keys never become SQL text.
    const std::string tricky = "x');DROP/**/TABLE/**/store;--";
    // 64 characters is the longest key accepted; the list above holds the 65-character one that is
    // refused.
    const std::string longest(64, 'k');
    store.setInteger(tricky, 8);
    store.setInteger(longest, 9);
    // An overlong value is logged and dropped as a whole, not shortened, so the key is absent
    // after reopening.
    store.setText("TOOLONG", std::string(5000, '1'));
    EXPECT_TRUE(logHas("longer than"));
    KeyValueStore again;
    ASSERT_TRUE(again.open(dir()));
    EXPECT_TRUE(again.movedAsidePath().empty());
    EXPECT_EQ(again.getInteger(tricky, 0), 8);
    EXPECT_EQ(again.getInteger(longest, 0), 9);
    EXPECT_FALSE(again.contains("TOOLONG"));
}

TEST_F(KeyValueStoreTest, DamagedStoreIsKeptAsideAndAFreshOneStarts) {
    // A real store to cut short.
    std::string real;
    {
        TempDir source;
        KeyValueStore store;
        ASSERT_TRUE(store.open(source.path()));
        for (int level = 1; level <= 30; ++level) store.setInteger("GUAN" + std::to_string(level), level % 4);
        // The padding makes the file span at least two pages of 4096 bytes, which the truncation
        // cases need in order to cut something off.
        store.setText("PADDING", std::string(3000, 'p'));
        // Closing the last connection moves the write-ahead log into the main file; only then does
        // reading that one file give the complete store.
        store.close();
        real = readFile(source.path() + "/store.sqlite");
        ASSERT_GE(real.size(), 8192u);
    }
    // The content is captured by value because the returned function outlives this call inside the
    // table.
    const auto bytes = [](std::string content) {
        return [content](const std::string& path) { writeFile(path, content); };
    };
    const auto sql = [](const char* statements) {
        return [statements](const std::string& path) { runSql(path, statements); };
    };
    // make receives the full path where the store expects its file and puts something unusable
    // there.
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
    };
    // The cases cover bytes that are not SQLite, a real store cut short, a directory in the file's
    // place, and valid databases with the wrong layout. In the second row the length 16 keeps the
    // header's closing null, and 16 + 4080 bytes fill exactly one page, so a check of the header
    // alone would not notice it. The empty file counts as damaged too, although SQLite by itself
    // would accept it as a new database.
    const std::vector<Case> cases = {
        {"random bytes", bytes(randomBytes(3000, 7))},
        {"random bytes behind the header", bytes(std::string("SQLite format 3\0", 16) + randomBytes(4080, 8))},
        {"empty file", bytes("")},
        {"header only", bytes(real.substr(0, 100))},
        {"first page only", bytes(real.substr(0, 4096))},
        {"cut inside the second page", bytes(real.substr(0, 6000))},
        {"last page missing", bytes(real.substr(0, real.size() - 4096))},
        {"directory",
         [](const std::string& path) {
             fs::create_directory(path);
             writeFile(path + "/inside.txt", "keep me");
         }},
        {"another program's database", sql("CREATE TABLE scores (name TEXT, points INTEGER);")},
        {"store table of another layout", sql("CREATE TABLE store (k INTEGER PRIMARY KEY, v BLOB, extra);")},
        {"store is a view", sql("CREATE TABLE t (key TEXT PRIMARY KEY, value TEXT);"
                                "CREATE VIEW store AS SELECT key, value FROM t;")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new directory for each case makes the suffix ".damaged-1" predictable.
        TempDir temp;
        const std::string path = temp.path() + "/store.sqlite";
        c.make(path);
        // Taken before open, so that the copy set aside can be compared with what was there
        // originally.
        const std::string before = snapshot(path);
        engine::clearCapturedLog();

        KeyValueStore store;
        ASSERT_TRUE(store.open(temp.path()));
        EXPECT_TRUE(store.isPersistent());
        EXPECT_EQ(store.movedAsidePath(), path + ".damaged-1");
        EXPECT_TRUE(sameBytes(snapshot(path + ".damaged-1"), before));
        for (const char* companion : {"-wal", "-shm", "-journal"}) {
            EXPECT_FALSE(fs::exists(path + ".damaged-1" + companion)) << companion;
        }
        EXPECT_TRUE(logHas("is damaged"));
        EXPECT_TRUE(logHas(path + ".damaged-1"));
        // The cut files come from a store where GUAN1 was 1, so reading 0 shows that nothing was
        // carried over from them.
        EXPECT_EQ(store.getInteger("GUAN1", 0), 0);
        EXPECT_TRUE(store.getBool("ISJIAOXUE", true));

        store.setInteger("PassGuan", 5);
        // A second open must find the replacement healthy: nothing more is moved, the new value is
        // there, and the copy set aside is unchanged.
        KeyValueStore again;
        ASSERT_TRUE(again.open(temp.path()));
        EXPECT_TRUE(again.movedAsidePath().empty());
        EXPECT_EQ(again.getInteger("PassGuan", 1), 5);
        EXPECT_TRUE(sameBytes(snapshot(path + ".damaged-1"), before));
    }
}

TEST_F(KeyValueStoreTest, MovingAsideNeverReplacesAnEarlierCopy) {
    const std::string first = randomBytes(500, 1);
    const std::string second = randomBytes(700, 2);
    writeFile(file(), first);
    KeyValueStore store;
    ASSERT_TRUE(store.open(dir()));
    EXPECT_EQ(store.movedAsidePath(), file() + ".damaged-1");
    store.close();

    writeFile(file() + ".damaged-2-wal", "someone else's");  // a taken companion name takes the number
    writeFile(file(), second);
    ASSERT_TRUE(store.open(dir()));
    // Number 1 belongs to the first copy, and number 2 is blocked by the companion file alone, so
    // the second damaged file becomes 3.
    EXPECT_EQ(store.movedAsidePath(), file() + ".damaged-3");
    EXPECT_TRUE(sameBytes(readFile(file() + ".damaged-1"), first));
    EXPECT_TRUE(sameBytes(readFile(file() + ".damaged-2-wal"), "someone else's"));
    EXPECT_TRUE(sameBytes(readFile(file() + ".damaged-3"), second));
}

TEST_F(KeyValueStoreTest, CompanionFilesWithoutTheirStoreAreMovedAside) {
    // A WAL full of another store's writes must not be replayed into a new, empty file.
    std::string wal;
    {
        // Declared before the store, so the store is destroyed and closes its files before the
        // directory is removed.
        TempDir source;
        KeyValueStore store;
        ASSERT_TRUE(store.open(source.path()));
        store.setInteger("NEILI", 500);
        // Read while the store is still open, because a normal close would fold the log into the
        // main file and delete it.
        wal = readFile(source.path() + "/store.sqlite-wal");
        ASSERT_FALSE(wal.empty());
    }
    writeFile(file() + "-wal", wal);
    KeyValueStore store;
    ASSERT_TRUE(store.open(dir()));
    // With no main file to move, the reported path is that of the companion itself.
    EXPECT_EQ(store.movedAsidePath(), file() + ".damaged-1-wal");
    EXPECT_TRUE(sameBytes(readFile(file() + ".damaged-1-wal"), wal));
    EXPECT_EQ(store.getInteger("NEILI", 0), 0);
    EXPECT_TRUE(logHas("companion files"));
}

TEST_F(KeyValueStoreTest, DirectoryThatCannotBeCreatedRunsInMemory) {
    // A plain file stands where a parent directory is needed, so creating the path below it must
    // fail.
    writeFile(dir() + "/plain", "not a directory");
    KeyValueStore store;
    EXPECT_FALSE(store.open(dir() + "/plain/silentpetal"));
    EXPECT_FALSE(store.isPersistent());
    EXPECT_TRUE(logHas("cannot create the directory"));
    EXPECT_EQ(store.saveProblem(), "the folder " + dir() + "/plain/silentpetal cannot be created");
    // open returned false, yet the store goes on serving this session from memory.
    store.setInteger("RELIVE", 4);
    EXPECT_EQ(store.getInteger("RELIVE", 3), 4);
    EXPECT_TRUE(sameBytes(readFile(dir() + "/plain"), "not a directory"));
}

// Another program holding the store's write lock (a backup tool, a second copy of the game): the
// game's writes do not wait for it. They are kept, in order, and reach the file once the lock is
// gone, by whichever comes first of the next write, a retry (the director's, twice a second), a
// flush or the close.
TEST_F(KeyValueStoreTest, WritesThatFindTheFileLockedWaitInOrderAndAreNeverLost) {
    // The five events that can carry waiting writes to the file once the lock is released; each
    // gets its own pass below.
    enum class Release { NextWrite, Retry, DirectorFrames, Flush, Close };
    const std::pair<Release, const char*> cases[] = {
        {Release::NextWrite, "next write"}, {Release::Retry, "retry"}, {Release::DirectorFrames, "director"},
        {Release::Flush, "flush"},          {Release::Close, "close"},
    };
    for (const auto& [release, name] : cases) {
        SCOPED_TRACE(name);
        engine::clearCapturedLog();
        // Every pass starts from an empty directory. The shared store is closed at the end of a
        // pass, so no open connection is left behind in the files removed here.
        fs::remove_all(dir());
        fs::create_directories(dir());
        // The director case steps a Runtime that is given no store, so the test has to work on the
        // shared one.
        KeyValueStore& store = KeyValueStore::shared();
        ASSERT_TRUE(store.open(dir()));
        // Written before the observer is set, so it does not appear in the recorded list, and it
        // gives NEILI an older value for the burst to replace.
        store.setInteger("NEILI", 5);
        std::vector<std::string> written;
        // The observer is static and refers to this pass's vector, so it has to be reset before
        // the vector goes out of scope. Only the Done phase is recorded, that is, writes that got
        // through.
        KeyValueStore::setWriteObserver([&](KeyValueStore::WritePhase phase, std::string_view key, std::string_view text) {
            if (phase == KeyValueStore::WritePhase::Done) written.push_back(std::string(key) + "=" + std::string(text));
        });

        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(file().c_str(), &other), SQLITE_OK);
        // BEGIN IMMEDIATE takes the write lock at once without changing any data.
        ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        // A shop closing: a burst of saves, one key written twice.
        const std::vector<std::string> burst = {"NEILI=10", "FEIBNUM=7", "NEILI=20", "HUNUM=2", "ISJIAOXUE=false"};
        for (const std::string& write : burst) {
            const std::size_t eq = write.find('=');
            store.setText(write.substr(0, eq), write.substr(eq + 1));
        }
        // The two NEILI writes stay separate entries in the queue, five in all, instead of being
        // merged into the newer one.
        EXPECT_EQ(store.pendingWrites(), burst.size());
        EXPECT_EQ(store.getInteger("NEILI", 0), 20) << "the session sees its own writes at once";
        // Both calls run into the lock and must leave the queue as it was.
        store.retryPendingWrites();
        store.flush();
        EXPECT_EQ(store.pendingWrites(), burst.size()) << "still locked: nothing is written, nothing dropped";
        EXPECT_TRUE(written.empty());
        EXPECT_TRUE(logHas("is locked by another program; writes wait in memory"));

        ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(other);
        std::vector<std::string> expected = burst;
        switch (release) {
            case Release::NextWrite:
                store.setInteger("RELIVE", 4);
                // The new write joins behind the waiting ones, so it is expected last and not
                // ahead of the burst.
                expected.push_back("RELIVE=4");
                break;
            case Release::Retry: store.retryPendingWrites(); break;
            case Release::DirectorFrames: {
                engine::Runtime runtime;
                // Thirty frames have to be enough to reach one of the director's retries.
                runtime.stepFrames(30);
                break;
            }
            case Release::Flush: store.flush(); break;
            case Release::Close: store.close(); break;
        }
        EXPECT_EQ(store.pendingWrites(), 0u);
        EXPECT_EQ(written, expected) << "every write, in the order the game made them";
        KeyValueStore::setWriteObserver({});

        // In the close case the store is closed already, and this second call has nothing left to
        // write.
        store.close();
        KeyValueStore reopened;
        ASSERT_TRUE(reopened.open(dir()));
        EXPECT_EQ(reopened.getInteger("NEILI", 0), 20);
        EXPECT_EQ(reopened.getInteger("FEIBNUM", 0), 7);
        EXPECT_EQ(reopened.getInteger("HUNUM", 0), 2);
        EXPECT_FALSE(reopened.getBool("ISJIAOXUE", true));
    }
}

// Crash safety: a child process writes and is killed with SIGKILL, either by itself right after a
// write or by the parent at an arbitrary moment of a burst. The child reports each completed write
// through a pipe. After each kill the store must hold every completed write; only the write that
// was under way may show either its new value or the one before it.
struct PlannedWrite {
    std::string key;
    bool flag = false;
    int value = 0;
    // Gives the text the store keeps for this value, so plans can be compared with dump directly:
    // a flag with value 1 is "true", a number 307 is "307".
    std::string text() const { return flag ? (value ? "true" : "false") : std::to_string(value); }
};

TEST_F(KeyValueStoreTest, EveryCompletedWriteSurvivesSigkill) {
    const std::vector<std::pair<const char*, bool>> keys = {
        {"PassGuan", false}, {"NEILI", false},     {"RELIVE", false},      {"GUAN7", false},
        {"JGDia", false},    {"ISJIAOXUE", true}, {"musicOnFlag", true}, {"CSJIAOXUE", true},
    };
    // All trials share one directory, so each starts from what the previous kill left. The model
    // carries that content forward as the baseline.
    std::map<std::string, std::string> model;  // what the store holds between trials
    constexpr int kTrials = 20;
    for (int trial = 0; trial < kTrials; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        // The seed fixes the plan and the kill threshold for each trial; the exact moment at which
        // the parent's signal lands still varies.
        std::mt19937 rng(1000u + static_cast<unsigned>(trial));
        // Trial 0 kills the child at once, while it creates the store; trial 1 is the plain case of
        // one write, then SIGKILL.
        const bool childKillsItself = trial % 2 == 1;
        // Odd trials make 1 to 12 writes and then the child kills itself. In even ones the parent
        // waits for at most 29 reports out of 40 planned writes, so the signal normally lands
        // while work remains.
        const std::size_t selfKillAfter = trial == 1 ? 1 : 1 + rng() % 12;
        const std::size_t parentKillAfter = trial == 0 ? 0 : rng() % 30;
        std::vector<PlannedWrite> plan(childKillsItself ? selfKillAfter : 40);
        for (std::size_t i = 0; i < plan.size(); ++i) {
            const auto& [key, flag] = keys[rng() % keys.size()];
            // Numbers are unique across trials, since the index stays below 40: trial 3, write 7
            // stores 307. A stale value can therefore not pass for a new one.
            plan[i] = {key, flag, flag ? static_cast<int>(rng() % 2) : trial * 100 + static_cast<int>(i)};
        }

        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            // The child opens its own store after the fork, because a SQLite connection must not
            // be carried across one.
            KeyValueStore store;
            // _exit skips the exit handlers and buffered output copied from the parent. The
            // different codes tell in the failure message which step went wrong.
            if (!store.open(dir())) ::_exit(3);
            for (std::uint32_t i = 0; i < plan.size(); ++i) {
                if (plan[i].flag) {
                    store.setBool(plan[i].key, plan[i].value != 0);
                } else {
                    store.setInteger(plan[i].key, plan[i].value);
                }
                // The index is sent only after the setter has returned, so a report means a
                // completed write. A kill between the two leaves a write finished but unreported,
                // which the check below allows for.
                if (::write(fds[1], &i, sizeof i) != sizeof i) ::_exit(4);
            }
            ::raise(SIGKILL);
            ::_exit(5);
        }
        ::close(fds[1]);
        std::vector<std::uint32_t> reports;
        const auto readReport = [&] {
            std::uint32_t index = 0;
            std::size_t got = 0;
            // A pipe read may return fewer than four bytes, so the loop collects until the index
            // is whole. An interrupted read is repeated; end of file or an error ends the reports.
            while (got < sizeof index) {
                const ssize_t n = ::read(fds[0], reinterpret_cast<char*>(&index) + got, sizeof index - got);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) return false;
                got += static_cast<std::size_t>(n);
            }
            reports.push_back(index);
            return true;
        };
        if (!childKillsItself) {
            // The loop also stops if the child ends early. With a threshold of 0 it reads nothing
            // and the signal follows immediately.
            while (reports.size() < parentKillAfter && readReport()) {
            }
            ::kill(pid, SIGKILL);
        }
        // Collects reports sent before the signal took effect. End of file comes once the child is
        // dead, because the parent has already closed its own copy of the write end.
        while (readReport()) {
        }
        ::close(fds[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // A child that left through one of its _exit calls fails here, so a store that could not
        // open is not mistaken for a kill.
        ASSERT_TRUE(WIFSIGNALED(status)) << "child exit status " << WEXITSTATUS(status);
        ASSERT_EQ(WTERMSIG(status), SIGKILL);

        const std::size_t done = reports.size();
        ASSERT_LE(done, plan.size());
        // Reports must be 0, 1, 2 and so on without gaps, which makes their count the index of the
        // first unreported write.
        for (std::size_t i = 0; i < done; ++i) ASSERT_EQ(reports[i], i);
        if (childKillsItself) {
            ASSERT_EQ(done, plan.size());
        }
        std::map<std::string, std::string> expected = model;
        for (std::size_t i = 0; i < done; ++i) expected[plan[i].key] = plan[i].text();
        // With 3 reports, plan[3] is the write that may have been under way. If all were reported
        // there is none, and the contents must match exactly.
        const PlannedWrite* inFlight = done < plan.size() ? &plan[done] : nullptr;

        KeyValueStore store;
        ASSERT_TRUE(store.open(dir()));
        EXPECT_TRUE(store.movedAsidePath().empty());
        std::map<std::string, std::string> found;
        for (const auto& [key, text] : store.dump()) found[key] = text;
        std::map<std::string, std::string> withInFlight = expected;
        if (inFlight) withInFlight[inFlight->key] = inFlight->text();
        // Whole maps are compared, so losing any other key fails as well; only the write under way
        // may differ, and only by showing its new value.
        if (found != expected) {
            EXPECT_EQ(found, withInFlight);
        }
        // Takes over what was really found, since the write under way may have gone either way.
        model = found;
    }
    // The child's own open could also have moved a file aside, which the parent's store would not
    // report. Searching the directory after all trials catches that too.
    for (const auto& entry : fs::directory_iterator(dir())) {
        EXPECT_EQ(entry.path().filename().string().find("damaged"), std::string::npos) << entry.path();
    }
}

}  // namespace
