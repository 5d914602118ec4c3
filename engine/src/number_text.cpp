// Number texts through the C library's exactly rounded strtod/strtof and printf: the syntax is
// checked here, so the library only ever sees plain decimal text, and the "C" locale is put in
// place for this thread around each call, so a ',' decimal point set by the program cannot leak in.
#include "engine/number_text.h"

#include <locale.h>
#if defined(__APPLE__)
#include <xlocale.h>
#endif

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>

namespace engine {
namespace {

// While alive, this thread reads and prints numbers as in the "C" locale.
class CLocaleNumbers {
public:
    CLocaleNumbers() : previous_(cLocale() ? ::uselocale(cLocale()) : nullptr) {}
    ~CLocaleNumbers() {
        if (previous_) ::uselocale(previous_);
    }
    CLocaleNumbers(const CLocaleNumbers&) = delete;
    CLocaleNumbers& operator=(const CLocaleNumbers&) = delete;

private:
    static locale_t cLocale() {
        static const locale_t c = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
        return c;
    }
    locale_t previous_;
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether TEXT starts with WORD (lower case), ignoring case.
bool startsWithWord(std::string_view text, std::string_view word) {
    if (text.size() < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (lower(text[i]) != word[i]) return false;
    return true;
}

// Length of "inf", "infinity", "nan" or "nan(chars)" at the start of TEXT, 0 when none is there.
std::size_t specialLength(std::string_view text, bool& isNan) {
    isNan = false;
    if (startsWithWord(text, "infinity")) return 8;
    if (startsWithWord(text, "inf")) return 3;
    if (!startsWithWord(text, "nan")) return 0;
    isNan = true;
    std::size_t i = 3;
    if (i < text.size() && text[i] == '(') {
        std::size_t j = i + 1;
        while (j < text.size() && (isDigit(text[j]) || (lower(text[j]) >= 'a' && lower(text[j]) <= 'z') || text[j] == '_'))
            ++j;
        if (j < text.size() && text[j] == ')') return j + 1;
    }
    return i;
}

// Length of the decimal number at the start of TEXT (0 when there is none); NONZERO tells whether
// any of its significant digits is not 0.
std::size_t decimalLength(std::string_view text, RealSyntax syntax, bool& nonzero) {
    nonzero = false;
    std::size_t i = 0, digits = 0;
    const auto takeDigits = [&] {
        for (; i < text.size() && isDigit(text[i]); ++i, ++digits) nonzero = nonzero || text[i] != '0';
    };
    takeDigits();
    if (i < text.size() && text[i] == '.') {
        ++i;
        takeDigits();
    }
    if (digits == 0) return 0;
    if (syntax == RealSyntax::general && i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        if (j < text.size() && isDigit(text[j])) {
            while (j < text.size() && isDigit(text[j])) ++j;
            i = j;
        }
    }
    return i;
}

double readBack(const char* text, double) { return std::strtod(text, nullptr); }
float readBack(const char* text, float) { return std::strtof(text, nullptr); }

template <class Real>
RealRead readRealText(std::string_view text, Real& out, RealSyntax syntax) {
    const bool negative = !text.empty() && text.front() == '-';
    const std::string_view body = text.substr(negative ? 1 : 0);
    const char* const bodyStart = body.data();
    bool isNan = false;
    if (const std::size_t length = specialLength(body, isNan)) {
        const Real magnitude = isNan ? std::numeric_limits<Real>::quiet_NaN() : std::numeric_limits<Real>::infinity();
        out = negative ? -magnitude : magnitude;
        return {bodyStart + length, std::errc()};
    }
    bool nonzero = false;
    const std::size_t length = decimalLength(body, syntax, nonzero);
    if (length == 0) return {text.data(), std::errc::invalid_argument};
    const std::string number(text.data(), bodyStart + length);  // strtod wants the text to end there
    Real value = 0;
    {
        const CLocaleNumbers cLocale;
        value = readBack(number.c_str(), Real());
    }
    if (std::isinf(value) || (value == 0 && nonzero)) return {bodyStart + length, std::errc::result_out_of_range};
    out = value;
    return {bodyStart + length, std::errc()};
}

// --- Writing --------------------------------------------------------------------------------------

// MANTISSA × 10^EXPONENT.
struct Decimal {
    std::uint64_t mantissa = 0;
    int exponent = 0;
};

constexpr std::uint64_t powerOfTen(int n) {
    std::uint64_t p = 1;
    while (n-- > 0) p *= 10;
    return p;
}

// Enough significant digits to tell every value of the type apart.
template <class Real>
constexpr int kRoundTripDigits = std::numeric_limits<Real>::max_digits10;

template <class Real>
Real valueOf(Decimal d) {
    char text[48];
    std::snprintf(text, sizeof text, "%llue%d", static_cast<unsigned long long>(d.mantissa), d.exponent);
    return readBack(text, Real());
}

// The decimal of DIGITS significant digits nearest to VALUE (finite, above zero); printf rounds
// exactly.
Decimal nearestDecimal(double value, int digits) {
    char text[48];
    std::snprintf(text, sizeof text, "%.*e", digits - 1, value);
    Decimal d;
    const char* p = text;
    for (; *p != 'e'; ++p)
        if (isDigit(*p)) d.mantissa = d.mantissa * 10 + static_cast<std::uint64_t>(*p - '0');
    d.exponent = static_cast<int>(std::strtol(p + 1, nullptr, 10)) - (digits - 1);
    return d;
}

// The next decimal of DIGITS significant digits above or below D.
Decimal nextDecimal(Decimal d, int digits, bool up) {
    if (up) {
        if (++d.mantissa == powerOfTen(digits)) {
            d.mantissa = powerOfTen(digits - 1);
            ++d.exponent;
        }
    } else if (d.mantissa == powerOfTen(digits - 1)) {
        d.mantissa = powerOfTen(digits) - 1;
        --d.exponent;
    } else {
        --d.mantissa;
    }
    return d;
}

// The decimal of DIGITS significant digits nearest to VALUE among those that read back as VALUE,
// if any does. Only the two that enclose VALUE can: any other is farther on the same side. The
// nearest one may miss where the gap below VALUE is half the gap above (at powers of two).
template <class Real>
std::optional<Decimal> roundTripDecimal(Real value, int digits) {
    const Decimal nearest = nearestDecimal(static_cast<double>(value), digits);
    const Real back = valueOf<Real>(nearest);
    if (back == value) return nearest;
    const Decimal other = nextDecimal(nearest, digits, back < value);
    if (valueOf<Real>(other) == value) return other;
    return std::nullopt;
}

// The fewest significant digits that read back as VALUE (finite, above zero), the nearest such
// decimal, without trailing zeros. A length that works makes every longer one work, so the length
// is found by bisection.
template <class Real>
Decimal shortestDecimal(Real value) {
    int low = 1, high = kRoundTripDigits<Real>;
    Decimal best = *roundTripDecimal(value, high);
    while (low < high) {
        const int middle = (low + high) / 2;
        if (const auto found = roundTripDecimal(value, middle)) {
            best = *found;
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    while (best.mantissa % 10 == 0) {
        best.mantissa /= 10;
        ++best.exponent;
    }
    return best;
}

std::string scientificForm(const std::string& digits, int exponent) {
    std::string out(1, digits[0]);
    if (digits.size() > 1) out += '.' + digits.substr(1);
    const int power = exponent + static_cast<int>(digits.size()) - 1;
    out += power < 0 ? "e-" : "e+";
    const std::string powerDigits = std::to_string(std::abs(power));
    if (powerDigits.size() < 2) out += '0';
    return out + powerDigits;
}

// VALUE in fixed form with the digits of D; a whole number is written exactly, as printf("%.0f")
// would, since the shortest digits padded with zeros may not be its value.
template <class Real>
std::string fixedForm(Real value, const std::string& digits, int exponent) {
    if (exponent >= 0) {
        char text[400];  // the largest double has 309 digits
        std::snprintf(text, sizeof text, "%.0f", static_cast<double>(value));
        return text;
    }
    const int pointAt = static_cast<int>(digits.size()) + exponent;  // digits before the point
    if (pointAt <= 0) return "0." + std::string(static_cast<std::size_t>(-pointAt), '0') + digits;
    const auto split = static_cast<std::size_t>(pointAt);
    return digits.substr(0, split) + '.' + digits.substr(split);
}

// "inf", "nan" or "0" with VALUE's sign, or nothing for the other values.
template <class Real>
std::optional<std::string> specialText(Real value) {
    const char* const sign = std::signbit(value) ? "-" : "";
    if (std::isnan(value)) return std::string(sign) + "nan";
    if (std::isinf(value)) return std::string(sign) + "inf";
    if (value == 0) return std::string(sign) + "0";
    return std::nullopt;
}

template <class Real>
std::string shortestTextOf(Real value, bool fixedOnly) {
    if (auto special = specialText(value)) return *special;
    const CLocaleNumbers cLocale;
    const Decimal d = shortestDecimal(std::fabs(value));
    const std::string digits = std::to_string(d.mantissa);
    const std::string sign = value < 0 ? "-" : "";
    // A whole number's exact digits are as many as the shortest ones padded with zeros, unless the
    // shortest rounded up to a power of ten ("1e+23"), where scientific wins anyway: no need to
    // print it to compare the lengths.
    const std::size_t fixedLength = d.exponent >= 0 ? digits.size() + static_cast<std::size_t>(d.exponent)
                                   : static_cast<int>(digits.size()) + d.exponent > 0
                                       ? digits.size() + 1
                                       : static_cast<std::size_t>(2 - d.exponent);
    if (!fixedOnly) {
        std::string scientific = scientificForm(digits, d.exponent);
        if (scientific.size() < fixedLength) return sign + scientific;
    }
    return sign + fixedForm(std::fabs(value), digits, d.exponent);
}

}  // namespace

RealRead readReal(std::string_view text, double& out, RealSyntax syntax) { return readRealText(text, out, syntax); }
RealRead readReal(std::string_view text, float& out, RealSyntax syntax) { return readRealText(text, out, syntax); }

std::string shortestText(double value) { return shortestTextOf(value, false); }
std::string shortestText(float value) { return shortestTextOf(value, false); }
std::string shortestFixedText(double value) { return shortestTextOf(value, true); }
std::string shortestFixedText(float value) { return shortestTextOf(value, true); }

double strtodInCLocale(const char* text, char** end) {
    const CLocaleNumbers cLocale;
    return std::strtod(text, end);
}

}  // namespace engine
