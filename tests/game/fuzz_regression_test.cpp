// Inputs the fuzz targets found or kept (tests/game/fixtures/fuzz/<target>/), replayed through the
// same harnesses: the .ani reader with a figure playing it, and the table reader.
#include <gtest/gtest.h>

#include <string>

#include "../../fuzz/game_readers.h"
#include "../../fuzz/regression.h"

namespace {

const std::string kFolder = std::string(SP_TEST_FIXTURES) + "/fuzz/";

class FuzzRegression : public ::testing::Test {
protected:
    void SetUp() override { engine::setLogToStderr(false); }
};

TEST_F(FuzzRegression, AnimationFiles) { fuzzregression::checkFolder<fuzzing::AnimationHarness>(kFolder + "ani"); }

TEST_F(FuzzRegression, TableFiles) { fuzzregression::checkFolder<fuzzing::TableHarness>(kFolder + "csv"); }

}  // namespace
