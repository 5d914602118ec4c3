#include "resources.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "engine/log.h"

#ifndef SP_DEFAULT_RESOURCE_ROOT
#define SP_DEFAULT_RESOURCE_ROOT ""
#endif

namespace host {
namespace {

namespace fs = std::filesystem;

bool isDirectory(const fs::path& path) {
    std::error_code ec;
    return !path.empty() && fs::is_directory(path, ec);
}

fs::path programPath(const char* argv0) {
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
    const fs::path program = programPath(argv0);
    if (!program.empty()) {
        const fs::path installed = program.parent_path().parent_path() / "resources";
        if (isDirectory(installed)) {
            choice.root = installed.string();
            return choice;
        }
    }
    if (isDirectory(SP_DEFAULT_RESOURCE_ROOT)) {
        choice.root = SP_DEFAULT_RESOURCE_ROOT;
        return choice;
    }
    engine::logWarning("no resource folder found (tried SILENTPETAL_RESOURCES, ../resources beside the program, %s); "
                "use --resources DIR",
                SP_DEFAULT_RESOURCE_ROOT);
    return choice;
}

}  // namespace host
