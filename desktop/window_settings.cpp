/*
 * Turns a small key=value text file into a WindowSettings and back, and decides whether and where
 * a run keeps it. Loading starts from the defaults and overrides them line by line, so a damaged
 * file costs only its bad lines. Saving replaces the file as a whole.
 */
#include "window_settings.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "engine/log.h"

namespace host {
namespace {

namespace fs = std::filesystem;

constexpr int kMinWidth = 320, kMinHeight = 192, kMaxSide = 16384;

// The whole text must be a number: "800" passes, "800px", " 800" and "" fail. OUT may change even
// on failure ("800px" leaves 800 in it), so test the result first.
bool parseInt(const std::string& text, int& out) {
    const auto r = std::from_chars(text.data(), text.data() + text.size(), out);
    return !text.empty() && r.ec == std::errc() && r.ptr == text.data() + text.size();
}

}  // namespace

bool remembersWindow(const Options& options) {
    return !options.headless && options.scriptPath.empty() && !options.frames && options.screenshotPath.empty() &&
           options.dumpPath.empty();
}

std::string windowSettingsPath() {
    // The XDG rules say a relative XDG_CONFIG_HOME is invalid and must be ignored.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/')
        return std::string(xdg) + "/silentpetal/window.conf";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.config/silentpetal/window.conf";
    return {};
}

WindowSettings loadWindowSettings(const std::string& path) {
    WindowSettings settings;
    std::ifstream in(path);
    if (!in) return settings;
    std::string line;
    // When a key is repeated, the last good line wins.
    for (int number = 1; std::getline(in, line); ++number) {
        const std::size_t eq = line.find('=');
        const std::string key = line.substr(0, eq);
        int value = 0;
        const bool good = eq != std::string::npos && parseInt(line.substr(eq + 1), value);
        if (good && key == "width") {
            // Out-of-range sizes are adjusted without a log line: width=100 gives 320.
            settings.width = std::clamp(value, kMinWidth, kMaxSide);
        } else if (good && key == "height") {
            settings.height = std::clamp(value, kMinHeight, kMaxSide);
        } else if (good && key == "fullscreen" && (value == 0 || value == 1)) {
            settings.fullscreen = value == 1;
        } else if (!line.empty()) {
            engine::logWarning("window settings %s:%d: \"%s\" ignored", path.c_str(), number, line.c_str());
        }
    }
    return settings;
}

bool saveWindowSettings(const std::string& path, const WindowSettings& settings) {
    std::error_code ec;
    // EC is not tested here; without the folder the stream fails to open and the flush below
    // returns false.
    fs::create_directories(fs::path(path).parent_path(), ec);
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << "width=" << settings.width << "\nheight=" << settings.height
            << "\nfullscreen=" << (settings.fullscreen ? 1 : 0) << "\n";
        if (!out.flush()) return false;
    }
    // The block above has closed the stream, so the rename moves a complete file over the old one.
    fs::rename(temporary, path, ec);
    return !ec;
}

}  // namespace host
