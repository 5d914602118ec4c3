/*
 * Keeps one process-wide language and switches the picture folder along with it. A choice by the
 * player is written to the store first; at launch that code is read back through the same parser
 * that reads the host's hint. Both paths show the language before they call the listener, so the
 * listener already finds the new one in force.
 */
#include "app/Language.h"

#include <string>
#include <utility>

#include "app/Texts.h"
#include "engine/files.h"
#include "engine/kvstore.h"
#include "engine/log.h"
#include "engine/texture.h"

namespace Languages {
namespace {

Language& shown() {
    static Language language = Language::Chinese;
    return language;
}

ChosenListener& chosenListener() {
    static ChosenListener listener;
    return listener;
}

void tellChosen(Language language) {
    // Calling an empty std::function throws, so no listener means no call.
    if (chosenListener()) chosenListener()(language);
}

// The folder of the English pictures; Chinese pictures are the resource root's own.
constexpr const char* kEnglishFolder = "locale/en";

}  // namespace

const char* code(Language language) { return language == Language::English ? "en" : "zh"; }

std::optional<Language> fromCode(std::string_view text) {
    // The primary subtag decides: "en-GB" is English, "zh-Hant-TW" Chinese.
    const std::string_view primary = text.substr(0, text.find_first_of("-_"));
    std::string lower;
    // Folds ASCII capitals only, whatever the C locale, so "EN-us" gives "en".
    for (const char c : primary) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (lower == "zh") return Language::Chinese;
    if (lower == "en") return Language::English;
    return std::nullopt;
}

Language current() { return shown(); }

void show(Language language) {
    shown() = language;
    engine::Files::setLocaleFolder(language == Language::English ? kEnglishFolder : "");
    // Cached pictures were read in the other language; nodes that show them keep theirs.
    engine::TextureCache::removeAll();
}

void choose(Language language) {
    engine::KeyValueStore::shared().setText(kStoreKey, code(language));
    show(language);
    tellChosen(language);
}

Language showAtLaunch(std::string_view preferred) {
    Language language = Language::Chinese;
    // A stored value blocks the hint even when it names no language: with "fr" stored and "en-US"
    // preferred, Chinese is shown.
    if (const std::optional<std::string> stored = engine::KeyValueStore::shared().getText(kStoreKey)) {
        if (const std::optional<Language> named = fromCode(*stored)) {
            language = *named;
        } else {
            engine::log("language: stored \"%s\" names no language; showing Chinese", stored->c_str());
        }
    } else if (const std::optional<Language> hinted = fromCode(preferred)) {
        language = *hinted;
    }
    // Shown without being stored, so the hint counts again at the next launch.
    show(language);
    tellChosen(language);
    return language;
}

void setChosenListener(ChosenListener listener) { chosenListener() = std::move(listener); }

}  // namespace Languages
