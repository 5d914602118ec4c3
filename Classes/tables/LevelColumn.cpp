/*
 * Reads cells of one table column and collects a note for each read that finds a bad cell.
 * Checking and converting are separate steps: the strict tests here decide only whether a note is
 * added, while csvCellToInt and csvCellToFloat supply the value in either case. The notes gather
 * in damagedRows_ until reportDamage writes them as one line, so it belongs after the reads.
 */
#include "tables/LevelColumn.h"

#include <cctype>
#include <cstdio>

#include "tables/XCSVParse.h"
#include "engine/log.h"

namespace {

// The text after the number may only be blanks or a carriage return (a table saved with CR LF).
bool onlyBlanksFrom(const char* p) {
    while (*p == ' ' || *p == '\t' || *p == '\r') ++p;
    return *p == '\0';
}

// Stricter than the conversion: the whole cell must match. "12" and " -3\r" pass, "1.5" and an
// empty cell do not.
bool isWholeInteger(const char* text) {
    const char* p = text;
    while (*p == ' ' || *p == '\t') ++p;
    if (*p == '+' || *p == '-') ++p;
    // The cast matters because isdigit is undefined for negative char values, which bytes above
    // 127 may be.
    if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
    while (std::isdigit(static_cast<unsigned char>(*p))) ++p;
    return onlyBlanksFrom(p);
}

bool isWholeDecimal(const char* text) {
    const char* p = text;
    while (*p == ' ' || *p == '\t') ++p;
    if (*p == '+' || *p == '-') ++p;
    bool digits = false;
    while (std::isdigit(static_cast<unsigned char>(*p))) ++p, digits = true;
    if (*p == '.') ++p;
    while (std::isdigit(static_cast<unsigned char>(*p))) ++p, digits = true;
    // Digits may stand on either side of the point, so "5." and ".5" pass while a lone "." fails.
    if (!digits) return false;
    if (*p == 'e' || *p == 'E') {
        ++p;
        if (*p == '+' || *p == '-') ++p;
        // An exponent mark needs digits of its own: "1e3" passes, "1e" fails.
        if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
        while (std::isdigit(static_cast<unsigned char>(*p))) ++p;
    }
    return onlyBlanksFrom(p);
}

}  // namespace

LevelColumn::LevelColumn(const XCSVParse& table, const char* fileName, int column)
    : table_(table), fileName_(fileName), column_(column) {}

std::string LevelColumn::text(int row) {
    const char* cell = table_.getData(row, column_);
    if (!*cell) noteDamage(row, cell);
    return cell;
}

int LevelColumn::integer(int row) {
    const char* cell = table_.getData(row, column_);
    if (!isWholeInteger(cell)) noteDamage(row, cell);
    return csvCellToInt(cell);
}

float LevelColumn::real(int row) {
    const char* cell = table_.getData(row, column_);
    if (!isWholeDecimal(cell)) noteDamage(row, cell);
    return csvCellToFloat(cell);
}

void LevelColumn::noteDamage(int row, const char* cell) {
    // The quoted cell is cut to 32 characters, so the longest note still fits the buffer.
    char note[96];
    if (*cell)
        std::snprintf(note, sizeof note, "%srow %d \"%.32s\" is not a number", damagedRows_.empty() ? "" : ", ", row,
                      cell);
    else
        std::snprintf(note, sizeof note, "%srow %d is empty or missing", damagedRows_.empty() ? "" : ", ", row);
    damagedRows_ += note;
}

void LevelColumn::reportDamage() const {
    if (damagedRows_.empty()) return;
    engine::log("%s is damaged in column %d: %s; those values read as 0 or empty", fileName_, column_,
                damagedRows_.c_str());
}
