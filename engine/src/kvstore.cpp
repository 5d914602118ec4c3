#include "engine/kvstore.h"

#include <fcntl.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <filesystem>
#include <optional>

#include "engine/log.h"
#include "rename_no_replace.h"

namespace engine {
namespace {

constexpr std::size_t kMaxKeyLength = 64;
// Only the last writes before the process ends may wait for a lock held by another program.
constexpr int kLockWaitAtCloseMs = 2000;
constexpr std::size_t kMaxTextLength = 4096;
// "SPKV" in the header's application id, so tools can tell what the file is.
constexpr int kApplicationId = 0x53504B56;
// Less free space than this and SQLite cannot even open a store: the disk counts as full.
constexpr unsigned long long kFullDiskBytes = 1 << 20;
// SQLite's companions of a database file, moved aside together with it.
constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};

// Keys and values from a file can be anything; keep log lines short and printable.
std::string printable(std::string_view text) {
    std::string out;
    for (unsigned char c : text.substr(0, kMaxKeyLength)) out += (c >= 0x20 && c < 0x7f) ? static_cast<char>(c) : '?';
    if (text.size() > kMaxKeyLength) out += "...";
    return out;
}

std::string errnoText() { return std::strerror(errno); }

bool exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 || errno != ENOENT;
}

// Why a store in DIRECTORY cannot be opened for writing, in words a player can act on; DETAIL
// (SQLite's words) when neither the folder nor the disk explains it.
std::string plainReason(const std::string& directory, const std::string& detail) {
    if (::access(directory.c_str(), W_OK) != 0)
        return "the folder " + directory + " cannot be written (" + errnoText() + ")";
    struct statvfs disk {};
    if (::statvfs(directory.c_str(), &disk) == 0 &&
        static_cast<unsigned long long>(disk.f_bavail) * disk.f_frsize < kFullDiskBytes)
        return "the disk holding " + directory + " is full";
    return detail;
}

// A path as an SQLite URI file name: '%', '?' and '#' would otherwise end or escape it.
std::string uriPath(const std::string& path) {
    std::string out = "file:";
    for (char c : path) {
        if (c == '%' || c == '?' || c == '#') {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
            out += escaped;
        } else {
            out += c;
        }
    }
    return out;
}

// Opening a WAL-mode file, even to read it, makes SQLite create an empty "-wal" and a "-shm" index.
// The companions found before the open are remembered, so the new ones can go again afterwards.
class CompanionsFound {
public:
    explicit CompanionsFound(std::string path) : path_(std::move(path)) {
        for (std::size_t i = 0; i < std::size(kCompanions); ++i) had_[i] = exists(path_ + kCompanions[i]);
    }
    void removeNewOnes() const {
        for (std::size_t i = 0; i < std::size(kCompanions); ++i) {
            const std::string companion = path_ + kCompanions[i];
            struct stat info {};
            if (had_[i] || ::lstat(companion.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
            if (std::strcmp(kCompanions[i], "-shm") == 0 || info.st_size == 0) ::unlink(companion.c_str());
        }
    }

private:
    std::string path_;
    bool had_[std::size(kCompanions)] = {};
};

// Makes a rename or a new file in DIRECTORY survive a power loss.
void syncDirectory(const std::string& directory) {
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

std::string directoryOf(const std::string& path) {
    std::string dir = std::filesystem::path(path).parent_path().string();
    return dir.empty() ? std::string(".") : dir;
}

// Another connection, usually another program, holds the lock the statement needs.
bool isLockCode(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// Our queries are fixed and valid, so a plain SQLITE_ERROR on them comes from the file too (a schema
// format number it does not know gives "unsupported file format"). Taking it for damage is the
// safe side: the file is kept aside, while "unusable" would leave every later save in memory.
bool isDamageCode(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT || primary == SQLITE_ERROR;
}

// SQLite also answers SQLITE_NOMEM when a damaged record claims gigabytes. If a megabyte can still
// be had, that is what happened: the file is damaged. Otherwise memory really is short, and the
// file is left alone.
bool outOfMemoryFromTheFile(int rc) {
    if ((rc & 0xff) != SQLITE_NOMEM) return false;
    void* room = sqlite3_malloc(1 << 20);
    if (!room) return false;
    sqlite3_free(room);
    return true;
}

// Runs SQL and collects the rows as text. Returns the SQLite result code (SQLITE_OK when done).
int queryRows(sqlite3* db, const char* sql, std::vector<std::vector<std::string>>* rows) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (!rows) continue;
        std::vector<std::string> row;
        for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
            row.emplace_back(text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, i)))
                                  : std::string());
        }
        rows->push_back(std::move(row));
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

