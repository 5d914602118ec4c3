// libFuzzer target: the TMX map loader with an optional external tileset (see kTsxMarker),
// then queries and drawing.
#include <cstddef>
#include <cstdint>

#include "engine_readers.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::quietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzzing::TmxHarness harness;
    fuzzing::dieOnProblems(harness.run(data, size), "fuzz_tmx");
    return 0;
}
