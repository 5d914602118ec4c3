/*
 * Turns resource names into paths below one root folder and reads files whole. A name is first
 * checked for anything that would lead out of the root, then looked up in the locale folder, then
 * placed in the root itself. Root and locale are shared by the whole process and read again on
 * each lookup, so a change counts from the next one.
 */
#include "engine/files.h"

#include <cstdio>
#include <filesystem>

#include "engine/log.h"

namespace engine::Files {
namespace {

// Allocated on first use and never deleted, so it works during static initialisation and is still
// there while static destructors run.
std::string& root() {
    static std::string* value = new std::string("resources");
    return *value;
}

std::string& locale() {
    static std::string* value = new std::string;
    return *value;
}

std::string joined(const std::string& folder, std::string_view name) {
    std::string path = folder;
    if (!path.empty() && path.back() != '/') path += '/';
    path.append(name);
    return path;
}

}  // namespace

void setResourceRoot(std::string newRoot) { root() = std::move(newRoot); }
const std::string& resourceRoot() { return root(); }

void setLocaleFolder(std::string folder) {
    // An empty folder is accepted and switches the localised lookup off.
    if (!folder.empty() && !isSafeResourceName(folder)) {
        log("locale folder refused (outside the resource root): \"%s\"", folder.c_str());
        folder.clear();
    }
    locale() = std::move(folder);
}
const std::string& localeFolder() { return locale(); }

bool isSafeResourceName(std::string_view name) {
    if (name.empty() || name.find('\0') != std::string_view::npos) return false;
    if (name.front() == '/' || name.front() == '\\') return false;
    if (name.size() >= 2 && name[1] == ':') return false;  // drive letters
    // Reject any ".." path component, with either separator.
    std::size_t start = 0;
    // With "<=" a trailing separator yields one last empty component: "a/" ends with start 2,
    // equal to the size, where substr is still valid. "a/../b" is refused, "a..b" passes.
    while (start <= name.size()) {
        std::size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = name.size();
        if (name.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

// With root "resources" and locale "de", "a.png" gives "resources/de/a.png" if that is a regular
// file, otherwise "resources/a.png", whether or not it exists. A refused name gives an empty path,
// which read() tests for.
std::string fullPathForName(std::string_view name) {
    if (!isSafeResourceName(name)) {
        logWarning("resource name refused (outside the resource root): \"%.*s\"", static_cast<int>(name.size()),
            name.data());
        return {};
    }
    if (!locale().empty()) {
        std::string localised = joined(joined(root(), locale()), name);
        std::error_code ec;
        if (std::filesystem::is_regular_file(localised, ec)) return localised;
    }
    return joined(root(), name);
}

bool exists(std::string_view name) {
    if (!isSafeResourceName(name)) return false;
    std::error_code ec;
    return std::filesystem::is_regular_file(fullPathForName(name), ec);
}

// Takes the path as it stands, without the name check. An empty file gives empty bytes, not
// nullopt.
std::optional<Bytes> readPath(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return std::nullopt;
    Bytes bytes;
    unsigned char buffer[64 * 1024];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.insert(bytes.end(), buffer, buffer + got);
    // fread returns 0 both at the end and on an error; only ferror, asked before fclose, tells a
    // partial read from a whole one.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) return std::nullopt;
    return bytes;
}

std::optional<Bytes> read(std::string_view name) {
    const std::string path = fullPathForName(name);
    if (path.empty()) return std::nullopt;
    std::optional<Bytes> bytes = readPath(path);
    if (!bytes) logWarning("cannot read resource \"%.*s\"", static_cast<int>(name.size()), name.data());
    return bytes;
}

}  // namespace engine::Files
