#pragma once
// Moving a file to a name that must not be taken: the store's fresh file and a damaged file kept
// aside must never replace a file that appeared under that name (a save written meanwhile, a file
// kept aside before).

#include <string>

namespace engine {

// Moves FROM to TO unless TO exists. On failure errno tells why (EEXIST: TO exists) and, as far as
// the file system allows, nothing changed.
bool renameNoReplace(const std::string& from, const std::string& to);

// The ways renameNoReplace tries, in this order; each later one serves file systems that cannot do
// the one before it.
enum class RenameOutcome { moved, failed, unsupported };
// One atomic step where the system offers it (Linux renameat2 with RENAME_NOREPLACE).
RenameOutcome renameExclusively(const std::string& from, const std::string& to);
// A hard link, which refuses a taken name atomically, then the old name removed. Between the two
// steps both names lead to the file; a crash there leaves an extra name, never a lost file.
RenameOutcome renameThroughLink(const std::string& from, const std::string& to);
// A check for TO, then rename(): enough while one process uses the folder (file systems without
// hard links, such as a browser's).
RenameOutcome renameAfterCheck(const std::string& from, const std::string& to);

}  // namespace engine
