// The language the game shows: Chinese (the default, the pictures of the resource root) or English
// (the texts of the string table's English column and the pictures of "locale/en", each falling
// back to the Chinese picture it lacks). The choice lives in the store under "LANGUAGE" ("zh" or
// "en"); until the player chooses, the host's preferred language decides (the web host passes the
// browser's language), else Chinese.
#pragma once

#include <functional>
#include <optional>
#include <string_view>

enum class Language { Chinese, English };

namespace Languages {

inline constexpr std::string_view kStoreKey = "LANGUAGE";

// "zh" or "en".
const char* code(Language language);
// "zh", "en" and region tags such as "zh-CN" or "en-US" (a browser's language); nothing otherwise.
std::optional<Language> fromCode(std::string_view code);

Language current();

// Shows LANGUAGE from now on: its picture folder first, and no picture of the other language kept
// in the texture cache. Not saved.
void show(Language language);

// The player's choice: saved under "LANGUAGE" and shown.
void choose(Language language);

// At launch: the stored choice, else PREFERRED (a host's hint, may be empty), else Chinese. A stored
// value that names no language is logged and ignored. Returns the language shown.
Language showAtLaunch(std::string_view preferred);

// Told the language each time it is settled: at launch and when the player chooses one (a web page
// keeps only one language's pictures and must fetch the other's). One listener; an empty one stops.
using ChosenListener = std::function<void(Language)>;
void setChosenListener(ChosenListener listener);

}  // namespace Languages