KeyValueStore::WriteObserver& writeObserver() {
    static KeyValueStore::WriteObserver observer;
    return observer;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

std::optional<int> parseInteger(std::string_view text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
    return value;
}

std::optional<bool> parseBool(std::string_view text) {
    if (text == "true" || text == "1") return true;
    if (text == "false" || text == "0") return false;
    return std::nullopt;
}

}  // namespace

KeyValueStore& KeyValueStore::shared() {
    static KeyValueStore instance;
    return instance;
}

std::string KeyValueStore::defaultDirectory() {
    // The XDG rules say a relative XDG_DATA_HOME is invalid and must be ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') return std::string(xdg) + "/silentpetal";
    std::string home;
    if (const char* env = std::getenv("HOME"); env && env[0]) {
        home = env;
    } else if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir && entry->pw_dir[0]) {
        home = entry->pw_dir;
    }
    if (home.empty()) return {};
    return home + "/.local/share/silentpetal";
}

KeyValueStore::~KeyValueStore() { close(); }

void KeyValueStore::setWriteObserver(WriteObserver observer) { writeObserver() = std::move(observer); }

namespace {
KeyValueStore::SavedHook savedHook = nullptr;
}  // namespace

void KeyValueStore::setSavedHook(SavedHook hook) { savedHook = hook; }

bool KeyValueStore::isValidKey(std::string_view key) {
    if (key.empty() || key.size() > kMaxKeyLength) return false;
    for (unsigned char c : key) {
        if (c <= 0x20 || c >= 0x7f) return false;
    }
    return true;
}

bool KeyValueStore::open(const std::string& directory) {
    close();
    flushCount_ = 0;
    const std::string dir = directory.empty() ? defaultDirectory() : directory;
    if (dir.empty()) {
        logWarning("key-value store: no data directory is known (HOME is not set); values live for this session");
        return cannotSave("no folder for the save is known");
    }
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (!std::filesystem::is_directory(dir, ec)) {
        logWarning("key-value store: cannot create the directory %s; values live for this session", dir.c_str());
        return cannotSave("the folder " + dir + " cannot be created");
    }
    path_ = (std::filesystem::path(dir) / kFileName).string();

    // At most: move a damaged file aside and create a fresh one, then open that.
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::string reason;
        switch (probe(reason)) {
            case Probe::Ok:
                return true;
            case Probe::ReadOnly:
                logWarning("key-value store: %s cannot be written (%s); changes live for this session", path_.c_str(),
                    reason.c_str());
                return cannotSave("the save " + path_ + " cannot be written");
            case Probe::Unusable: {
                const std::string plain = plainReason(dir, reason);
                if (loadReadOnly()) {
                    logWarning("key-value store: %s cannot be written: %s (%s); it was read as it is and changes live "
                        "for this session",
                        path_.c_str(), plain.c_str(), reason.c_str());
                } else {
                    logWarning("key-value store: cannot use %s: %s (%s); it is left as it is and values live for this "
                        "session",
                        path_.c_str(), plain.c_str(), reason.c_str());
                }
                return cannotSave(plain);
            }
            case Probe::Damaged:
            case Probe::Missing: {
                std::string error;
                if (!moveAside(error)) {
                    if (reason.empty()) {
                        logWarning("key-value store: companion files without %s cannot be moved aside (%s); values live "
                            "for this session",
                            path_.c_str(), error.c_str());
                    } else {
                        logWarning("key-value store: %s is damaged (%s) and cannot be moved aside (%s); it is left as it "
                            "is and values live for this session",
                            path_.c_str(), reason.c_str(), error.c_str());
                    }
                    return cannotSave(plainReason(dir, error));
                }
                if (!movedAside_.empty()) {
                    if (reason.empty()) {
                        logWarning("key-value store: companion files without %s were kept as %s", path_.c_str(),
                            movedAside_.c_str());
                    } else {
                        logWarning("key-value store: %s is damaged (%s); it was kept as %s and a fresh store is started",
                            path_.c_str(), reason.c_str(), movedAside_.c_str());
                    }
                }
                if (!createFresh(error)) {
                    const std::string plain = plainReason(dir, error);
                    logWarning("key-value store: cannot create %s: %s (%s); values live for this session", path_.c_str(),
                        plain.c_str(), error.c_str());
                    return cannotSave(plain);
                }
                break;
            }
        }
    }
    logWarning("key-value store: the fresh store %s cannot be opened; values live for this session", path_.c_str());
    closeDatabase();
    values_.clear();
    return cannotSave("the fresh save " + path_ + " cannot be opened");
}

