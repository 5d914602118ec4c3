/*
 * Turns a table file into rows of text fields and converts single cells to numbers. openFile cuts
 * the bytes into lines with StringSplit, then split walks each line, handing every field to
 * advquoted or advplain. Both return the index where their field ended, which is how split knows
 * where the next begins. Lines are cut before quotes are looked at, so a quoted field cannot span
 * two lines, and a carriage return stays in a line's last field.
 */
#include "tables/XCSVParse.h"

#include <algorithm>
#include <cfloat>
#include <cstdlib>

#include "engine/files.h"
#include "engine/log.h"
#include "engine/number_text.h"

XCSVParse::XCSVParse(std::string separator) : separator_(std::move(separator)) {}

bool XCSVParse::openFile(const char* name) {
    std::optional<engine::Bytes> bytes = engine::Files::read(name ? name : "");
    if (!bytes) {
        engine::log("XCSVParse: table \"%s\" could not be read; it reads as empty", name ? name : "");
        // A failed read also returns true, so callers cannot detect it from the result.
        return true;
    }
    const std::string text(bytes->begin(), bytes->end());
    std::vector<std::string> lines;
    StringSplit(text, lines, '\n');
    for (const std::string& line : lines) {
        std::vector<std::string> fields;
        split(fields, line);
        // The column count is that of the widest row so far; shorter rows are not padded, and
        // getData answers for their missing fields.
        if (static_cast<int>(fields.size()) > cols_) cols_ = static_cast<int>(fields.size());
        rows_.push_back(std::move(fields));
    }
    return true;
}

const char* XCSVParse::getData(int row, int col) const {
    // Negative indexes are turned away before the cast to size_t, which would make them huge.
    if (row < 0 || row >= static_cast<int>(rows_.size())) return "";
    const std::vector<std::string>& fields = rows_[static_cast<size_t>(row)];
    if (col < 0 || col >= static_cast<int>(fields.size())) return "";
    return fields[static_cast<size_t>(col)].c_str();
}

int XCSVParse::findColsData(int col, const char* text) const {
    // A null text is searched for as the empty text, so it finds the first row whose field is
    // empty or missing.
    const std::string wanted = text ? text : "";
    for (int row = 0; row < static_cast<int>(rows_.size()); ++row)
        if (wanted == getData(row, col)) return row;
    return -1;
}

void XCSVParse::StringSplit(const std::string& text, std::vector<std::string>& pieces, char sep) {
    std::string::size_type start = text.find_first_not_of(sep);
    std::string::size_type end = start == std::string::npos ? std::string::npos : text.find(sep, start);
    while (start != std::string::npos) {
        pieces.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        // Skips a whole run of separators, so no empty piece is produced: "a\n\nb" gives "a" and
        // "b". Fields must keep their empty places, which is why split does not use this function.
        start = text.find_first_not_of(sep, end);
        end = start == std::string::npos ? std::string::npos : text.find(sep, start);
    }
}

void XCSVParse::split(std::vector<std::string>& fields, const std::string& line) const {
    if (line.empty()) return;
    const int length = static_cast<int>(line.size());
    int i = 0;
    while (true) {
        std::string field;
        int j;
        if (i < length && line[static_cast<size_t>(i)] == '"')
            j = advquoted(line, field, i + 1);
        else
            j = advplain(line, field, i);
        fields.push_back(std::move(field));
        // j is either on a separator or at the end of the line. For "a,", the first field ends at
        // 1 and i becomes 2; the next pass adds an empty field and stops, giving two fields.
        if (j >= length) break;
        i = j + 1;
    }
}

// pos is the first character after the opening quote. Separators inside the quotes are ordinary
// text, and a doubled quote stands for one: "a""b" reads as a"b.
int XCSVParse::advquoted(const std::string& line, std::string& field, int pos) const {
    const int length = static_cast<int>(line.size());
    int i = pos;
    for (; i < length; ++i) {
        const char c = line[static_cast<size_t>(i)];
        if (c == '"') {
            if (i + 1 < length && line[static_cast<size_t>(i + 1)] == '"') {
                field += '"';
                ++i;
                continue;
            }
            // Closing quote: the rest up to the next separator is taken unchanged.
            int k = i + 1;
            while (k < length && !isSeparator(line[static_cast<size_t>(k)])) ++k;
            // Text after the closing quote joins the field without the quote itself, so "ab"cd
            // reads as abcd.
            field.append(line, static_cast<size_t>(i + 1), static_cast<size_t>(k - i - 1));
            return k;
        }
        field += c;
    }
    return i;  // never closed: the rest of the line
}

int XCSVParse::advplain(const std::string& line, std::string& field, int pos) const {
    const int length = static_cast<int>(line.size());
    int j = pos;
    while (j < length && !isSeparator(line[static_cast<size_t>(j)])) ++j;
    field = line.substr(static_cast<size_t>(pos), static_cast<size_t>(j - pos));
    return j;
}

int csvCellToInt(const char* text) {
    if (!text) return 0;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    // long may be wider than int, so the range is checked before the cast; strtol itself stops at
    // the limits of long.
    if (value > 2147483647L) return 2147483647;
    if (value < -2147483647L - 1) return -2147483647 - 1;
    return static_cast<int>(value);
}

float csvCellToFloat(const char* text) {
    if (!text) return 0.0f;
    // Decimal only: hexadecimal floats, "inf" and "nan" are not numbers in a table.
    const char* p = text;
    while (*p == ' ' || *p == '\t') ++p;
    const char* q = (*p == '+' || *p == '-') ? p + 1 : p;
    // A digit must follow the optional sign, directly or after a point. This turns away "inf",
    // "nan" and a lone sign before the conversion sees them.
    if (!((*q >= '0' && *q <= '9') || (*q == '.' && q[1] >= '0' && q[1] <= '9'))) return 0.0f;
    // "0x10" reads as 0, not 16.
    if (q[0] == '0' && (q[1] == 'x' || q[1] == 'X')) return 0.0f;
    // "1e39" does not fit a float: clamp like csvCellToInt, so no table value is infinite.
    const double value = engine::strtodInCLocale(text, nullptr);
    return static_cast<float>(std::clamp(value, -static_cast<double>(FLT_MAX), static_cast<double>(FLT_MAX)));
}
