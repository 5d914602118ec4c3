// silentpetal: the game in a window, or headless for tests and QA (--help lists the options).
#include <cstdio>
#include <string>

#include "engine/files.h"
#include "hosts.h"
#include "log_setup.h"
#include "options.h"
#include "record.h"
#include "resources.h"
#include "script.h"

// Each stage may change the options the next one reads: the command line, the resource folder, the
// script's setup lines, then the recording, the log and the run itself. A stage that fails returns
// before the log is opened.
int main(int argc, char** argv) {
    const char* program = argc > 0 ? argv[0] : "silentpetal";
    host::ParseResult parsed = host::parseOptions(argc, argv);
    // Help and version need no resource folder, so both work without one.
    if (parsed.error.empty() && !parsed.help && !parsed.version) {
        const host::ResourceChoice resources = host::chooseResourceRoot(parsed.options.resourcesDir, program);
        parsed.error = resources.error;
        if (parsed.error.empty() && !resources.missing.empty()) {
            // Without pictures, maps and tables there is no game to run.
            std::fprintf(stderr, "%s: %s\n", program, resources.missing.c_str());
            return 1;
        }
        engine::Files::setResourceRoot(resources.root);
    }
    // Errors from parsing and from the resource choice meet here, and either one wins over --help.
    // A missing folder returned 1 above without the usage text.
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "%s: %s\n\n%s", program, parsed.error.c_str(), host::usageText(program).c_str());
        return host::kUsageExit;
    }
    if (parsed.help || parsed.version) {
        std::fputs((parsed.help ? host::usageText(program) : host::versionText()).c_str(), stdout);
        return 0;
    }

    host::Script script;
    if (!parsed.options.scriptPath.empty()) {
        std::string error;
        // The setup lines are merged into the options here, so this has to come before the
        // recorder and the host read them.
        if (!host::loadScript(parsed.options.scriptPath, script, error) ||
            !host::applyScriptSetup(script, parsed.options, error)) {
            std::fprintf(stderr, "%s: %s\n(see --help for the script format)\n", program, error.c_str());
            return host::kUsageExit;
        }
    }
    // Opened before anything runs, so a recording that cannot be written costs no run.
    host::Recorder recorder;
    if (!parsed.options.recordPath.empty()) {
        std::string error;
        if (!recorder.open(parsed.options.recordPath, error)) {
            std::fprintf(stderr, "%s: %s\n", program, error.c_str());
            return host::kUsageExit;
        }
    }
    // Without --record the hosts get null, not a closed recorder.
    host::Recorder* record = recorder.isOpen() ? &recorder : nullptr;
    const host::Options& options = parsed.options;
    host::setUpLogging(options);
    const int status =
        options.headless ? host::runHeadless(options, script, record) : host::runWindow(options, script, record);
    host::finishLogging();
    return status;
}
