/*
 * Runs three ways of renaming without replacing, and the function that combines them, through one
 * loop over function pointers. The order of steps matters: the refused rename comes first and must
 * leave the source for the successful one, whose move then provides the missing source for the
 * last.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "rename_no_replace.h"

namespace {

namespace fs = std::filesystem;
using engine::RenameOutcome;

// A missing file reads as empty, so a match with non-empty text also proves that the file exists.
std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The temporary stream closes at the end of the statement, so the text is in the file before any
// rename.
void write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

struct Method {
    const char* name;
    RenameOutcome (*rename)(const std::string&, const std::string&);
};

// Each way, and the chain the store uses, on the same three situations: a free name, a taken name
// (both files stay as they were) and a missing source.
TEST(RenameNoReplace, EveryWayRefusesATakenName) {
    // Fits the combined function to the table's signature; it reports only moved or failed.
    const auto chain = [](const std::string& from, const std::string& to) {
        return engine::renameNoReplace(from, to) ? RenameOutcome::moved : RenameOutcome::failed;
    };
    const std::vector<Method> methods = {{"exclusive rename", engine::renameExclusively},
                                         {"link", engine::renameThroughLink},
                                         {"check then rename", engine::renameAfterCheck},
                                         {"renameNoReplace", chain}};
    const fs::path folder = fs::temp_directory_path() / ("rename-no-replace-" + std::to_string(::getpid()));
    for (const Method& method : methods) {
        SCOPED_TRACE(method.name);
        // Also clears what a skipped way left behind.
        fs::remove_all(folder);
        fs::create_directories(folder);
        const fs::path source = folder / "store.new", target = folder / "store", taken = folder / "kept";
        write(source, "fresh");
        write(taken, "kept before");

        // Clears any older error, so EEXIST must come from this call.
        errno = 0;
        const RenameOutcome ontoTaken = method.rename(source.string(), taken.string());
        if (ontoTaken == RenameOutcome::unsupported) continue;  // not on this system
        EXPECT_EQ(ontoTaken, RenameOutcome::failed);
        EXPECT_EQ(errno, EEXIST);
        EXPECT_EQ(contents(taken), "kept before");
        EXPECT_EQ(contents(source), "fresh");

        EXPECT_EQ(method.rename(source.string(), target.string()), RenameOutcome::moved);
        EXPECT_FALSE(fs::exists(source));
        EXPECT_EQ(contents(target), "fresh");

        errno = 0;
        EXPECT_EQ(method.rename(source.string(), (folder / "other").string()), RenameOutcome::failed);
        EXPECT_EQ(errno, ENOENT);
        // The failed rename must not leave an empty file under the new name.
        EXPECT_FALSE(fs::exists(folder / "other"));
    }
    fs::remove_all(folder);
}

}  // namespace
