// For the regression tests (tests/*/fuzz_regression_test.cpp): runs every file of a fixture folder
// through a reader harness (fuzz/*_readers.h), the same code the fuzz targets run. A file's name
// says what the reader must make of it: "ok_..." is accepted, "bad_..." is rejected (an empty
// result, a store file moved aside); either way no promise may break.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz_support.h"

namespace fuzzregression {

inline std::vector<std::filesystem::path> filesIn(const std::string& folder) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

template <class Harness>
void checkFolder(const std::string& folder) {
    const std::vector<std::filesystem::path> files = filesIn(folder);
    ASSERT_FALSE(files.empty()) << "no fixtures in " << folder;
    Harness harness;
    for (const std::filesystem::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        std::ifstream in(file, std::ios::binary);
        const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string name = file.filename().string();
        const bool wantAccepted = name.rfind("ok_", 0) == 0;
        ASSERT_TRUE(wantAccepted || name.rfind("bad_", 0) == 0) << "fixture names start with ok_ or bad_";
        const fuzzing::Outcome outcome = harness.run(bytes.data(), bytes.size());
        EXPECT_TRUE(outcome.problems.empty()) << outcome.describe();
        EXPECT_EQ(outcome.accepted, wantAccepted);
    }
}

}  // namespace fuzzregression
