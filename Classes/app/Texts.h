// The game's runtime texts in both languages, from the string table "strings.txt" that the content
// pipeline writes (tools/assets/text/strings.csv): one row per key, the Chinese and the English
// text. Labels ask for a key and get the text of the language being shown (Language.h).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/Language.h"

namespace Texts {

// The text of KEY in the language being shown. A key the table lacks (or a missing table) gives
// the key itself, with a log line, so the screen shows something and the fault is named.
const std::string& get(std::string_view key);
const std::string& get(std::string_view key, Language language);

// get(KEY) with every "{n}" replaced by N (the login streak's day count).
std::string withNumber(std::string_view key, int n);

// Every key of the table, sorted; and whether KEY has a non-empty text in LANGUAGE.
std::vector<std::string> keys();
bool has(std::string_view key, Language language);

// Reads the table again on the next use (it is read again anyway when the resource root changes).
void reload();

}  // namespace Texts
