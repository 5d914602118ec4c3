// Where the game's resources are: the first of --resources, $SILENTPETAL_RESOURCES, a resources/
// folder beside the program's folder (an installed layout: bin/silentpetal and resources/), and
// the source tree's resources/ the program was built from.
#pragma once

#include <string>

namespace host {

struct ResourceChoice {
    std::string root;   // empty when nothing usable was found
    std::string error;  // why --resources was refused
};

// ARGV0 locates the program when /proc/self/exe cannot be read.
ResourceChoice chooseResourceRoot(const std::string& option, const char* argv0);

}  // namespace host
