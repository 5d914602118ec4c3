// libFuzzer target: the .ani animation reader, then a figure playing every action.
#include <cstddef>
#include <cstdint>

#include "game_readers.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::quietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzzing::AnimationHarness harness;
    fuzzing::dieOnProblems(harness.run(data, size), "fuzz_ani");
    return 0;
}
