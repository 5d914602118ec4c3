// Inputs the script fuzz target found or kept (tests/e2e/fixtures/fuzz/script/), replayed through
// the same harness: the host's script and recording reader with the record -> replay round trip.
#include <gtest/gtest.h>

#include <string>

#include "../../fuzz/host_readers.h"
#include "../../fuzz/regression.h"

namespace {

const std::string kFolder = std::string(SP_TEST_FIXTURES) + "/fuzz/";

class FuzzRegression : public ::testing::Test {
protected:
    void SetUp() override { engine::setLogToStderr(false); }
};

TEST_F(FuzzRegression, ScriptFiles) { fuzzregression::checkFolder<fuzzing::ScriptHarness>(kFolder + "script"); }

}  // namespace
