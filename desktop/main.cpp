// silentpetal: the game in a window, or headless for tests and QA (--help lists the options).
#include <cstdio>
#include <string>

#include "engine/files.h"
#include "hosts.h"
#include "options.h"
#include "resources.h"
#include "script.h"

int main(int argc, char** argv) {
    const char* program = argc > 0 ? argv[0] : "silentpetal";
    host::ParseResult parsed = host::parseOptions(argc, argv);
    if (parsed.error.empty() && !parsed.help) {
        const host::ResourceChoice resources = host::chooseResourceRoot(parsed.options.resourcesDir, program);
        parsed.error = resources.error;
        engine::Files::setResourceRoot(resources.root);
    }
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "%s: %s\n\n%s", program, parsed.error.c_str(), host::usageText(program).c_str());
        return host::kUsageExit;
    }
    if (parsed.help) {
        std::fputs(host::usageText(program).c_str(), stdout);
        return 0;
    }

    host::Script script;
    if (!parsed.options.scriptPath.empty()) {
        std::string error;
        if (!host::loadScript(parsed.options.scriptPath, script, error)) {
            std::fprintf(stderr, "%s: %s\n(see --help for the script format)\n", program, error.c_str());
            return host::kUsageExit;
        }
    }
    const host::Options& options = parsed.options;
    return options.headless ? host::runHeadless(options, script) : host::runWindow(options, script);
}
