// SILENTPETAL_WRITE_LOG=PATH: a journal of the run for crash tests. The host appends one line as
// each frame starts and one before and after every store write that goes to the file:
//
//     frame 120
//     begin musicOnFlag false
//     done musicOnFlag false          (or "failed KEY TEXT" when the store refused it)
//
// Each write line is written whole and synced before the host goes on, so after a SIGKILL (or a
// power loss) the journal holds every write that had completed, and at most one "begin" without
// its end: the write that was in flight. Frame lines are not synced. In the text, a backslash is written "\\" and a line break "\n". PATH
// may be a FIFO; a test then reads the run as it happens and picks the moment to kill it.
#pragma once

#include <cstdint>

namespace host {

class WriteLog {
public:
    // Opens the journal named by the environment and starts observing the store (nothing when the
    // variable is unset or empty; a journal that cannot be opened gives a log line).
    WriteLog();
    ~WriteLog();
    WriteLog(const WriteLog&) = delete;
    WriteLog& operator=(const WriteLog&) = delete;

    // "frame N" before frame N runs.
    void frame(std::uint64_t index);

private:
    int fd_ = -1;
    bool observing_ = false;
};

}  // namespace host
