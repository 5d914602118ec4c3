/*
 * Loads the string table on first use into a process-wide cache and answers lookups from it.
 * table() reads the file again once the cache is marked stale or the resource root has changed. A
 * lookup that finds no text returns the key itself, held in the set of reported keys. The
 * references handed out point into the cached rows or that set, so keep them no longer than the
 * next re-read or reload().
 */
#include "app/Texts.h"

#include <array>
#include <map>
#include <optional>
#include <set>

#include "engine/files.h"
#include "engine/log.h"

namespace Texts {
namespace {

constexpr const char* kTableName = "strings.txt";

using Row = std::array<std::string, 2>;  // Chinese, English
using Table = std::map<std::string, Row, std::less<>>;

struct Loaded {
    bool valid = false;
    std::string root;  // the resource root the rows were read from
    Table rows;
};

Loaded& loaded() {
    // Never freed, so texts stay readable while other static objects are destroyed at exit.
    static Loaded* value = new Loaded;
    return *value;
}

// "\n", "\t" and "\\" stand for a line break, a tab and a backslash; anything else stays.
std::string unescaped(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A backslash at the very end has nothing to escape and is copied.
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char next = text[++i];
        out += next == 'n' ? '\n' : next == 't' ? '\t' : next;
    }
    return out;
}

// A line "KEY<tab>CHINESE<tab>ENGLISH"; '#' lines and blank lines are comments.
void readLine(std::string_view line, int number, Table& rows) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') return;
    const std::size_t first = line.find('\t');
    const std::size_t second = first == std::string_view::npos ? first : line.find('\t', first + 1);
    // A row has exactly two tabs; a tab inside a text must be written as an escape.
    if (second == std::string_view::npos || line.find('\t', second + 1) != std::string_view::npos) {
        engine::log("%s:%d: not KEY<tab>CHINESE<tab>ENGLISH; line skipped", kTableName, number);
        return;
    }
    const std::string key(line.substr(0, first));
    if (!rows.emplace(key, Row{unescaped(line.substr(first + 1, second - first - 1)),
                               unescaped(line.substr(second + 1))})
             .second)
        engine::log("%s:%d: key \"%s\" again; the first row holds", kTableName, number, key.c_str());
}

const Table& table() {
    Loaded& cache = loaded();
    if (cache.valid && cache.root == engine::Files::resourceRoot()) return cache.rows;
    // Set before the read, so a missing file is not looked for again on every lookup.
    cache.valid = true;
    cache.root = engine::Files::resourceRoot();
    cache.rows.clear();
    const std::optional<engine::Bytes> bytes = engine::Files::read(kTableName);
    if (!bytes) {
        engine::log("texts: no string table; keys are shown instead of texts");
        return cache.rows;
    }
    const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    int number = 0;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        // Skipped lines are counted too, so a logged number matches the line in the file.
        readLine(text.substr(start, end - start), ++number, cache.rows);
        start = end + 1;
    }
    return cache.rows;
}

// Keys already reported missing, so a label updated every frame logs once.
std::set<std::string, std::less<>>& reported() {
    static auto* value = new std::set<std::string, std::less<>>;
    return *value;
}

}  // namespace

const std::string& get(std::string_view key, Language language) {
    const Table& rows = table();
    const auto it = rows.find(key);
    const int column = language == Language::English ? 1 : 0;
    // An empty cell counts as missing; the other language's text is not used instead.
    if (it != rows.end() && !it->second[column].empty()) return it->second[column];
    // Inserting into a std::set moves no element, so later misses leave this reference valid.
    auto [known, fresh] = reported().emplace(key);
    if (fresh)
        engine::log("texts: no %s text for \"%s\"; showing the key", Languages::code(language), known->c_str());
    return *known;
}

const std::string& get(std::string_view key) { return get(key, Languages::current()); }

std::string withNumber(std::string_view key, int n) {
    std::string text = get(key);
    const std::string number = std::to_string(n);
    // The search resumes after the inserted digits: "{n}/{n}" with 12 becomes "12/{n}", is
    // searched from position 2, and ends as "12/12".
    for (std::size_t at = text.find("{n}"); at != std::string::npos; at = text.find("{n}", at + number.size()))
        text.replace(at, 3, number);
    return text;
}

std::vector<std::string> keys() {
    std::vector<std::string> out;
    for (const auto& [key, row] : table()) out.push_back(key);
    return out;
}

bool has(std::string_view key, Language language) {
    const Table& rows = table();
    const auto it = rows.find(key);
    // The same test as in get(), but a miss is neither logged nor recorded.
    return it != rows.end() && !it->second[language == Language::English ? 1 : 0].empty();
}

void reload() {
    // The old rows stay until the next table() call clears them.
    loaded().valid = false;
    reported().clear();
}

}  // namespace Texts
