// Queries on a loaded tile map, and the number readers for property texts.
#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>

#include "engine/tmx.h"

#include "engine/number_text.h"

namespace engine {
namespace {

// Plain comparisons, so the locale has no say and a char with a negative value needs no cast.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view skipSpaces(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && isSpace(text[i])) ++i;
    return text.substr(i);
}

// Shortest text that reads back as the same value, never in exponent form, so that tmxInt and
// tmxReal both read it whole.
std::string numberText(double value) { return shortestFixedText(value); }

}  // namespace

// The reference points into the map, or at a shared empty string when the key is absent, so it
// must not outlive the map's entry.
const std::string& tmxValue(const TmxProperties& properties, std::string_view key) {
    // Allocated once and never destroyed, so a reference handed out earlier stays valid even
    // during static destruction.
    static const std::string* const emptyText = new std::string();
    const auto it = properties.find(key);
    return it == properties.end() ? *emptyText : it->second;
}

// A null map reads as an empty one, so the result of propertiesForGid can be passed straight in.
const std::string& tmxValue(const TmxProperties* properties, std::string_view key) {
    static const TmxProperties* const none = new TmxProperties();
    return tmxValue(properties ? *properties : *none, key);
}

// Reads the longest number at the start and ignores what follows: " 12.5px" gives 12.5. Text
// without a leading number gives 0.
double tmxReal(std::string_view text) {
    text = skipSpaces(text);
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    const std::size_t start = i;
    while (i < text.size() && isDigit(text[i])) ++i;
    const std::size_t intEnd = i;
    std::size_t fracEnd = i;
    if (i < text.size() && text[i] == '.') {
        fracEnd = i + 1;
        while (fracEnd < text.size() && isDigit(text[fracEnd])) ++fracEnd;
    }
    const std::size_t intDigits = intEnd - start;
    // The point itself is not a digit: for "12.5", intEnd is 2 and fracEnd is 4, which leaves 1. A
    // bare "." leaves 0 and is refused below.
    const std::size_t fracDigits = fracEnd > intEnd ? fracEnd - intEnd - 1 : 0;
    if (intDigits + fracDigits == 0) return 0.0;
    i = fracEnd;
    long exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        // Looks ahead with j and moves i only once a digit is found, so "3em" reads as 3 rather
        // than as a broken exponent.
        std::size_t j = i + 1;
        bool minus = false;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) minus = text[j++] == '-';
        if (j < text.size() && isDigit(text[j])) {
            // The cap keeps a very long run of exponent digits from overflowing, yet the loop
            // still consumes them all.
            for (; j < text.size() && isDigit(text[j]); ++j) exponent = std::min(exponent * 10 + (text[j] - '0'), 1000000L);
            if (minus) exponent = -exponent;
            i = j;
        }
    }
    // The view starts after the sign, which is put back on the result at the end.
    const std::string_view number = text.substr(start, i - start);
    double value = 0.0;
    const RealRead result = readReal(number, value);
    if (result.error == std::errc::result_out_of_range) {
        // Beyond a double: clamp to the largest finite value, or to zero when the number is tiny.
        // The decimal magnitude says which: the place of the first non-zero digit plus the exponent.
        long magnitude = 0;
        // For "1e400" the magnitude is 1, and 1 + 400 is above zero, so the value becomes DBL_MAX.
        // For "0.001e-400" it is -2, and -402 gives zero.
        const std::size_t firstInt = text.substr(start, intDigits).find_first_not_of('0');
        if (firstInt != std::string_view::npos) {
            magnitude = static_cast<long>(intDigits - firstInt);
        } else {
            const std::size_t firstFrac =
                fracDigits ? text.substr(intEnd + 1, fracDigits).find_first_not_of('0') : std::string_view::npos;
            magnitude = -static_cast<long>(firstFrac == std::string_view::npos ? fracDigits : firstFrac);
        }
        value = magnitude + exponent > 0 ? DBL_MAX : 0.0;
    } else if (result.error != std::errc()) {
        value = 0.0;
    }
    return negative ? -value : value;
}

