#include "write_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/kvstore.h"
#include "engine/log.h"

namespace host {
namespace {

// Writes the whole line and syncs it if asked; a FIFO cannot be synced and does not need it. After a failure
// the journal is given up with one log line, so a test sees it end early rather than lie.
bool appendLine(int& fd, const std::string& line, bool sync) {
    if (fd < 0) return false;
    std::size_t done = 0;
    while (done < line.size()) {
        const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            engine::logWarning("write log: cannot write (%s); the journal stops here", std::strerror(errno));
            ::close(fd);
            fd = -1;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    if (sync && ::fdatasync(fd) != 0 && errno != EINVAL && errno != EROFS) {
        engine::logWarning("write log: cannot sync (%s); the journal stops here", std::strerror(errno));
        ::close(fd);
        fd = -1;
        return false;
    }
    return true;
}

std::string escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

const char* phaseWord(engine::KeyValueStore::WritePhase phase) {
    switch (phase) {
        case engine::KeyValueStore::WritePhase::Begin: return "begin";
        case engine::KeyValueStore::WritePhase::Done: return "done";
        case engine::KeyValueStore::WritePhase::Failed: return "failed";
    }
    return "?";
}

}  // namespace

WriteLog::WriteLog() {
    const char* path = std::getenv("SILENTPETAL_WRITE_LOG");
    if (!path || !*path) return;
    fd_ = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        engine::logWarning("write log: cannot open \"%s\" (%s); no journal", path, std::strerror(errno));
        return;
    }
    engine::KeyValueStore::setWriteObserver(
        [this](engine::KeyValueStore::WritePhase phase, std::string_view key, std::string_view text) {
            appendLine(fd_, std::string(phaseWord(phase)) + " " + std::string(key) + " " + escaped(text) + "\n", true);
        });
    observing_ = true;
}

WriteLog::~WriteLog() {
    if (observing_) engine::KeyValueStore::setWriteObserver(nullptr);
    if (fd_ >= 0) ::close(fd_);
}

// Frame lines only mark progress, so they are not synced (60 syncs a second would slow the run down).
void WriteLog::frame(std::uint64_t index) {
    if (fd_ >= 0) appendLine(fd_, "frame " + std::to_string(index) + "\n", false);
}

}  // namespace host
