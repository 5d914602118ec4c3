// Stopgap for emscripten's libc++ until the portable number conversions land: floating-point
// std::from_chars / std::to_chars and renameat2. Force-included in the browser build only.
#pragma once

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

#define RENAME_NOREPLACE 1
// Fails like a kernel without the call: -1 with errno set to ENOSYS. No file is touched.
inline int renameat2(int, const char*, int, const char*, unsigned) {
    errno = ENOSYS;
    return -1;
}

namespace std {

namespace sp_shim {
// Floats go through strtof, not a narrowed strtod, so the range check is the type's own: 1e39 sets
// ERANGE as a float but is an ordinary double.
template <class Real>
Real parse(const char* text, char** end) {
    if constexpr (sizeof(Real) == sizeof(float))
        return std::strtof(text, end);
    else
        return std::strtod(text, end);
}

template <class Real>
from_chars_result fromChars(const char* first, const char* last, Real& value, chars_format format) {
    // The strto functions need a terminating null, which a [first, last) range need not have.
    const std::string text(first, last);
    // strtod would skip leading space and accept a plus sign or hex digits; from_chars must not.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0])) || text[0] == '+' ||
        text.find_first_of("xX") != std::string::npos)
        return {first, errc::invalid_argument};
    // Fixed format stops at the exponent, which strtod would consume: "1e5" is cut to "1", and the
    // returned pointer is left at the "e".
    if (format == chars_format::fixed && text.find_first_of("eE") != std::string::npos) {
        const std::string cut = text.substr(0, text.find_first_of("eE"));
        return fromChars(first, first + cut.size(), value, format);
    }
    // strtod sets errno only on failure, so an old ERANGE would otherwise look like this call's.
    errno = 0;
    char* end = nullptr;
    const Real parsed = parse<Real>(text.c_str(), &end);
    if (end == text.c_str()) return {first, errc::invalid_argument};
    // Carries the offset from the copy over to the caller's own text.
    const char* stop = first + (end - text.c_str());
    if (errno == ERANGE) return {stop, errc::result_out_of_range};
    value = parsed;
    return {stop, errc{}};
}

// Compares at the precision of Real: 0.1f reads back from "0.1", although its widened double has
// many more digits.
template <class Real>
bool readsBack(const char* text, Real value) {
    return parse<Real>(text, nullptr) == value;
}

// Writes all of the text or nothing, and adds no terminating null.
template <class Real>
to_chars_result write(char* first, char* last, const std::string& text) {
    if (static_cast<std::size_t>(last - first) < text.size()) return {last, errc::value_too_large};
    std::memcpy(first, text.data(), text.size());
    return {first + text.size(), errc{}};
}

// Tries 0, 1, 2... decimals until the text reads back as the same value: 0.25 fails as "0" and
// "0.2" and stops at "0.25".
template <class Real>
std::string shortestFixed(Real value) {
    static char buffer[512];
    for (int precision = 0; precision < 400; ++precision) {
        std::snprintf(buffer, sizeof buffer, "%.*f", precision, static_cast<double>(value));
        if (readsBack(buffer, value)) break;
    }
    return buffer;
}

template <class Real>
std::string shortestGeneral(Real value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    char scientific[64];
    // Up to 16 decimals after the leading digit makes 17 significant digits, enough for any double
    // to read back exactly.
    for (int digits = 0; digits < 17; ++digits) {
        std::snprintf(scientific, sizeof scientific, "%.*e", digits, static_cast<double>(value));
        if (readsBack(scientific, value)) break;
    }
    // Drop the trailing zeros of the mantissa, as the shortest form has none.
    std::string sci = scientific;
    const std::size_t e = sci.find('e');
    std::string mantissa = sci.substr(0, e);
    // Without a point the zeros are significant: the mantissa of "0e+00" must keep its only digit.
    if (mantissa.find('.') != std::string::npos) {
        while (mantissa.back() == '0') mantissa.pop_back();
        if (mantissa.back() == '.') mantissa.pop_back();
    }
    sci = mantissa + sci.substr(e);
    const std::string fixed = shortestFixed(value);
    // A tie goes to fixed: 10000 beats "1e+04" at five characters each, while 100000 becomes
    // "1e+05".
    return fixed.size() <= sci.size() ? fixed : sci;
}
}  // namespace sp_shim

inline from_chars_result from_chars(const char* first, const char* last, double& value,
                                    chars_format format = chars_format::general) {
    return sp_shim::fromChars(first, last, value, format);
}
inline from_chars_result from_chars(const char* first, const char* last, float& value,
                                    chars_format format = chars_format::general) {
    return sp_shim::fromChars(first, last, value, format);
}
inline to_chars_result to_chars(char* first, char* last, double value) {
    return sp_shim::write<double>(first, last, sp_shim::shortestGeneral(value));
}
inline to_chars_result to_chars(char* first, char* last, float value) {
    return sp_shim::write<float>(first, last, sp_shim::shortestGeneral(value));
}
inline to_chars_result to_chars(char* first, char* last, double value, chars_format) {
    return sp_shim::write<double>(first, last, sp_shim::shortestFixed(value));
}
inline to_chars_result to_chars(char* first, char* last, float value, chars_format) {
    return sp_shim::write<float>(first, last, sp_shim::shortestFixed(value));
}

}  // namespace std
