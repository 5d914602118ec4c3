// Resource lookup and whole-file reads.
//
// Every loader (pictures, maps, animations, tables, sounds, particles, fonts) resolves names here.
// Names are relative to the resource root; absolute names and names that climb out of the root are
// refused with a log line, because some names come from data files (the level table names maps).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

using Bytes = std::vector<unsigned char>;

namespace Files {

void setResourceRoot(std::string root);
const std::string& resourceRoot();

// A folder under the root whose files stand in for the root's files of the same relative name (the
// pictures of another language, "locale/en"); empty (the default) for none. A name the folder has
// no file for falls back to the root's own file.
void setLocaleFolder(std::string folder);
const std::string& localeFolder();

// True when the name is a safe relative resource name (no absolute path, no "..", no NUL).
bool isSafeResourceName(std::string_view name);

// The full path of a resource under the root (the locale folder's file when it has one), or empty
// (with a log line) when the name is refused. The file need not exist.
std::string fullPathForName(std::string_view name);

bool exists(std::string_view name);

// The file's exact bytes, or nothing (with a log line) when it is refused, missing or unreadable.
std::optional<Bytes> read(std::string_view name);

// Reads any path on disk (host options, the save directory); not limited to the resource root.
std::optional<Bytes> readPath(const std::string& path);

}  // namespace Files
}  // namespace engine
