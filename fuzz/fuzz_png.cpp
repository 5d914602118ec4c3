// libFuzzer target: pictures through the texture cache (SDL2_image).
#include <cstddef>
#include <cstdint>

#include "engine_readers.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::quietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzzing::PictureHarness harness;
    fuzzing::dieOnProblems(harness.run(data, size), "fuzz_png");
    return 0;
}
