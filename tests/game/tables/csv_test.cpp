/*
 * Checks the reading of comma-separated tables, from splitting a line into fields up to whole
 * files, raw bytes and number cells. Split tests work on strings alone, while the table tests read
 * small fixture files through the engine's resource root. Lookups outside a table give an empty
 * string and cells without a leading number give 0, so callers get a usable value for bad input.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animation/CSVUtil.h"
#include "tables/XCSVParse.h"
#include "engine/files.h"
#include "engine/log.h"

namespace {

// File lookups depend on the resource root set here, so tests that open a table need this fixture;
// pure string tests do without it.
class TableTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::setLogToStderr(false);
        engine::Files::setResourceRoot(SP_TEST_FIXTURES "/tables");
    }
};

// Uses a new parser for each line, so no state passes from one case to the next.
std::vector<std::string> fieldsOf(const std::string& line) {
    XCSVParse parser;
    std::vector<std::string> fields;
    parser.split(fields, line);
    return fields;
}

// Quotes count only at the start of a field. Inside them a comma is text and a doubled quote
// stands for one; text after the closing quote is appended, so "ab"cd becomes abcd. An empty line
// has no fields, but a lone comma has two.
TEST(CsvSplit, FieldsFollowTheQuotingRules) {
    struct Case {
        std::string line;
        std::vector<std::string> fields;
    };
    const std::vector<Case> cases = {
        {"", {}},
        {"a,,b", {"a", "", "b"}},
        {"a,b,", {"a", "b", ""}},
        {"\"x,y\",z", {"x,y", "z"}},
        {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
        {"\"ab\"cd,e", {"abcd", "e"}},
        {"\"never closed, at all", {"never closed, at all"}},
        {" padded , kept ", {" padded ", " kept "}},
        {",", {"", ""}},
    };
    for (const Case& c : cases) EXPECT_EQ(fieldsOf(c.line), c.fields) << "line: " << c.line;
}

// Unlike field splitting, line splitting throws empty pieces away, which is why blank lines do not
// shift row numbers.
TEST(CsvSplit, LinesDropEmptyPieces) {
    std::vector<std::string> pieces;
    XCSVParse::StringSplit("\n\na\n\nb\n", pieces, '\n');
    EXPECT_EQ(pieces, (std::vector<std::string>{"a", "b"}));
}

TEST_F(TableTest, BlankLinesDoNotCountAsRows) {
    XCSVParse table;
    EXPECT_TRUE(table.openFile("blank_lines.csv"));
    // Row 2 is read below, so a wrong row count ends the test here.
    ASSERT_EQ(table.getRows(), 3);
    EXPECT_EQ(table.getCols(), 4);
    EXPECT_STREQ(table.getData(0, 3), "3");
    EXPECT_STREQ(table.getData(1, 1), "a,b");
    EXPECT_STREQ(table.getData(1, 2), "c\"\"d");  // quotes inside a plain field stay as they are
    EXPECT_STREQ(table.getData(1, 3), "q\"uotetail");
    EXPECT_STREQ(table.getData(2, 0), "short");
    EXPECT_STREQ(table.getData(2, 1), "");  // past the end of a short row
    EXPECT_STREQ(table.getData(-1, 0), "");
    EXPECT_STREQ(table.getData(0, -1), "");
    EXPECT_STREQ(table.getData(3, 0), "");
    // Takes a column and a text and returns the first matching row, or -1 when there is none.
    EXPECT_EQ(table.findColsData(0, "short"), 2);
    EXPECT_EQ(table.findColsData(3, ""), 2);  // a missing cell counts as empty
    EXPECT_EQ(table.findColsData(0, "nothing"), -1);
}

TEST_F(TableTest, SingleLineAndCarriageReturnsAreKept) {
    XCSVParse single;
    single.openFile("single.csv");
    EXPECT_EQ(single.getRows(), 1);
    EXPECT_EQ(single.getCols(), 3);

    XCSVParse crlf;
    crlf.openFile("crlf.csv");
    EXPECT_STREQ(crlf.getData(0, 1), "map_2\r");  // a CR stays part of the last field
}

TEST_F(TableTest, MissingTableReadsAsEmptyWithALogLine) {
    // The log is shared, so earlier lines are dropped before looking for the file's name.
    engine::clearCapturedLog();
    XCSVParse table;
    // Opening reports true even for a missing file; callers can tell only by the row count of 0
    // and the log.
    EXPECT_TRUE(table.openFile("absent.csv"));
    EXPECT_EQ(table.getRows(), 0);
    EXPECT_STREQ(table.getData(0, 0), "");
    EXPECT_TRUE(engine::logContains("absent.csv"));
}

TEST_F(TableTest, ReadCsvCopiesExactBytes) {
    std::size_t size = 0;
    unsigned char* bytes = CSVUtil::readCsv("crlf.csv", &size);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), size), "map_1,map_2\r\nx,y\r\n");
    // The caller owns the buffer and frees it with delete[]. It is read with its size, not as a
    // terminated string.
    delete[] bytes;
    // A path leading out of the resource root is refused with null, and the size left over from
    // the first call is set back to 0.
    EXPECT_EQ(CSVUtil::readCsv("../outside.csv", &size), nullptr);
    EXPECT_EQ(size, 0u);
}

// Conversion reads as far as the number goes and ignores the rest: 123.9 as an int gives 123.
// Hexadecimal and "nan" are not accepted as floats, so 0x10 stops after its first 0.
TEST(CsvCells, LeadingNumberConversions) {
    EXPECT_EQ(csvCellToInt("12abc"), 12);
    EXPECT_EQ(csvCellToInt("  -7"), -7);
    EXPECT_EQ(csvCellToInt("123.9"), 123);
    EXPECT_EQ(csvCellToInt("x1"), 0);
    EXPECT_EQ(csvCellToInt(""), 0);
    EXPECT_FLOAT_EQ(csvCellToFloat("0.2"), 0.2f);
    EXPECT_FLOAT_EQ(csvCellToFloat(" .5s"), 0.5f);
    EXPECT_FLOAT_EQ(csvCellToFloat("abc"), 0.0f);
    EXPECT_FLOAT_EQ(csvCellToFloat("0x10"), 0.0f);
    EXPECT_FLOAT_EQ(csvCellToFloat("nan"), 0.0f);
}

}  // namespace