bool KeyValueStore::cannotSave(const std::string& plainReason) {
    saveProblem_ = plainReason;
    return false;
}

// The values of a store that cannot be opened for writing. Read-only first, which still sees the
// last writes in a WAL; where even that needs to create files (a folder that cannot be written, a
// full disk), as an immutable file, which reads the main file alone.
bool KeyValueStore::loadReadOnly() {
    // Even a read-only open may leave an empty "-wal" and a "-shm" index behind; those are ours.
    const CompanionsFound found(path_);
    const auto removeOwnCompanions = [&] { found.removeNewOnes(); };
    for (const char* parameters : {"?mode=ro", "?immutable=1"}) {
        const std::string uri = uriPath(path_) + parameters;
        const int rc = sqlite3_open_v2(uri.c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        std::string ignored;
        const bool loaded = rc == SQLITE_OK && loadValues(ignored);
        closeDatabase();
        removeOwnCompanions();
        if (loaded) return true;
    }
    values_.clear();
    return false;
}

KeyValueStore::Probe KeyValueStore::probe(std::string& reason) {
    reason.clear();
    struct stat st {};
    if (::stat(path_.c_str(), &st) != 0) {
        if (errno != ENOENT) {
            reason = errnoText();
            return Probe::Unusable;
        }
        if (::lstat(path_.c_str(), &st) == 0) {
            reason = "a link to nothing";
            return Probe::Damaged;
        }
        return Probe::Missing;
    }
    if (!S_ISREG(st.st_mode)) {
        reason = S_ISDIR(st.st_mode) ? "a directory" : "not a regular file";
        return Probe::Damaged;
    }

    // Look at the header ourselves first: SQLite would take an empty file for an empty database.
    const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        reason = "cannot be read: " + errnoText();
        return (errno == EACCES || errno == EPERM) ? Probe::Damaged : Probe::Unusable;
    }
    unsigned char header[100];
    std::size_t got = 0;
    bool readFailed = false;
    while (got < sizeof header) {
        const ssize_t n = ::read(fd, header + got, sizeof header - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) readFailed = true;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (readFailed) {
        reason = "cannot be read: " + errnoText();
        return Probe::Damaged;
    }
    if (got == 0) {
        reason = "an empty file";
        return Probe::Damaged;
    }
    if (got < sizeof header || std::memcmp(header, "SQLite format 3", 16) != 0) {
        reason = "not a database";
        return Probe::Damaged;
    }

    // Reading a WAL-mode file makes SQLite create an empty "-wal" and a "-shm" index. When the file
    // turns out to be damaged, those are ours and go again, so exactly what was found is kept aside.
    const CompanionsFound found(path_);
    const auto removeOwnCompanions = [&] { found.removeNewOnes(); };

    int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
        reason = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        closeDatabase();
        removeOwnCompanions();
        return isDamageCode(rc) ? Probe::Damaged : Probe::Unusable;
    }
    sqlite3_extended_result_codes(db_, 1);
    // Until the file is known to be good, closing must not checkpoint a WAL into it: a damaged
    // file is kept exactly as it was found.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    // Another copy of the game may hold the lock for a moment.
    sqlite3_busy_timeout(db_, 2000);

    const auto fail = [&](int code, const std::string& why) {
        reason = why;
        closeDatabase();
        values_.clear();
        removeOwnCompanions();
        return isDamageCode(code) || outOfMemoryFromTheFile(code) ? Probe::Damaged : Probe::Unusable;
    };

    std::vector<std::vector<std::string>> rows;
    // The full check, not quick_check: that one skips the key index, and a store whose index does not
    // match its rows loads fine but refuses every write.
    rc = queryRows(db_, "PRAGMA integrity_check", &rows);
    if (rc != SQLITE_OK) return fail(rc, sqlite3_errmsg(db_));
    if (rows.empty() || rows.front().empty() || rows.front().front() != "ok") {
        return fail(SQLITE_CORRUPT, "integrity check: " + printable(rows.empty() || rows.front().empty()
                                                                        ? std::string("no answer")
                                                                        : rows.front().front()));
    }

    rows.clear();
    rc = queryRows(db_, "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = 'store'", &rows);
    if (rc != SQLITE_OK) return fail(rc, sqlite3_errmsg(db_));
    if (rows.empty() || rows.front().empty() || rows.front().front() != "1") {
        return fail(SQLITE_CORRUPT, "no store table");
    }
    rows.clear();
    rc = queryRows(db_, "PRAGMA table_info(store)", &rows);  // cid, name, type, notnull, default, pk
    if (rc != SQLITE_OK) return fail(rc, sqlite3_errmsg(db_));
    const bool layoutOk = rows.size() == 2 && rows[0].size() == 6 && rows[1].size() == 6 && rows[0][1] == "key" &&
                          equalsIgnoringCase(rows[0][2], "TEXT") && rows[0][5] == "1" && rows[1][1] == "value" &&
                          equalsIgnoringCase(rows[1][2], "TEXT") && rows[1][5] == "0";
    if (!layoutOk) return fail(SQLITE_CORRUPT, "the store table has another layout");

    if (!loadValues(reason)) return fail(sqlite3_extended_errcode(db_), reason);

    if (sqlite3_db_readonly(db_, "main") == 1) {
        // SQLite also opens a file read-only when its header asks for a newer writer. If we may write
        // the file and its directory, that is the file's doing: keep it aside like any damage, or
        // no save would ever persist again.
        if (::access(path_.c_str(), W_OK) == 0 && ::access(directoryOf(path_).c_str(), W_OK) == 0)
            return fail(SQLITE_CORRUPT, "its header does not allow writing");
        reason = "read-only";
        closeDatabase();
        return Probe::ReadOnly;
    }
    if (!configure(reason)) {
        closeDatabase();
        values_.clear();
        return Probe::Unusable;
    }
    return Probe::Ok;
}

