// libFuzzer target: the CSV table reader (openFile, every cell, both splitters).
#include <cstddef>
#include <cstdint>

#include "game_readers.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::quietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzzing::TableHarness harness;
    fuzzing::dieOnProblems(harness.run(data, size), "fuzz_csv");
    return 0;
}