// Stops at the first character that is not a digit, so "7.9" gives 7 and "1e3" gives 1. Values out
// of range end at INT_MIN or INT_MAX.
int tmxInt(std::string_view text) {
    text = skipSpaces(text);
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        value = value * 10 + (text[i] - '0');
        // Capping on each digit keeps the next multiplication from overflowing. The cap is one
        // above INT_MAX so that, negated, it is exactly INT_MIN.
        if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) value = -value;
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// Cells are stored row by row: in a layer 10 wide, column 3 of row 2 is index 23. Cells outside
// the layer, or past the end of a short array, read as 0.
std::uint32_t TmxLayer::gidAt(int column, int row) const {
    if (column < 0 || row < 0 || column >= width || row >= height) return 0;
    const std::size_t index = static_cast<std::size_t>(row) * static_cast<std::size_t>(width) + static_cast<std::size_t>(column);
    return index < gids.size() ? gids[index] : 0;
}

std::uint32_t TmxLayer::flipsAt(int column, int row) const {
    if (column < 0 || row < 0 || column >= width || row >= height) return 0;
    const std::size_t index = static_cast<std::size_t>(row) * static_cast<std::size_t>(width) + static_cast<std::size_t>(column);
    // Flags are stored shifted down by 28 bits; a stored 8 comes back as 0x80000000, in the GID's
    // top bits.
    return index < flips.size() ? static_cast<std::uint32_t>(flips[index]) << 28 : 0;
}

TmxProperties TmxObject::dictionary() const {
    TmxProperties result = {
        {"name", name},
        {"type", type},
        {"x", numberText(x)},
        {"y", numberText(y)},
        {"width", numberText(width)},
        {"height", numberText(height)},
    };
    for (const auto& [key, value] : properties) result.emplace(key, value);  // never replaces the six
    return result;
}

// With duplicate names the first object wins. The pointer refers into this group and must not
// outlive it.
const TmxObject* TmxObjectGroup::findObject(std::string_view objectName) const {
    for (const TmxObject& object : objects)
        if (object.name == objectName) return &object;
    return nullptr;
}

// An empty result means there is no such object, since a found one has at least its six built-in
// keys.
TmxProperties TmxObjectGroup::object(std::string_view objectName) const {
    const TmxObject* found = findObject(objectName);
    return found ? found->dictionary() : TmxProperties();
}

// Multiplied as doubles, so a huge map cannot overflow an integer product before the narrowing to
// float.
Size TmxMap::contentSize() const {
    return Size(static_cast<float>(static_cast<double>(width_) * tileWidth_),
                static_cast<float>(static_cast<double>(height_) * tileHeight_));
}

const TmxLayer* TmxMap::layer(std::string_view layerName) const {
    for (const TmxLayer& candidate : layers_)
        if (candidate.name == layerName) return &candidate;
    return nullptr;
}

const TmxObjectGroup* TmxMap::objectGroup(std::string_view groupName) const {
    for (const TmxObjectGroup& group : objectGroups_)
        if (group.name == groupName) return &group;
    return nullptr;
}

const TmxTileset* TmxMap::tilesetForGid(std::uint32_t gid) const {
    // Flip flags share the number with the GID; left in, they would make it larger than every
    // firstGid and pick the last tileset.
    gid &= ~TmxFlip::All;
    if (gid == 0) return nullptr;
    // Tilesets are sorted by first GID; a GID belongs to the last one starting at or below it.
    const TmxTileset* owner = nullptr;
    for (const TmxTileset& tileset : tilesets_) {
        // With tilesets starting at 1 and 65, GID 64 stops here with the first as owner, while GID
        // 70 goes on to the second.
        if (tileset.firstGid > gid) break;
        owner = &tileset;
    }
    return owner;
}

const TmxProperties* TmxMap::propertiesForGid(std::uint32_t gid) const {
    // Masked here as well, because the subtraction below needs the bare GID.
    gid &= ~TmxFlip::All;
    const TmxTileset* tileset = tilesetForGid(gid);
    if (!tileset) return nullptr;
    // Properties are keyed by the tile's number within its tileset: GID 70 in a tileset starting
    // at 65 looks up 5.
    const auto it = tileset->tileProperties.find(static_cast<int>(gid - tileset->firstGid));
    return it == tileset->tileProperties.end() ? nullptr : &it->second;
}

}  // namespace engine