bool KeyValueStore::loadValues(std::string& reason) {
    values_.clear();
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db_, "SELECT key, value FROM store", -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            const int keyBytes = sqlite3_column_bytes(stmt, 0);
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
            const int textBytes = sqlite3_column_bytes(stmt, 1);
            if (!key || !text) continue;  // NULLs from an edited file hold nothing
            values_[std::string(key, static_cast<std::size_t>(keyBytes))] =
                Entry{std::string(text, static_cast<std::size_t>(textBytes)), true};
        }
    }
    sqlite3_finalize(stmt);
    if (rc == SQLITE_DONE) return true;
    reason = sqlite3_errmsg(db_);
    values_.clear();
    return false;
}

bool KeyValueStore::configure(std::string& reason) {
    std::vector<std::vector<std::string>> rows;
    int rc = queryRows(db_, "PRAGMA journal_mode = WAL", &rows);
    if (rc != SQLITE_OK) {
        reason = sqlite3_errmsg(db_);
        return false;
    }
    if (rows.empty() || rows.front().empty() || rows.front().front() != "wal") {
        // Still crash-safe with a rollback journal and synchronous=FULL, only slower.
        logWarning("key-value store: %s runs with journal mode %s", path_.c_str(),
            rows.empty() || rows.front().empty() ? "?" : rows.front().front().c_str());
    }
    rc = queryRows(db_, "PRAGMA synchronous = FULL", nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_prepare_v3(db_, "INSERT OR REPLACE INTO store (key, value) VALUES (?1, ?2)", -1,
                                SQLITE_PREPARE_PERSISTENT, &upsert_, nullptr);
    }
    if (rc != SQLITE_OK) {
        reason = sqlite3_errmsg(db_);
        return false;
    }
    // The file is good: closing may checkpoint the WAL into it again.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    // From here on a lock held by another program is never waited for: the write waits in memory.
    sqlite3_busy_timeout(db_, 0);
    return true;
}

