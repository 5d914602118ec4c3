/*
 * Turns the query string of a page address into command-line words and lets the desktop's option
 * parser judge them. Each name=value pair is split first and percent-decoded after; known names
 * become "--name" and value, others are logged and dropped. The caller's options change only once
 * the whole list has parsed without error. The host name check is separate, and the caller must
 * make it first.
 */
#include "page_options.h"

#include <cctype>
#include <string_view>
#include <vector>

#include "engine/log.h"

namespace web {
namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A malformed escape stays as written. "%3D" gives 3 * 16 + 13 = 61, the equals sign.
std::string percentDecoded(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

bool isPageOption(std::string_view name) {
    return name == "level" || name == "tutorial" || name == "seed" || name == "date" || name == "set";
}

}  // namespace

bool pageOptionsAllowed(const std::string& hostname) {
    return hostname == "127.0.0.1" || hostname == "localhost" || hostname == "[::1]" || hostname == "::1";
}

void applyPageOptions(const std::string& query, host::Options& options) {
    std::string_view rest(query);
    if (!rest.empty() && rest.front() == '?') rest.remove_prefix(1);
    // The same words as the command line, so the desktop's parser checks them.
    std::vector<std::string> words{"silentpetal"};
    while (!rest.empty()) {
        const std::size_t amp = rest.find('&');
        const std::string_view pair = rest.substr(0, amp);
        rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
        if (pair.empty()) continue;
        // Only the first "=" splits, so "set=a=b" gives the name "set" and the value "a=b".
        // Splitting before decoding keeps an encoded "&" or "=" inside its value.
        const std::size_t eq = pair.find('=');
        const std::string name = percentDecoded(pair.substr(0, eq));
        const std::string value = eq == std::string_view::npos ? std::string() : percentDecoded(pair.substr(eq + 1));
        if (!isPageOption(name)) {
            engine::log("page: address option \"%s\" ignored (known: level, tutorial, seed, date, set)", name.c_str());
            continue;
        }
        words.push_back("--" + name);
        words.push_back(value);
    }
    if (words.size() == 1) return;
    // Pointers are taken only after the last push_back, since a growing vector would move the
    // strings.
    std::vector<const char*> argv;
    for (const std::string& word : words) argv.push_back(word.c_str());
    const host::ParseResult parsed = host::parseOptions(static_cast<int>(argv.size()), argv.data());
    if (!parsed.error.empty()) {
        engine::log("page: address options ignored: %s", parsed.error.c_str());
        return;
    }
    // Copies just these five fields, so the rest of the caller's options keep their values.
    options.level = parsed.options.level;
    options.tutorialStage = parsed.options.tutorialStage;
    options.seed = parsed.options.seed;
    options.date = parsed.options.date;
    options.sets = parsed.options.sets;
}

}  // namespace web
