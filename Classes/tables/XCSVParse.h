// The comma-separated table reader for the level tables ("GameData.csv", "chooseMap.csv").
//
// Rows are the non-empty lines of the file (blank lines do not count); fields are split on the
// separator with double-quote quoting and no trimming. Reads outside the table give the empty text.
#pragma once

#include <string>
#include <vector>

class XCSVParse {
public:
    explicit XCSVParse(std::string separator = ",");

    // Appends the rows of a resource file. Always returns true; a missing file logs and adds nothing.
    bool openFile(const char* name);

    // Field `col` of row `row`, or the empty text when either is out of range. Never null; valid
    // until the reader is destroyed.
    const char* getData(int row, int col) const;

    // Index of the first row whose field `col` equals `text` (a missing field counts as empty), or -1.
    int findColsData(int col, const char* text) const;

    int getRows() const { return static_cast<int>(rows_.size()); }
    int getCols() const { return cols_; }

    void split(std::vector<std::string>& fields, const std::string& line) const;
    static void StringSplit(const std::string& text, std::vector<std::string>& pieces, char sep);
    int advquoted(const std::string& line, std::string& field, int pos) const;
    int advplain(const std::string& line, std::string& field, int pos) const;

private:
    bool isSeparator(char c) const { return separator_.find(c) != std::string::npos; }

    std::vector<std::vector<std::string>> rows_;
    std::string separator_;
    int cols_ = 0;
};

// Leading-prefix conversions of table cells: optional blanks and sign, then digits; 0 if none.
// Out-of-range values clamp to the type's range.
int csvCellToInt(const char* text);
float csvCellToFloat(const char* text);