bool KeyValueStore::moveAside(std::string& error) {
    std::vector<std::string> present;
    for (const char* suffix : {"", kCompanions[0], kCompanions[1], kCompanions[2]}) {
        if (exists(path_ + suffix)) present.emplace_back(suffix);
    }
    if (present.empty()) return true;

    std::string base;
    for (int n = 1; base.empty() && n <= 100000; ++n) {
        const std::string candidate = path_ + ".damaged-" + std::to_string(n);
        bool taken = exists(candidate);
        for (const char* suffix : kCompanions) taken = taken || exists(candidate + suffix);
        if (!taken) base = candidate;
    }
    if (base.empty()) {
        error = "no free name";
        return false;
    }
    for (const std::string& suffix : present) {
        if (!renameNoReplace(path_ + suffix, base + suffix)) {
            error = printable(path_ + suffix) + ": " + errnoText();
            syncDirectory(directoryOf(path_));
            return false;
        }
    }
    syncDirectory(directoryOf(path_));
    movedAside_ = base + present.front();
    return true;
}

bool KeyValueStore::createFresh(std::string& error) {
    // Built under a scratch name and renamed into place when complete, so the store file is either
    // absent or whole. A scratch file left by an interrupted creation never held any values.
    const std::string scratch = path_ + ".new";
    for (const char* suffix : {"", kCompanions[0], kCompanions[1], kCompanions[2]}) {
        if (::unlink((scratch + suffix).c_str()) != 0 && errno != ENOENT) {
            error = printable(scratch + suffix) + ": " + errnoText();
            return false;
        }
    }
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(scratch.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) {
        const std::string sql = "PRAGMA synchronous = FULL; PRAGMA application_id = " + std::to_string(kApplicationId) +
                                "; CREATE TABLE store (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL);";
        rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK) error = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    const int closed = sqlite3_close_v2(db);
    if (rc == SQLITE_OK && closed != SQLITE_OK) {
        rc = closed;
        error = sqlite3_errstr(closed);
    }
    if (rc != SQLITE_OK) return false;

    const int fd = ::open(scratch.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
        error = printable(scratch) + ": " + errnoText();
        if (fd >= 0) ::close(fd);
        return false;
    }
    ::close(fd);
    if (!renameNoReplace(scratch, path_)) {
        error = errnoText();
        return false;
    }
    syncDirectory(directoryOf(path_));
    return true;
}

void KeyValueStore::closeDatabase() {
    if (upsert_) sqlite3_finalize(upsert_);
    upsert_ = nullptr;
    if (db_) {
        const int rc = sqlite3_close_v2(db_);
        if (rc != SQLITE_OK) logWarning("key-value store: closing %s: %s", path_.c_str(), sqlite3_errstr(rc));
    }
    db_ = nullptr;
}

void KeyValueStore::close() {
    if (db_ && !pending_.empty()) {
        sqlite3_busy_timeout(db_, kLockWaitAtCloseMs);
        if (!writePending()) {
            logWarning("key-value store: %s stayed locked by another program; %zu writes are lost", path_.c_str(),
                pending_.size());
        }
    }
    pending_.clear();
    closeDatabase();
    values_.clear();
    path_.clear();
    movedAside_.clear();
    saveProblem_.clear();
}

