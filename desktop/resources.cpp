#include "resources.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "engine/log.h"

#ifndef SP_DEFAULT_RESOURCE_ROOT
#define SP_DEFAULT_RESOURCE_ROOT ""
#endif
#ifndef SP_BUILD_TREE_DIR
#define SP_BUILD_TREE_DIR ""
#endif

namespace host {
namespace {

namespace fs = std::filesystem;

// The error_code overload turns a failed lookup into false instead of an exception.
bool isDirectory(const fs::path& path) {
    std::error_code ec;
    return !path.empty() && fs::is_directory(path, ec);
}

// A folder found by looking around must hold the game's resources, not just exist.
bool holdsResources(const fs::path& path) {
    std::error_code ec;
    return isDirectory(path) && fs::is_regular_file(path / kResourceMarker, ec);
}

fs::path programPath(const char* argv0) {
#ifdef __EMSCRIPTEN__
    // Under Node the process is Node itself: the program has no folder of its own to look around.
    (void)argv0;
    return {};
#endif
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec && !self.empty()) return self;
    if (argv0 && *argv0) return fs::absolute(argv0, ec);
    return {};
}

}  // namespace

ResourceChoice chooseResourceRoot(const std::string& option, const char* argv0) {
    ResourceChoice choice;
    if (!option.empty()) {
        if (isDirectory(option))
            choice.root = option;
        else
            choice.error = "--resources: \"" + option + "\" is not a folder";
        return choice;
    }
    if (const char* env = std::getenv("SILENTPETAL_RESOURCES"); env && *env) {
        if (isDirectory(env)) {
            choice.root = env;
            return choice;
        }
        engine::logWarning("SILENTPETAL_RESOURCES=\"%s\" is not a folder; looking elsewhere", env);
    }
    // Installed (<prefix>/bin/silentpetal and <prefix>/share/silentpetal), then a resources/ folder
    // beside the program's folder, then the source tree the program was built from.
    // The source tree only serves the program in the build folder it was built in: an installed
    // or copied program never reaches back into a build machine's checkout.
    std::vector<fs::path> candidates;
    const fs::path program = programPath(argv0);
    if (!program.empty()) {
        const fs::path prefix = program.parent_path().parent_path();
        candidates.push_back(prefix / "share" / "silentpetal");
        candidates.push_back(prefix / "resources");
    }
    std::error_code ec;
    if (program.empty() || fs::equivalent(program.parent_path(), SP_BUILD_TREE_DIR, ec))
        candidates.emplace_back(SP_DEFAULT_RESOURCE_ROOT);
    for (const fs::path& candidate : candidates) {
        if (holdsResources(candidate)) {
            choice.root = candidate.string();
            return choice;
        }
    }
    choice.missing = "no resource folder found (looked for SILENTPETAL_RESOURCES, and for ../share/silentpetal and "
                     "../resources beside the program); use --resources DIR";
    return choice;
}

}  // namespace host
