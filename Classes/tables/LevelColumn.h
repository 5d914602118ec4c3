// One column of the level table ("GameData.csv") as the loading scene reads it: each cell is
// converted as usual (a missing cell reads as empty or 0), and every row that was empty, missing
// or not a number is remembered, so that a damaged table is reported in one line naming the rows.
#pragma once

#include <string>

class XCSVParse;

class LevelColumn {
public:
    LevelColumn(const XCSVParse& table, const char* fileName, int column);

    std::string text(int row);  // a map name: missing or empty is damage
    int integer(int row);       // the whole cell must be a decimal integer
    float real(int row);        // the whole cell must be a decimal number

    bool damaged() const { return !damagedRows_.empty(); }
    // One log line naming the file, the column and the damaged rows; nothing when all were good.
    void reportDamage() const;

private:
    void noteDamage(int row, const char* cell);

    const XCSVParse& table_;
    const char* fileName_;
    int column_;
    std::string damagedRows_;
};
