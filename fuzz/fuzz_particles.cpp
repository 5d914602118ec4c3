// libFuzzer target: the particle description parser, then a second of a particle node.
#include <cstddef>
#include <cstdint>

#include "engine_readers.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::quietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzzing::ParticleHarness harness;
    fuzzing::dieOnProblems(harness.run(data, size), "fuzz_particles");
    return 0;
}
