// Inputs the fuzz targets found or kept (tests/engine/fixtures/fuzz/<target>/), replayed through
// the same harnesses: tile maps with their external tilesets, particle descriptions, store files
// and pictures.
#include <gtest/gtest.h>

#include <string>

#include "../../fuzz/engine_readers.h"
#include "../../fuzz/regression.h"

namespace {

const std::string kFolder = std::string(SP_TEST_FIXTURES) + "/fuzz/";

class FuzzRegression : public ::testing::Test {
protected:
    void SetUp() override { engine::setLogToStderr(false); }
};

TEST_F(FuzzRegression, TileMaps) { fuzzregression::checkFolder<fuzzing::TmxHarness>(kFolder + "tmx"); }

TEST_F(FuzzRegression, ParticleDescriptions) {
    fuzzregression::checkFolder<fuzzing::ParticleHarness>(kFolder + "particles");
}

TEST_F(FuzzRegression, StoreFiles) { fuzzregression::checkFolder<fuzzing::StoreHarness>(kFolder + "store"); }

TEST_F(FuzzRegression, Pictures) { fuzzregression::checkFolder<fuzzing::PictureHarness>(kFolder + "png"); }

}  // namespace
