/*
 * Checks the conversion between floating-point numbers and text in three layers: tables of fixed
 * expectations, a round trip of random bit patterns, and a comparison with std::to_chars and
 * std::from_chars, which is compiled only where the library declares them. The table from
 * readCases serves both the fixed reading test and the comparison, and sampleValues feeds the
 * writing comparison as well as the texts made by sampleTexts. One test switches the process to a
 * locale with a decimal comma, collects its results there and returns to "C" before it checks
 * them.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/number_text.h"

namespace {

using engine::RealSyntax;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

// Shows a value for a failure message: %a gives the exact bits, %.17g a decimal form that
// identifies the double. Widening a float to double is exact, so one format serves both types. The
// longest result is about 51 characters, so 64 bytes hold it.
template <class Real>
std::string describe(Real value) {
    char text[64];
    std::snprintf(text, sizeof text, "%a (%.17g)", static_cast<double>(value), static_cast<double>(value));
    return text;
}

// Same value to the last bit (any NaN equals any NaN).
template <class Real>
bool sameBits(Real a, Real b) {
    // Payloads of two NaNs may differ, but their signs must agree, because "nan" and "-nan" are
    // distinct texts in the tables.
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b) && std::signbit(a) == std::signbit(b);
    // Comparing bytes tells 0.0 from -0.0, which == would call equal.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// --- Fixed expectations: hold with every standard library -------------------------------------

TEST(NumberText, ShortestTextOfDoubles) {
    // A null fixed text means the loop checks only the shortest form; two such values get their
    // fixed form checked after the loop.
    struct Case {
        double value;
        const char* shortest;
        const char* fixed;
    };
    // The shortest form takes whichever notation has fewer characters. 1e15 becomes "1e+15", 5
    // characters against 16, while 123456 stays fixed, 6 against the 11 of "1.23456e+05".
    // 1.2345678901234568e20 also stays fixed: its 21 digits beat 22 characters in scientific form,
    // and the whole number is then written out exactly.
    const std::vector<Case> cases = {
        {0.0, "0", "0"},
        {-0.0, "-0", "-0"},
        {1.0, "1", "1"},
        {-1.5, "-1.5", "-1.5"},
        {0.1, "0.1", "0.1"},
        {0.3, "0.3", "0.3"},
        {0.1 + 0.2, "0.30000000000000004", "0.30000000000000004"},
        {1.0 / 60, "0.016666666666666666", "0.016666666666666666"},
        {0.001, "0.001", "0.001"},          // fixed and scientific are as long: fixed
        {1e-5, "1e-05", "0.00001"},         // scientific is shorter, with two exponent digits
        {123456.0, "123456", "123456"},
        {1e15, "1e+15", "1000000000000000"},
        {9007199254740992.0, "9007199254740992", "9007199254740992"},
        {1.5e17, "1.5e+17", "150000000000000000"},
        {1e22, "1e+22", "10000000000000000000000"},
        {1e23, "1e+23", "99999999999999991611392"},  // fixed: the whole number as it is
        {1.2345678901234568e20, "123456789012345683968", "123456789012345683968"},
        {DBL_MAX, "1.7976931348623157e+308", nullptr},
        {DBL_MIN, "2.2250738585072014e-308", nullptr},
        {5e-324, "5e-324", nullptr},
        {std::ldexp(1.0, -1022) * 3, "6.675221575521604e-308", nullptr},
        {kInf, "inf", "inf"},
        {-kInf, "-inf", "-inf"},
        {kNan, "nan", "nan"},
        {-kNan, "-nan", "-nan"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(engine::shortestText(c.value), c.shortest) << describe(c.value);
        if (c.fixed) {
            EXPECT_EQ(engine::shortestFixedText(c.value), c.fixed) << describe(c.value);
        }
    }
    // The 5 stands at the 324th decimal place, so 323 zeros come before it.
    EXPECT_EQ(engine::shortestFixedText(5e-324), "0." + std::string(323, '0') + "5");
    // DBL_MAX is about 1.8e308, a whole number of 309 digits with no point.
    EXPECT_EQ(engine::shortestFixedText(DBL_MAX).size(), 309u);
}

TEST(NumberText, ShortestTextOfFloats) {
    struct Case {
        float value;
        const char* shortest;
        const char* fixed;
    };
    // The digits must be the fewest that identify the float, not the double it widens to: 0.1f is
    // "0.1", where the widened value would need "0.10000000149011612". Large whole numbers in
    // fixed form are again written exactly, as 3.4e38f shows.
    const std::vector<Case> cases = {
        {0.1f, "0.1", "0.1"},
        {-0.0f, "-0", "-0"},
        {1.0f / 60, "0.016666668", "0.016666668"},
        {16777216.0f, "16777216", "16777216"},
        {1e10f, "1e+10", "10000000000"},
        {3.4e38f, "3.4e+38", "339999995214436424907732413799364296704"},
        {1e-45f, "1e-45", "0.000000000000000000000000000000000000000000001"},
        {FLT_MAX, "3.4028235e+38", "340282346638528859811704183484516925440"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(engine::shortestText(c.value), c.shortest) << describe(c.value);
        EXPECT_EQ(engine::shortestFixedText(c.value), c.fixed) << describe(c.value);
    }
}

// One text with the outcome expected from readReal. For a row with an error the value is not
// compared, since the target must then stay untouched.
struct ReadCase {
    const char* text;
    RealSyntax syntax;
    std::size_t used;  // characters taken
    std::errc error;
    double value;  // when read (the double reading)
};

constexpr auto kGeneral = RealSyntax::general;
constexpr auto kFixed = RealSyntax::fixed;
constexpr auto kBad = std::errc::invalid_argument;
constexpr auto kRange = std::errc::result_out_of_range;

// Built on the first call and returned by reference afterwards, so callers share one table.
const std::vector<ReadCase>& readCases() {
    // Reading takes the longest prefix that is a number: "-.5e" gives 3 characters, and "infinit"
    // falls back to "inf". Text with no number takes 0 characters, but a number out of range is
    // still taken whole. The smallest subnormal is about 4.94e-324, so 3e-324 is above half of it
    // and rounds up to it, while 2e-324 is below half, rounds to zero and counts as out of range.
    static const std::vector<ReadCase> cases = {
        {"1.5", kGeneral, 3, {}, 1.5},
        {"-2.25e2", kGeneral, 7, {}, -225},
        {"1E5", kGeneral, 3, {}, 1e5},
        {"1E5", kFixed, 1, {}, 1},
        {"1e5x", kGeneral, 3, {}, 1e5},
        {".5", kGeneral, 2, {}, 0.5},
        {"5.", kGeneral, 2, {}, 5},
        {"-.5e", kGeneral, 3, {}, -0.5},  // an exponent without digits is not part of the number
        {"1e+", kGeneral, 1, {}, 1},
        {"00012", kGeneral, 5, {}, 12},
        {"0x10", kGeneral, 1, {}, 0},  // no hexadecimal
        {"0e99999", kGeneral, 7, {}, 0},
        {"-0", kGeneral, 2, {}, -0.0},
        {"0.1", kFixed, 3, {}, 0.1},
        {"4.9e-324", kGeneral, 8, {}, 5e-324},
        {"3e-324", kGeneral, 6, {}, 5e-324},
        {"1e-310", kGeneral, 6, {}, 1e-310},  // below the normal range is still a value
        {"1.7976931348623158e308", kGeneral, 22, {}, DBL_MAX},
        {"2e-324", kGeneral, 6, kRange, 0},  // rounds to zero
        {"1e-99999", kGeneral, 8, kRange, 0},
        {"1e309", kGeneral, 5, kRange, 0},  // rounds to infinity
        {"1.7976931348623159e308", kGeneral, 22, kRange, 0},
        {"inf", kGeneral, 3, {}, kInf},
        {"-Infinity", kFixed, 9, {}, -kInf},
        {"infinit", kGeneral, 3, {}, kInf},
        {"nan", kGeneral, 3, {}, kNan},
        {"-nan", kGeneral, 4, {}, -kNan},
        {"nan(12_ab)", kGeneral, 10, {}, kNan},
        {"nan(", kGeneral, 3, {}, kNan},
        {"+1", kGeneral, 0, kBad, 0},
        {" 1", kGeneral, 0, kBad, 0},
        {".", kGeneral, 0, kBad, 0},
        {"-", kGeneral, 0, kBad, 0},
        {"", kGeneral, 0, kBad, 0},
        {"e5", kGeneral, 0, kBad, 0},
    };
    return cases;
}

TEST(NumberText, ReadsLikeCharconv) {
    for (const ReadCase& c : readCases()) {
        // No row reads as 42, so the value still being there after an error proves that nothing
        // was written.
        double value = 42;
        const std::string_view text = c.text;
        const engine::RealRead read = engine::readReal(text, value, c.syntax);
        // The end pointer is checked for failed reads too: it stays at the start for invalid text
        // and moves past a number that is out of range.
        EXPECT_EQ(static_cast<std::size_t>(read.end - text.data()), c.used) << c.text;
        EXPECT_EQ(read.error, c.error) << c.text;
        if (c.error == std::errc()) {
            EXPECT_TRUE(sameBits(value, c.value)) << c.text << " gave " << describe(value);
        } else {
            EXPECT_EQ(value, 42) << c.text << ": a number out of range leaves the target alone";
        }
    }
}

TEST(NumberText, ReadsFloatsWithoutGoingThroughDouble) {
    struct Case {
        const char* text;
        std::errc error;
        float value;
    };
    // The smallest float is about 1.4e-45, so 1e-45 rounds to it and 1e-46, below half of it, is
    // out of range. At the top, 3.4028235e38 still rounds to FLT_MAX.
    const std::vector<Case> cases = {
        {"0.1", {}, 0.1f},
        {"1e-45", {}, 1.4e-45f},
        {"1e-46", kRange, 0},           // below half the smallest float
        {"3.4028236e38", kRange, 0},    // past the midpoint to the next power of two
        {"3.4028235e38", {}, FLT_MAX},
        // Halfway between two floats plus a hair: rounding through a double would land on the tie
        // and round to even (down); the exact reading rounds up.
        {"1.00000005960464477550", {}, 1.00000012f},
    };
    for (const Case& c : cases) {
        float value = 42;
        const engine::RealRead read = engine::readReal(c.text, value);
        EXPECT_EQ(read.error, c.error) << c.text;
        if (c.error == std::errc()) {
            EXPECT_TRUE(sameBits(value, c.value)) << c.text << " gave " << describe(value);
        } else {
            EXPECT_EQ(value, 42) << c.text;
        }
    }
}

// The whole table of a long run: what is written reads back as the same value.
TEST(NumberText, WrittenTextReadsBackExactly) {
    // The fixed seed yields the same bit patterns on each run, so a failure can be repeated.
    std::mt19937_64 random(7);
    for (int i = 0; i < 20000; ++i) {
        const std::uint64_t bits = random();
        double value = 0;
        std::memcpy(&value, &bits, sizeof value);
        // Random bits also form infinities and NaNs; this test covers finite values only.
        if (!std::isfinite(value)) continue;
        // The list keeps both strings alive through the loop, so the end pointer can be compared
        // with the text's own end. The default syntax has to accept exponents here, because the
        // shortest form may contain one.
        for (const std::string& text : {engine::shortestText(value), engine::shortestFixedText(value)}) {
            double back = 0;
            const auto read = engine::readReal(text, back);
            ASSERT_EQ(read.error, std::errc()) << text;
            // A correct value is not enough: the reader must have used the text to its last
            // character.
            ASSERT_EQ(read.end, text.data() + text.size()) << text;
            ASSERT_TRUE(sameBits(back, value)) << text << " for " << describe(value);
        }
    }
}

// --- The locale the program set does not matter -------------------------------------------------

// A locale whose decimal point is a comma: an installed one, else one compiled into a scratch folder.
bool useCommaLocale(const std::filesystem::path& scratch) {
    // The first name that setlocale accepts settles the answer; the scratch locale is compiled
    // only when none of them is installed.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8"})
        if (std::setlocale(LC_ALL, name)) return std::strcmp(std::localeconv()->decimal_point, ",") == 0;
    std::filesystem::create_directories(scratch);
    const std::string command = "localedef -i de_DE -f UTF-8 '" + (scratch / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
    // A missing localedef or a failed compile ends here, and the caller then skips the test.
    if (std::system(command.c_str()) != 0) return false;
    ::setenv("LOCPATH", scratch.c_str(), 1);
    // LOCPATH must name the scratch folder while setlocale looks the locale up. It is unset right
    // afterwards, as a loaded locale no longer needs it.
    const bool set = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    ::unsetenv("LOCPATH");
    return set && std::strcmp(std::localeconv()->decimal_point, ",") == 0;
}

TEST(NumberText, CommaLocaleChangesNothing) {
    const auto scratch = std::filesystem::temp_directory_path() / ("number-text-locale-" + std::to_string(::getpid()));
    // A false result can still leave another locale set, for instance one whose decimal point is
    // not a comma, so this path restores "C" and removes the folder before it skips.
    if (!useCommaLocale(scratch)) {
        std::setlocale(LC_ALL, "C");
        std::filesystem::remove_all(scratch);
        GTEST_SKIP() << "no locale with a decimal comma could be set up";
    }
    // From here until "C" is restored, each conversion runs under the comma locale. The results
    // are stored and checked later, so the checks and their messages run under "C".
    double value = 0;
    const auto read = engine::readReal("2.5e1", value);
    float single = 0;
    engine::readReal("0.75", single, RealSyntax::fixed);
    char* end = nullptr;
    // The end pointer leads into a string literal, so it is still valid when it is read after the
    // locale has changed back.
    const double prefix = engine::strtodInCLocale("1.25x", &end);
    const std::string texts[] = {engine::shortestText(1.5), engine::shortestText(1.5e-7),
                                 engine::shortestFixedText(0.25f), engine::shortestFixedText(1e22)};
    std::setlocale(LC_ALL, "C");
    // Does nothing when an installed locale was used and the folder was never made.
    std::filesystem::remove_all(scratch);

    EXPECT_EQ(read.error, std::errc());
    EXPECT_EQ(value, 25.0);
    EXPECT_EQ(single, 0.75f);
    EXPECT_EQ(prefix, 1.25);
    // Stopping at 'x' shows that the point was read as part of the number; a reader following the
    // comma locale would have stopped at the point.
    EXPECT_EQ(*end, 'x');
    EXPECT_EQ(texts[0], "1.5");
    EXPECT_EQ(texts[1], "1.5e-07");
    EXPECT_EQ(texts[2], "0.25");
    EXPECT_EQ(texts[3], "10000000000000000000000");
}

// --- Against the standard library's own, where it has them -------------------------------------

#if defined(__cpp_lib_to_chars)

template <class Real>
std::string charconvText(Real value, bool fixedOnly) {
    // The longest fixed text of a double is well under 400 characters, so the buffer cannot run
    // out and the result's error needs no check.
    char text[1100];
    const auto result = fixedOnly ? std::to_chars(text, text + sizeof text, value, std::chars_format::fixed)
                                  : std::to_chars(text, text + sizeof text, value);
    // to_chars writes no terminating zero; the returned pointer marks the end.
    return std::string(text, result.ptr);
}

// Values from every corner: each power of two (the gap below is half the gap above there), powers
// of ten and their neighbours, whole numbers, frame times, decimal fractions, random bit patterns.
template <class Real, class Bits>
std::vector<Real> sampleValues(int randomCount) {
    // This is the exponent of the smallest subnormal: -1021 - 53 = -1074 for double, -125 - 24 =
    // -149 for float.
    constexpr int kMinExponent = std::numeric_limits<Real>::min_exponent - std::numeric_limits<Real>::digits;
    constexpr int kMaxExponent = std::numeric_limits<Real>::max_exponent;
    std::vector<Real> values = {Real(0), -Real(0), std::numeric_limits<Real>::min(), std::numeric_limits<Real>::max(),
                                std::numeric_limits<Real>::denorm_min(), std::numeric_limits<Real>::epsilon(),
                                std::numeric_limits<Real>::infinity(), std::numeric_limits<Real>::quiet_NaN()};
    values.push_back(std::nextafter(std::numeric_limits<Real>::min(), Real(0)));  // the largest subnormal
    // The upper bound is exclusive because max_exponent is one above the largest power that fits:
    // 2^1023 is the last for double.
    for (int e = kMinExponent; e < kMaxExponent; ++e) {
        const Real power = std::ldexp(Real(1), e);
        values.insert(values.end(), {power, std::nextafter(power, Real(0)), std::nextafter(power, Real(kInf))});
    }
    // Starting 8 below the smallest normal power of ten takes in subnormals: from 1e-315 for
    // double and 1e-45 for float.
    for (int e = std::numeric_limits<Real>::min_exponent10 - 8; e <= std::numeric_limits<Real>::max_exponent10; ++e) {
        char text[16];
        std::snprintf(text, sizeof text, "1e%d", e);
        // Rounding to long double first may land beside the closest Real. That does no harm, since
        // these are only samples and both neighbours are added too.
        const Real power = static_cast<Real>(std::strtold(text, nullptr));
        values.insert(values.end(), {power, std::nextafter(power, Real(0)), std::nextafter(power, Real(kInf))});
    }
    for (int i = 0; i <= 20000; ++i) {
        values.push_back(static_cast<Real>(i));
        values.push_back(static_cast<Real>(i) / Real(60));   // frame times
        values.push_back(static_cast<Real>(i) * Real(0.1));  // tenths and hundredths of design points
        values.push_back(static_cast<Real>(i) / Real(100));
        // For i = 0 this yields -0, so the negative zero turns up here as well.
        values.push_back(-static_cast<Real>(i) * Real(1.5));
    }
    std::mt19937_64 random(20270102);
    for (int i = 0; i < randomCount; ++i) {
        // Bits must be as wide as Real, because the copy below reads sizeof value bytes from it.
        // For float the cast keeps the low 32 of the 64 random bits. The patterns include
        // subnormals, infinities and NaNs.
        const Bits bits = static_cast<Bits>(random());
        Real value = 0;
        std::memcpy(&value, &bits, sizeof value);
        values.push_back(value);
    }
    return values;
}

// Compares both notations for each value and counts all differences, but prints only the first
// ten, so a broad failure does not flood the output. The final check on the count fails the test
// and gives the full number.
template <class Real>
void expectSameTextAsCharconv(const std::vector<Real>& values) {
    int mismatches = 0;
    for (const Real value : values) {
        for (const bool fixedOnly : {false, true}) {
            const std::string ours = fixedOnly ? engine::shortestFixedText(value) : engine::shortestText(value);
            const std::string theirs = charconvText(value, fixedOnly);
            if (ours == theirs) continue;
            if (++mismatches <= 10)
                ADD_FAILURE() << describe(value) << (fixedOnly ? " fixed: " : ": ") << ours << " vs " << theirs;
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(NumberTextCharconv, DoublesWriteTheSameCharacters) {
    expectSameTextAsCharconv(sampleValues<double, std::uint64_t>(200000));
}

TEST(NumberTextCharconv, FloatsWriteTheSameCharacters) {
    expectSameTextAsCharconv(sampleValues<float, std::uint32_t>(200000));
}

// Texts to read: random digits with a point anywhere and exponents up to beyond either end, the
// printed forms of sample values, and the syntax table.
std::vector<std::string> sampleTexts() {
    // The syntax table goes in first, so its odd forms are also compared with the library.
    std::vector<std::string> texts;
    for (const ReadCase& c : readCases()) texts.emplace_back(c.text);
    std::mt19937_64 random(5);
    // Gives a number from 0 to n - 1.
    const auto below = [&](int n) { return static_cast<int>(random() % static_cast<std::uint64_t>(n)); };
    for (int i = 0; i < 100000; ++i) {
        std::string text = below(4) == 0 ? "-" : "";
        // Two times in three there are 1 to 20 digits, otherwise 1 to 60, far more than the 17
        // that identify a double, so rounding has to take distant digits into account.
        const int digits = 1 + (below(3) == 0 ? below(60) : below(20));
        // For 3 digits the result runs from -1 to 3: no point, a point before one of the digits,
        // or one after the last.
        const int point = below(digits + 2) - 1;  // -1: no point
        for (int d = 0; d < digits; ++d) {
            if (d == point) text += '.';
            // The first digit is forced to 0 about half the time, which gives texts with leading
            // zeros.
            text += static_cast<char>('0' + (d == 0 && below(2) ? 0 : below(10)));
        }
        if (point == digits) text += '.';
        // Exponents run from -350 to 349. The extra minus can meet a number that is already
        // negative and give "e--12"; that is no exponent, so the number ends before the "e".
        if (below(3) != 0) text += (below(2) ? "e" : "E") + std::string(below(3) == 0 ? "-" : "") + std::to_string(below(700) - 350);
        texts.push_back(text);
    }
    for (const double value : sampleValues<double, std::uint64_t>(20000)) {
        char text[64];
        std::snprintf(text, sizeof text, "%.17g", value);
        texts.emplace_back(text);
        std::snprintf(text, sizeof text, "%.9g", value);  // a float's worth of digits, ties included
        texts.emplace_back(text);
        // Adds long digit runs with an exponent: 0.25 gives "0.25e-2". Fixed syntax must stop
        // before the "e", and for infinities and NaNs the suffix is left over in either syntax.
        texts.push_back(engine::shortestFixedText(value) + "e-2");
    }
    return texts;
}

// Reads each text in both syntaxes and requires the same end, error and value as from_chars. As in
// the writing comparison, only the first ten differences are printed while all are counted.
template <class Real>
void expectSameReadingAsCharconv(const std::vector<std::string>& texts) {
    int mismatches = 0;
    for (const std::string& text : texts) {
        for (const auto syntax : {RealSyntax::general, RealSyntax::fixed}) {
            // Both targets start equal, so after an error the value comparison also checks that
            // each was left alone.
            Real ours = 42, theirs = 42;
            const auto read = engine::readReal(text, ours, syntax);
            const auto expected = std::from_chars(text.data(), text.data() + text.size(), theirs,
                                                  syntax == RealSyntax::fixed ? std::chars_format::fixed
                                                                              : std::chars_format::general);
            if (read.end == expected.ptr && read.error == expected.ec && sameBits(ours, theirs)) continue;
            if (++mismatches <= 10)
                ADD_FAILURE() << '"' << text << '"' << (syntax == RealSyntax::fixed ? " fixed" : "") << ": "
                              << describe(ours) << " vs " << describe(theirs);
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(NumberTextCharconv, DoublesReadTheSameValues) { expectSameReadingAsCharconv<double>(sampleTexts()); }

// The texts are those of the double test, so many lie outside the range of float and exercise its
// range errors.
TEST(NumberTextCharconv, FloatsReadTheSameValues) { expectSameReadingAsCharconv<float>(sampleTexts()); }

#endif

}  // namespace