const KeyValueStore::Entry* KeyValueStore::find(std::string_view key, const char* operation) const {
    if (!isValidKey(key)) {
        logWarning("key-value store: %s with an invalid key \"%s\" ignored", operation, printable(key).c_str());
        return nullptr;
    }
    const auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

int KeyValueStore::getInteger(std::string_view key, int defaultValue) const {
    const Entry* entry = find(key, "read");
    if (!entry) return defaultValue;
    if (const std::optional<int> value = parseInteger(entry->text)) return *value;
    logWarning("key-value store: \"%s\" holds \"%s\", not an integer; reading the default %d", printable(key).c_str(),
        printable(entry->text).c_str(), defaultValue);
    return defaultValue;
}

std::optional<std::string> KeyValueStore::getText(std::string_view key) const {
    const Entry* entry = find(key, "read");
    if (!entry) return std::nullopt;
    return entry->text;
}

bool KeyValueStore::getBool(std::string_view key, bool defaultValue) const {
    const Entry* entry = find(key, "read");
    if (!entry) return defaultValue;
    if (const std::optional<bool> value = parseBool(entry->text)) return *value;
    logWarning("key-value store: \"%s\" holds \"%s\", not a boolean; reading the default %s", printable(key).c_str(),
        printable(entry->text).c_str(), defaultValue ? "true" : "false");
    return defaultValue;
}

void KeyValueStore::setInteger(std::string_view key, int value) { store(key, std::to_string(value)); }

void KeyValueStore::setBool(std::string_view key, bool value) { store(key, value ? "true" : "false"); }

void KeyValueStore::setText(std::string_view key, std::string_view text) {
    if (text.size() > kMaxTextLength) {
        logWarning("key-value store: write of \"%s\" ignored: the value is longer than %zu bytes", printable(key).c_str(),
            kMaxTextLength);
        return;
    }
    store(key, std::string(text));
}

void KeyValueStore::store(std::string_view key, std::string text) {
    if (!isValidKey(key)) {
        logWarning("key-value store: write with an invalid key \"%s\" ignored", printable(key).c_str());
        return;
    }
    auto it = values_.find(key);
    // The file already holds exactly this: a save of unchanged values costs no disk writes.
    if (it != values_.end() && it->second.saved && it->second.text == text) return;
    if (it == values_.end()) it = values_.emplace(std::string(key), Entry{}).first;
    Entry& entry = it->second;
    entry.text = std::move(text);
    entry.saved = false;
    if (!db_) return;

    if (pending_.empty()) {
        const WriteResult result = writeToFile(it->first, entry.text);
        if (result == WriteResult::Done) entry.saved = true;
        if (result != WriteResult::Locked) return;
        logWarning("key-value store: %s is locked by another program; writes wait in memory until it is free",
            path_.c_str());
        pending_.emplace_back(it->first, entry.text);
        return;
    }
    // Earlier writes still wait: this one goes after them, never before.
    pending_.emplace_back(it->first, entry.text);
    writePending();
}

KeyValueStore::WriteResult KeyValueStore::writeToFile(const std::string& key, const std::string& text) {
    const WriteObserver& observer = writeObserver();
    if (observer) observer(WritePhase::Begin, key, text);
    sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_text(upsert_, 2, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
    const int rc = sqlite3_step(upsert_);
    sqlite3_reset(upsert_);
    sqlite3_clear_bindings(upsert_);
    if (observer) observer(rc == SQLITE_DONE ? WritePhase::Done : WritePhase::Failed, key, text);
    if (rc == SQLITE_DONE) {
        if (savedHook) savedHook();
        return WriteResult::Done;
    }
    if (isLockCode(rc)) return WriteResult::Locked;
    logWarning("key-value store: cannot save \"%s\" (%s); the value lives for this session", printable(key).c_str(),
        sqlite3_errmsg(db_));
    return WriteResult::Failed;
}

// True when nothing waits any more.
bool KeyValueStore::writePending() {
    while (!pending_.empty()) {
        const auto& [key, text] = pending_.front();
        const WriteResult result = writeToFile(key, text);
        if (result == WriteResult::Locked) return false;
        if (result == WriteResult::Done) {
            const auto it = values_.find(key);
            if (it != values_.end() && it->second.text == text) it->second.saved = true;
        }
        pending_.pop_front();
    }
    log("key-value store: %s is free again; the waiting writes are saved", path_.c_str());
    return true;
}

void KeyValueStore::retryPendingWrites() {
    if (db_ && !pending_.empty()) writePending();
}

void KeyValueStore::flush() {
    ++flushCount_;
    retryPendingWrites();
}

std::vector<std::string> KeyValueStore::allKeys() const {
    std::vector<std::string> keys;
    keys.reserve(values_.size());
    for (const auto& [key, entry] : values_) keys.push_back(key);
    return keys;
}

std::vector<std::pair<std::string, std::string>> KeyValueStore::dump() const {
    std::vector<std::pair<std::string, std::string>> pairs;
    pairs.reserve(values_.size());
    for (const auto& [key, entry] : values_) pairs.emplace_back(key, entry.text);
    return pairs;
}

bool KeyValueStore::contains(std::string_view key) const { return isValidKey(key) && values_.count(key) > 0; }

}  // namespace engine
