// The key-value store: the player's progress, settings and one-shot flags, kept in one SQLite file.
//
// The save is the only thing a player cannot get back, so the store is built around three promises:
//
// 1. Every write is durable at once. Each set is its own committed transaction (autocommit), in
//    journal mode WAL with synchronous=FULL: the commit appends the new page to "<file>-wal" and
//    fsyncs it before the set returns. A SIGKILL of the process after that loses nothing (the bytes
//    are in the kernel), and neither does a power loss (they are on the disk). A process or machine
//    that dies *during* a set leaves either the old or the new value for that key, never a mix:
//    SQLite only counts WAL frames whose checksums and commit marker are complete. WAL was chosen
//    over a rollback journal because a commit costs one fsync instead of three or more (the game
//    saves 16 keys in a row) and because it never writes the main file during a commit.
//    flush() is therefore a no-op; it is counted so tests can see who asks for one.
//
// 2. A damaged or foreign file is never overwritten and never deleted. On open the file must be a
//    regular file that starts with the SQLite header, passes SQLite's full integrity check and
//    holds the one table `store (key TEXT PRIMARY KEY, value TEXT)`. Anything else (garbage bytes,
//    a truncated copy, an empty file, a directory, another program's database) is renamed to
//    "store.sqlite.damaged-N" (the smallest N that is free; companions "-wal", "-shm", "-journal"
//    that were there move along with the same N; the empty ones SQLite made while looking are
//    removed again), a log line names it, and a fresh store is created. A fresh store
//    is built as "store.sqlite.new" and renamed into place only when complete, so an interrupted
//    creation leaves no file at all (a leftover ".new" is scratch and is replaced). Companion files
//    left without their store (an orphaned WAL would be replayed into a new file) are moved aside
//    the same way.
//    Failures that say nothing about the file (it is locked by another process, the disk is full,
//    the directory cannot be created or written) leave everything untouched; the file is then read
//    without being written, so the player keeps their progress, and changes live for the session
//    (in memory only when even reading fails). saveProblem() says why, for the screens to show.
//
// 3. The game never sees an error. Reads give the stored value or the caller's default; a bad key
//    or a failed write gives a log line and the session goes on.
//
// A write never waits for a lock another program holds on the file (the game has one thread, so a
// wait would freeze the screen). Writes that find the file locked are kept in memory in their
// order and written, still in that order, as soon as the lock is gone: on the next write, on
// retryPendingWrites() (the director calls it twice a second), on flush() and at close(), which
// alone may wait a moment for the lock.
//
// Values are text: integers as decimal ("-17"), booleans as "true"/"false". getInteger accepts
// only an optional '-' and decimal digits that fit in an int; getBool accepts "true", "false" and
// also "1", "0" (what `--set KEY=1` would store). Anything else reads as the default, with a log
// line. Keys are 1 to 64 printable ASCII characters without spaces; they are always bound as SQL
// parameters. Values longer than 4096 bytes are refused. Nothing is ever deleted from the store.
//
// The whole table is read into memory at open, so reads do not touch the file; writes go through
// one cached prepared statement. One thread only, like the rest of the engine.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class KeyValueStore {
public:
    // The store file inside the directory given to open().
    static constexpr const char* kFileName = "store.sqlite";

    // The process-wide store the game uses. It runs in memory until the host calls open(), so code
    // that forgets to open it can never touch the player's real save.
    static KeyValueStore& shared();

    // $XDG_DATA_HOME/silentpetal, else ~/.local/share/silentpetal; empty when neither is known.
    static std::string defaultDirectory();

    KeyValueStore() = default;
    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    // Opens (closing any open store first) the store file kFileName inside DIRECTORY, creating the
    // directory and the file as needed; an empty DIRECTORY means defaultDirectory(). Returns true
    // when writes will persist, false when the store runs in memory (the reason is logged). The
    // values and the flush count start from what the file holds, as after a restart.
    bool open(const std::string& directory);
    // Closes the file; the store is empty and in memory afterwards.
    void close();

    // The stored value, or DEFAULTVALUE when the key holds nothing or text of another type.
    int getInteger(std::string_view key, int defaultValue) const;
    bool getBool(std::string_view key, bool defaultValue) const;
    // The stored text as it is, or nothing when the key holds nothing.
    std::optional<std::string> getText(std::string_view key) const;

    // Durable when they return (see above). An invalid key is logged and ignored.
    void setInteger(std::string_view key, int value);
    void setBool(std::string_view key, bool value);
    // Stores TEXT as it is; for the host's `--set KEY=VALUE`, which does not know the key's type.
    void setText(std::string_view key, std::string_view text);

    // Writes what waited for a lock, if the lock is gone; otherwise every write is already
    // durable. Counted since the last open().
    void flush();
    // Writes that found the file locked and wait, in order; retried by every write and by this.
    std::size_t pendingWrites() const { return pending_.size(); }
    void retryPendingWrites();
    int flushCount() const { return flushCount_; }

    // Every key and its stored text, sorted by key (byte order), for the host's --dump.
    std::vector<std::string> allKeys() const;
    std::vector<std::pair<std::string, std::string>> dump() const;
    bool contains(std::string_view key) const;

    // False when values live only for the session.
    bool isPersistent() const { return db_ != nullptr; }
    // Why the save that open() was asked for cannot be written this session, in plain words ("the
    // folder ... cannot be written", "the disk ... is full"); empty when writes persist and for a
    // store that was never opened onto a directory. A save that can still be read is loaded.
    const std::string& saveProblem() const { return saveProblem_; }
    // The store file's path after open() (also when it fell back to memory), else empty.
    const std::string& filePath() const { return path_; }
    // Where the last open() moved a damaged store file, or empty.
    const std::string& movedAsidePath() const { return movedAside_; }

    static bool isValidKey(std::string_view key);

    // Crash tests need to know which writes had reached the file when a process died (the host
    // keeps a journal of them under SILENTPETAL_WRITE_LOG). The observer hears of every write that
    // goes to the file: Begin just before the commit starts, then Done once it is durable or Failed
    // when it was refused. Writes the store skips (the file already holds the text) and writes of a
    // store in memory are not reported. One observer for the process, any store; an empty function
    // removes it. It must not write to a store.
    enum class WritePhase { Begin, Done, Failed };
    using WriteObserver = std::function<void(WritePhase phase, std::string_view key, std::string_view text)>;
    static void setWriteObserver(WriteObserver observer);

    // Called after every write that reached the file (a host whose files live in memory copies
    // them to lasting storage then: the browser's). One hook for the process; null removes it.
    using SavedHook = void (*)();
    static void setSavedHook(SavedHook hook);

private:
    struct Entry {
        std::string text;
        bool saved = false;  // the file holds this text (false in memory or after a failed write)
    };

    enum class Probe { Ok, Missing, Damaged, Unusable, ReadOnly };

    Probe probe(std::string& reason);
    bool configure(std::string& reason);
    bool loadValues(std::string& reason);
    bool loadReadOnly();
    bool cannotSave(const std::string& plainReason);
    bool createFresh(std::string& reason);
    bool moveAside(std::string& reason);
    void closeDatabase();
    void store(std::string_view key, std::string text);
    enum class WriteResult { Done, Locked, Failed };
    WriteResult writeToFile(const std::string& key, const std::string& text);
    bool writePending();
    const Entry* find(std::string_view key, const char* operation) const;

    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    std::map<std::string, Entry, std::less<>> values_;
    std::deque<std::pair<std::string, std::string>> pending_;  // key, text: waiting for a lock
    std::string path_;
    std::string movedAside_;
    std::string saveProblem_;
    int flushCount_ = 0;
};

}  // namespace engine
