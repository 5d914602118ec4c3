// The base modules the engine core stands on: rectangles, resource names, lrand48, ownership.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/files.h"
#include "engine/geometry.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/ref.h"

namespace {

using engine::Point;
using engine::Rect;

// Checks small building blocks one at a time: rectangles with inclusive edges, resource names and
// byte-exact reads, a random sequence, reference counting and date parsing. Most tests walk a
// table of inputs and expected answers, so a new edge case is one more row. Some touch global
// state: the read test puts the resource root back, and the ownership test measures the live
// object count against its value at the start.
TEST(Rect, ContainsIncludesAllFourEdges) {
    // Origin (10, 20) and size 30 by 40 put the far edges at x = 40 and y = 60.
    const Rect r(10, 20, 30, 40);
    struct Case {
        Point p;
        bool inside;
    } cases[] = {
        {{10, 20}, true}, {{40, 60}, true}, {{40, 20}, true}, {{10, 60}, true}, {{25, 40}, true},
        {{9.99f, 30}, false}, {{40.01f, 30}, false}, {{20, 19.99f}, false}, {{20, 60.01f}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(r.containsPoint(c.p), c.inside) << c.p.x << "," << c.p.y;
}

TEST(Rect, TouchingEdgesIntersectEmptyRectanglesNever) {
    const Rect a(0, 0, 10, 10);
    // {10, 0, 5, 5} starts exactly on a's right edge and hits. {5, 5, 0, 3} has its origin inside
    // a but no width, so it does not.
    struct Case {
        Rect b;
        bool hits;
    } cases[] = {
        {{5, 5, 10, 10}, true},     {{10, 0, 5, 5}, true},      {{0, 10, 5, 5}, true},
        {{10, 10, 1, 1}, true},     {{10.5f, 0, 5, 5}, false},  {{0, 0, 0, 0}, false},
        {{5, 5, 0, 3}, false},      {{5, 5, 3, 0}, false},      {{-5, -5, 30, 30}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(a.intersectsRect(c.b), c.hits) << c.b.origin.x << "," << c.b.origin.y;
        EXPECT_EQ(c.b.intersectsRect(a), c.hits) << "symmetric";
    }
}

TEST(Files, RefusesNamesOutsideTheRootWithALogLine) {
    engine::setLogToStderr(false);
    // In maps/../../x.tmx the first parent step only cancels maps; the second one leaves the root.
    const char* refused[] = {"/etc/passwd", "../secret.txt", "maps/../../x.tmx", "a\\..\\..\\b", "..", "C:/x", ""};
    for (const char* name : refused) {
        // Cleared for each name, so the line found below cannot come from an earlier one.
        engine::clearCapturedLog();
        EXPECT_FALSE(engine::Files::isSafeResourceName(name)) << name;
        EXPECT_EQ(engine::Files::fullPathForName(name), "") << name;
        EXPECT_FALSE(engine::Files::read(name).has_value()) << name;
        EXPECT_TRUE(engine::logContains("refused")) << name;
    }
    // Two dots matter only as a whole path part; inside a longer name they are ordinary
    // characters.
    for (const char* name : {"map_1.tmx", "sub/dir/x.png", "..hidden", "a..b"})
        EXPECT_TRUE(engine::Files::isSafeResourceName(name)) << name;
}

TEST(Files, ReadsExactBytesUnderTheRoot) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "sp_core_files_test";
    std::filesystem::create_directories(dir);
    {
        // The unnamed stream is destroyed at the end of the statement, which closes the file
        // before it is read.
        std::ofstream(dir / "t.txt", std::ios::binary) << "a\r\nb\t";
    }
    const std::string oldRoot = engine::Files::resourceRoot();
    engine::Files::setResourceRoot(dir.string());
    const auto bytes = engine::Files::read("t.txt");
    // Cleanup comes before the assertions, because a failed ASSERT_TRUE returns from the test at
    // once and would skip it.
    engine::Files::setResourceRoot(oldRoot);
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "a\r\nb\t");
}

// Reference values printed by the C library's own srand48 / lrand48.
TEST(Lrand48, MatchesTheCLibrarySequence) {
    engine::Lrand48 zero(0);
    for (long expected : {366850414L, 1610402240L, 206956554L, 1869309841L, 1239749840L})
        EXPECT_EQ(zero.next(), expected);
    engine::Lrand48 other(12345);
    for (long expected : {483889296L, 1973930609L, 444188209L}) EXPECT_EQ(other.next(), expected);
    // The count belongs to this generator alone; the five draws from zero are not in it.
    EXPECT_EQ(other.drawCount(), 3u);
}

class Counted : public engine::Ref {
public:
    // The counter is borrowed and must outlive the object, whose destructor adds 1 to it.
    explicit Counted(int* deaths) : deaths_(deaths) {}
    ~Counted() override { ++*deaths_; }

private:
    int* deaths_;
};

TEST(Ownership, ReleasePoolRefVectorAndRefPtr) {
    int deaths = 0;
    const std::size_t live = engine::Ref::liveCount();
    auto* kept = new Counted(&deaths);
    auto* dropped = new Counted(&deaths);
    kept->autorelease();
    dropped->autorelease();
    {
        engine::RefVector<Counted> list;
        list.pushBack(kept);
        list.pushBack(kept);  // a list may hold the same object twice
        // One reference from creation, still owed to the pool, plus one for each of the two
        // pushes.
        EXPECT_EQ(kept->referenceCount(), 3u);
        engine::ReleasePool::drain();
        EXPECT_EQ(deaths, 1) << "the unretained one dies at the drain";
        // After the drain both remaining references are the list's. Erasing removes one entry, not
        // both.
        EXPECT_TRUE(list.eraseObject(kept));
        EXPECT_EQ(list.size(), 1u);
        // Takes its reference before the list lets go; otherwise clear() would delete the object.
        engine::RefPtr<Counted> holder(kept);
        list.clear();
        EXPECT_EQ(deaths, 1) << "the holder keeps it";
    }
    EXPECT_EQ(deaths, 2);
    EXPECT_EQ(engine::Ref::liveCount(), live);
}

}  // namespace

namespace {

TEST(CalendarDate, OnlyExactIsoDatesParse) {
    struct Case {
        const char* text;
        bool ok;
    };
    // The rows cover leap years (2024 has a 29 February, 2023 does not), a missing leading zero,
    // trailing text, other separators, month 13 and year 0.
    for (const Case& c : {Case{"2026-12-23", true}, Case{"2024-02-29", true}, Case{"2023-02-29", false},
                          Case{"2024-1-5", false}, Case{"2024-01-05x", false}, Case{"2024/01/05", false},
                          Case{"", false}, Case{"2024-13-01", false}, Case{"0000-01-01", false}}) {
        engine::Date date;
        EXPECT_EQ(engine::Calendar::parseDate(c.text, date), c.ok) << c.text;
    }
    engine::Date date;
    ASSERT_TRUE(engine::Calendar::parseDate("2026-12-23", date));
    // Packs three fields into one comparison: 2026 * 10000 + 12 * 100 + 23 = 20261223.
    EXPECT_EQ(date.year * 10000 + date.month * 100 + date.day, 20261223);
}

}  // namespace
