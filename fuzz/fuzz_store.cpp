// libFuzzer target: opening the key-value store on an arbitrary store file.
#include <cstddef>
#include <cstdint>

#include "engine_readers.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::quietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzzing::StoreHarness harness;
    fuzzing::dieOnProblems(harness.run(data, size), "fuzz_store");
    return 0;
}
