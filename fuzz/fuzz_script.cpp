// libFuzzer target: the host's script reader (--script), which also reads recorded sessions
// (--record), with the record -> replay -> record round trip.
#include <cstddef>
#include <cstdint>

#include "host_readers.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::quietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzzing::ScriptHarness harness;
    fuzzing::dieOnProblems(harness.run(data, size), "fuzz_script");
    return 0;
}
