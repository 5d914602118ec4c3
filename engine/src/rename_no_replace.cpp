/*
 * Moves a file to a free name by trying three methods in turn, from the strictest guarantee to the
 * weakest. Each answers moved, failed or unsupported, and only unsupported lets the next one try,
 * so a real refusal such as a taken name ends the search at once. The reason for a failure travels
 * in errno, so a step that runs after the failing call must not disturb it.
 */
#include "rename_no_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace engine {
namespace {

bool exists(const std::string& path) {
    // lstat does not follow links, so a dangling symbolic link counts as taken. Errors other than
    // ENOENT count as taken too, because absence is not proven.
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 || errno != ENOENT;
}

// The errors of a call the file system or the system does not offer, as opposed to one that failed.
bool meansUnsupported(int error) {
    return error == EINVAL || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP || error == EPERM ||
           error == EMLINK;
}

}  // namespace

RenameOutcome renameExclusively(const std::string& from, const std::string& to) {
#if defined(__linux__) && defined(RENAME_NOREPLACE) && !defined(__EMSCRIPTEN__)
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return RenameOutcome::moved;
    return errno == EINVAL || errno == ENOSYS || errno == ENOTSUP ? RenameOutcome::unsupported : RenameOutcome::failed;
#else
    (void)from;
    (void)to;
    return RenameOutcome::unsupported;
#endif
}

RenameOutcome renameThroughLink(const std::string& from, const std::string& to) {
    if (::link(from.c_str(), to.c_str()) != 0)
        return meansUnsupported(errno) ? RenameOutcome::unsupported : RenameOutcome::failed;
    if (::unlink(from.c_str()) == 0) return RenameOutcome::moved;
    // The old name stays: take the new one back so that nothing changed.
    const int error = errno;
    ::unlink(to.c_str());
    // The second unlink may have changed errno; the caller needs the reason the first one failed.
    errno = error;
    return RenameOutcome::failed;
}

RenameOutcome renameAfterCheck(const std::string& from, const std::string& to) {
    if (exists(to)) {
        errno = EEXIST;
        return RenameOutcome::failed;
    }
    return ::rename(from.c_str(), to.c_str()) == 0 ? RenameOutcome::moved : RenameOutcome::failed;
}

bool renameNoReplace(const std::string& from, const std::string& to) {
    for (const auto method : {renameExclusively, renameThroughLink, renameAfterCheck}) {
        const RenameOutcome outcome = method(from, to);
        if (outcome != RenameOutcome::unsupported) return outcome == RenameOutcome::moved;
    }
    errno = ENOTSUP;
    return false;
}

}  // namespace engine
