// Where the game's resources are: the first of --resources, $SILENTPETAL_RESOURCES, the installed
// layout's <prefix>/share/silentpetal (the program being <prefix>/bin/silentpetal), a resources/
// folder beside the program's folder, and the source tree's resources/ the program was built
// from. The folders found by looking around must hold the level table (kResourceMarker).
#pragma once

#include <string>

namespace host {

inline constexpr const char* kResourceMarker = "GameData.csv";

struct ResourceChoice {
    std::string root;     // empty when nothing usable was found
    std::string error;    // why --resources was refused (a usage error)
    std::string missing;  // why no folder was found at all (the program cannot run)
};

// ARGV0 locates the program when /proc/self/exe cannot be read.
ResourceChoice chooseResourceRoot(const std::string& option, const char* argv0);

}  // namespace host
