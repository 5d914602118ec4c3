#pragma once
// Decimal text of floating-point numbers, read and written alike with every C++ library and in
// every locale. The rules are those of <charconv>'s floating-point from_chars and to_chars (not
// present in every standard library we build with): the same accepted texts, the same values to
// the last bit, the same characters out.

#include <string>
#include <string_view>
#include <system_error>

namespace engine {

enum class RealSyntax {
    general,  // digits with an optional point and an optional exponent ("1.5", "-2e-3", ".5")
    fixed,    // digits with an optional point; an "e" ends the number
};

struct RealRead {
    const char* end;  // one past the number's last character; the text's start when there was none
    std::errc error;  // {}, invalid_argument (no number) or result_out_of_range (beyond the type)
};

// Reads a number at the start of TEXT: an optional '-' (no '+', no blanks), then decimal digits
// as SYNTAX allows, or "inf", "infinity", "nan", "nan(chars)" in any case. The value is the
// nearest one (ties to even). When the number is beyond the type (it would round to infinity, or
// to zero from non-zero digits) OUT is left alone and the error is result_out_of_range.
RealRead readReal(std::string_view text, double& out, RealSyntax syntax = RealSyntax::general);
RealRead readReal(std::string_view text, float& out, RealSyntax syntax = RealSyntax::general);

// The shortest text that reads back as exactly VALUE, in fixed ("0.001", "123456") or scientific
// ("1e-05", "1.5e+22") form, whichever is shorter (fixed on a tie); "inf", "-inf", "nan", "-0".
std::string shortestText(double value);
std::string shortestText(float value);

// The shortest fixed-form text that reads back as exactly VALUE; a whole number is written out
// exactly ("123456789012345683968", not rounded digits padded with zeros).
std::string shortestFixedText(double value);
std::string shortestFixedText(float value);

// std::strtod as in the "C" locale, whatever locale the program has set.
double strtodInCLocale(const char* text, char** end);

}  // namespace engine
