// Reading TMX and TSX files into the TmxMap model.
//
// Every check fails softly: the first problem found becomes the one log line that names the file,
// and the whole map loads as empty. Sizes are checked before anything is allocated from them, and
// decompression never writes past the size the layer needs, so hostile files cannot exhaust memory.
#include <tinyxml2.h>
#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <optional>

#include "engine/log.h"
#include "engine/number_text.h"
#include "engine/tmx.h"

namespace engine {
namespace {

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

// The part of a 32-bit tile value that is left without its flip bits. It serves both as the mask
// and as the highest GID accepted.
constexpr std::uint32_t kMaxGid = ~TmxFlip::All;
constexpr long long kMaxSide = 65536;  // tiles, either side of a map or layer

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string_view trim(std::string_view text) {
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    return text;
}

// Text from a file made safe for a log line: control bytes and broken UTF-8 become '?', long texts
// are cut.
std::string printable(std::string_view text) {
    // The limit is tested before each character, never inside one, so a UTF-8 sequence is not
    // split. The result may therefore run a little over: 59 bytes, then a 4-byte character, then
    // the dots make 66.
    constexpr std::size_t limit = 60;
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (out.size() >= limit) {
            out += "...";
            break;
        }
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7f) {
            out += '?';
            continue;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
            continue;
        }
        // The lead byte gives the sequence length. Bytes 0x80 to 0xC1 cannot start a valid
        // character and those from 0xF5 lie beyond Unicode, so both get 0.
        const std::size_t length = c >= 0xF5 ? 0 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
        bool valid = length != 0 && i + length <= text.size();
        for (std::size_t k = 1; valid && k < length; ++k)
            valid = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
        // Only the one byte is replaced, and the next is judged afresh: E2 28 A1 comes out as
        // "?(?", keeping the readable bracket.
        if (!valid) {
            out += '?';
            continue;
        }
        out.append(text.substr(i, length));
        // The loop's own ++i steps over the last byte of the sequence.
        i += length - 1;
    }
    return out;
}

std::string quoted(std::string_view text) { return "\"" + printable(text) + "\""; }

// Keeps the final slash, so the result can be put straight in front of a relative name:
// "maps/town.tmx" gives "maps/", and "town.tmx" gives an empty string.
std::string directoryOf(std::string_view name) {
    const std::size_t slash = name.find_last_of("/\\");
    return slash == std::string_view::npos ? std::string() : std::string(name.substr(0, slash + 1));
}

// `relative` as named inside a file in `directory`, as a resource name; nothing when it is absolute
// or climbs out of the resource root.
std::optional<std::string> resolveName(std::string_view directory, std::string_view relative) {
    if (relative.empty() || relative.find('\0') != std::string_view::npos) return std::nullopt;
    if (relative.front() == '/' || relative.front() == '\\') return std::nullopt;
    // Refuses names that start with a drive letter, such as "C:tiles.png".
    if (relative.size() >= 2 && relative[1] == ':') return std::nullopt;
    // The parts are views into `joined`, which therefore has to outlive them.
    std::vector<std::string_view> parts;
    const std::string joined = std::string(directory) + std::string(relative);
    const std::string_view all(joined);
    std::size_t start = 0;
    // `<=` lets a name ending in a slash yield one last empty part, which is dropped; after the
    // final part start is size + 1 and the loop ends.
    while (start <= all.size()) {
        std::size_t end = all.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = all.size();
        const std::string_view part = all.substr(start, end - start);
        if (part == "..") {
            // Tested at every step, so a name that leaves the root and comes back is refused as
            // well. From "maps/", "../tiles/a.tsx" becomes "tiles/a.tsx", while "../../a.tsx" is
            // refused.
            if (parts.empty()) return std::nullopt;
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string name;
    for (std::string_view part : parts) {
        if (!name.empty()) name += '/';
        name.append(part);
    }
    if (!Files::isSafeResourceName(name)) return std::nullopt;
    return name;
}

int base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Collects 6 bits per symbol and emits a byte whenever 8 are waiting. For "QQ==" both symbols are
// 16, so the buffer holds 16 * 64 + 16 = 1040, and 1040 >> 4 = 65 is the single byte; the 4 bits
// left over are ignored. White space may stand anywhere, since map files wrap and indent this
// text.
bool decodeBase64(std::string_view text, Bytes& out, std::string& why) {
    out.clear();
    // An upper bound for the decoded size, whitespace and padding included, so the loop does not
    // reallocate.
    out.reserve(text.size() / 4 * 3 + 3);
    std::uint32_t buffer = 0;
    int bits = 0;
    std::size_t symbols = 0;
    std::size_t padding = 0;
    for (char c : text) {
        if (isSpace(c)) continue;
        if (c == '=') {
            ++padding;
            continue;
        }
        const int value = base64Value(c);
        if (value < 0) {
            why = "bad base64 character";
            return false;
        }
        if (padding > 0) {
            why = "base64 data continues after its padding";
            return false;
        }
        ++symbols;
        // At most 6 bits wait from earlier rounds, which makes 12 after this shift, so the mask
        // drops only bits already written out.
        buffer = ((buffer << 6) | static_cast<std::uint32_t>(value)) & 0xFFFFFFu;
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<unsigned char>((buffer >> bits) & 0xFF));
        }
    }
    // One symbol left over holds just 6 bits and cannot make a byte. Padding may be left out
    // altogether, but if present it must complete the group of four: "QQ" and "QQ==" pass, "QQ="
    // does not.
    if (symbols % 4 == 1 || padding > 2 || (padding > 0 && (symbols + padding) % 4 != 0)) {
        why = "base64 data is cut short";
        return false;
    }
    return true;
}

// Inflates zlib or gzip data (the header tells which) into exactly `expected` bytes.
bool inflateExactly(const Bytes& in, std::size_t expected, Bytes& out, std::string& why) {
    // zlib counts both buffers in 32-bit unsigned values. The extra 1 leaves room for the spill
    // byte used below.
    if (in.size() > UINT_MAX || expected > UINT_MAX - 1) {
        why = "compressed data too large";
        return false;
    }
    // Deflate cannot expand by more than about 1032 to 1; a stream too small for the layer is
    // refused before the output is allocated.
    if (expected / 1100 > in.size() + 64) {
        // The divisor and the 64 leave some slack over the true ratio. A layer of 4,000,000 bytes
        // gives 3636 and so needs at least 3572 compressed bytes, while layers under 71,500 bytes
        // always get past this test.
        why = "compressed data is too short for the layer";
        return false;
    }
    // Zeroing matters: null allocator fields make zlib use its default ones, and inflateInit2
    // reads them.
    z_stream stream{};
    // 15 is the largest window, and adding 32 turns on the detection of zlib and gzip headers.
    if (inflateInit2(&stream, 15 + 32) != Z_OK) {
        why = "cannot start decompression";
        return false;
    }
    out.assign(expected, 0);
    unsigned char spill = 0;
    bool spilled = false;
    // Older zlib interfaces take a non-const pointer here, though inflate only reads the input.
    stream.next_in = const_cast<Bytes::value_type*>(in.data());
    stream.avail_in = static_cast<uInt>(in.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(expected);
    int status = Z_OK;
    // Each round either consumes input or produces output, and output is capped at expected + 1.
    while (true) {
        status = inflate(&stream, Z_NO_FLUSH);
        // Z_OK means there is more to do. The end of the stream, input that has run out and
        // damaged data each give another status and leave the loop.
        if (status != Z_OK) break;
        if (stream.avail_out == 0) {
            // The spill byte has been filled too, so the stream is already known to be too long
            // and the rest need not be unpacked.
            if (spilled) break;
            // Room for one more byte tells "exactly this size" from "longer than expected".
            stream.next_out = &spill;
            // A full output buffer does not yet mean success: the end marker and checksum may
            // still be unread. A stream of the right size finishes in the next rounds without
            // touching this byte.
            stream.avail_out = 1;
            spilled = true;
        }
    }
    const uLong produced = stream.total_out;
    const std::string detail = stream.msg ? std::string(" (") + stream.msg + ")" : std::string();
    inflateEnd(&stream);
    // Tested before the status, because the surplus byte can come with Z_OK as well as with
    // Z_STREAM_END.
    if (produced > expected) {
        why = "decompressed data is longer than the layer";
        return false;
    }
    if (status == Z_STREAM_END) {
        if (produced == expected) return true;
        why = "decompressed data has " + std::to_string(produced / 4) + " tiles, expected " +
              std::to_string(expected / 4);
        return false;
    }
    // There was room for output whenever inflate was called, so Z_BUF_ERROR can only mean that the
    // input ran out.
    why = status == Z_BUF_ERROR ? "compressed data is cut short" : "bad compressed data" + detail;
    return false;
}

// Reads exactly `expected` unsigned numbers separated by commas, with blanks and line breaks
// allowed around each. "1, 2,\n3," holds three values, since one final comma is accepted; "1,,2"
// fails at value 2, because a digit has to follow every other comma.
bool parseCsv(std::string_view text, std::size_t expected, std::vector<std::uint32_t>& raw, std::string& why) {
    raw.clear();
    raw.reserve(std::min(expected, text.size() / 2 + 1));  // each value takes two characters at least
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (true) {
        while (i < n && isSpace(text[i])) ++i;
        if (i == n) break;  // end of data, also after a final comma
        // Signs fail here as well, so the digit loop below always consumes at least one character.
        if (text[i] < '0' || text[i] > '9') {
            why = "CSV value " + std::to_string(raw.size() + 1) + " is not a number";
            return false;
        }
        std::uint64_t value = 0;
        while (i < n && text[i] >= '0' && text[i] <= '9') {
            value = value * 10 + static_cast<std::uint64_t>(text[i] - '0');
            // Tested after each digit, so the value before a multiplication fits 32 bits and the
            // 64-bit sum cannot overflow, however long the number is.
            if (value > 0xFFFFFFFFu) {
                why = "CSV value " + std::to_string(raw.size() + 1) + " is too large";
                return false;
            }
            ++i;
        }
        // Tested before the push, so a file with surplus values never makes the vector larger than
        // the layer.
        if (raw.size() == expected) {
            why = "data has more than the expected " + std::to_string(expected) + " tiles";
            return false;
        }
        raw.push_back(static_cast<std::uint32_t>(value));
        while (i < n && isSpace(text[i])) ++i;
        if (i == n) break;
        if (text[i] != ',') {
            // No + 1 here, unlike in the messages above: the value has already been pushed, so
            // size() is its number counted from 1.
            why = "CSV value " + std::to_string(raw.size()) + " is followed by junk";
            return false;
        }
        ++i;
    }
    if (raw.size() != expected) {
        why = "data has " + std::to_string(raw.size()) + " tiles, expected " + std::to_string(expected);
        return false;
    }
    return true;
}

std::string xmlError(const XMLDocument& document) {
    return std::string("broken XML (") + document.ErrorName() + " at line " + std::to_string(document.ErrorLineNum()) +
           ")";
}

}  // namespace

// Reads one map and is then done with: error_ and cellsUsed_ are never reset, so each parse makes
// a new reader. read() starts readDocument, which checks the map's header, reads the tilesets and
// then walks the layers. Every step returns false once something has failed, and callers pass that
// straight up, so nothing more is read after the first error.
class TmxReader {
public:
    explicit TmxReader(std::string_view name) : name_(name), directory_(directoryOf(name)) {}

    TmxMap read(std::string_view bytes) {
        TmxMap map;
        // On failure the half-filled map is dropped and a fresh empty one returned. The name and
        // the loaded mark are set only after success, so they are never found on a partial map.
        if (!readDocument(bytes, map)) {
            log("tile map %s not loaded: %s", quoted(name_).c_str(), error_.c_str());
            return TmxMap();
        }
        map.name_ = name_;
        map.loaded_ = true;
        return map;
    }

private:
    bool fail(std::string why) {
        // The first reason is kept, being closest to the cause. Always returning false lets a
        // caller write `return fail(...)`.
        if (error_.empty()) error_ = std::move(why);
        return false;
    }

    // Attribute readers: an absent optional attribute leaves `out` at its default.
    bool readInt(const XMLElement* element, const char* attribute, const std::string& where, long long low,
                 long long high, bool required, long long& out) {
        // `out` is written only after every check has passed, so it also keeps its old value on
        // failure. Both bounds are inclusive.
        const char* value = element->Attribute(attribute);
        if (!value) return required ? fail(where + " has no " + attribute) : true;
        const std::string_view text = trim(value);
        long long parsed = 0;
        // from_chars reports numbers too big for 64 bits through ec, and the test on ptr refuses
        // trailing text such as "12px". It takes no leading plus sign.
        const auto result = std::from_chars(text.data(), text.data() + text.size(), parsed);
        if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size())
            return fail(where + ": " + attribute + " is not a whole number: " + quoted(value));
        if (parsed < low || parsed > high)
            return fail(where + ": " + attribute + " " + std::to_string(parsed) + " is out of range (" +
                        std::to_string(low) + " to " + std::to_string(high) + ")");
        out = parsed;
        return true;
    }

    // Starting from the current `out` means that an absent attribute writes the same default back.
    // The range passed in must fit an int, because the cast below does not check.
    bool readInt(const XMLElement* element, const char* attribute, const std::string& where, long long low,
                 long long high, bool required, int& out) {
        long long value = out;
        if (!readInt(element, attribute, where, low, high, required, value)) return false;
        out = static_cast<int>(value);
        return true;
    }

    bool readReal(const XMLElement* element, const char* attribute, const std::string& where, double& out) {
        const char* value = element->Attribute(attribute);
        if (!value) return true;
        std::string_view text = trim(value);
        if (!text.empty() && text.front() == '+') text.remove_prefix(1);
        double parsed = 0;
        // Qualified because this member function hides the free function of the same name. As with
        // whole numbers, all of the text has to be used up; infinities and NaN are refused as
        // well.
        const RealRead result = engine::readReal(text, parsed);
        if (text.empty() || result.error != std::errc() || result.end != text.data() + text.size() ||
            !std::isfinite(parsed))
            return fail(where + ": " + attribute + " is not a number: " + quoted(value));
        out = parsed;
        return true;
    }

    // Only these four spellings count, so "True" or "yes" is an error rather than a silent false.
    bool readFlag(const XMLElement* element, const char* attribute, const std::string& where, bool& out) {
        const char* value = element->Attribute(attribute);
        if (!value) return true;
        const std::string_view text = trim(value);
        if (text == "1" || text == "true") out = true;
        else if (text == "0" || text == "false") out = false;
        else return fail(where + ": " + attribute + " is not 0 or 1: " + quoted(value));
        return true;
    }

    // Out-of-range values are clamped instead of refused, so 1.5 becomes 1. An absent attribute
    // sets `out` to 1, whatever it held before.
    bool readOpacity(const XMLElement* element, const std::string& where, float& out) {
        double opacity = 1.0;
        if (!readReal(element, "opacity", where, opacity)) return false;
        out = static_cast<float>(std::clamp(opacity, 0.0, 1.0));
        return true;
    }

    std::string text(const XMLElement* element) {
        // GetText gives null for an element with no text, such as an empty one; that becomes an
        // empty string.
        const char* value = element->GetText();
        return value ? std::string(value) : std::string();
    }

    // The first <properties> child; each <property> has a name and its value in `value` or as text.
    bool readProperties(const XMLElement* owner, const std::string& where, TmxProperties& out) {
        const XMLElement* list = owner->FirstChildElement("properties");
        if (!list) return true;
        for (const XMLElement* property = list->FirstChildElement("property"); property;
             property = property->NextSiblingElement("property")) {
            const char* key = property->Attribute("name");
            if (!key) return fail(where + " has a property without a name");
            const char* value = property->Attribute("value");
            // A name that occurs twice keeps its later value.
            out[key] = value ? std::string(value) : text(property);
        }
        return true;
    }

    // The order matters. The map's size has to be known before the layers are read, because a
    // layer without its own width and height takes the map's, and object groups need the height to
    // turn y round. Tilesets are collected in a pass of their own, so they may stand anywhere
    // among the children of <map>.
    bool readDocument(std::string_view bytes, TmxMap& map) {
        XMLDocument document;
        if (document.Parse(bytes.data(), bytes.size()) != tinyxml2::XML_SUCCESS) return fail(xmlError(document));
        const XMLElement* root = document.RootElement();
        if (!root || std::string_view(root->Name()) != "map")
            return fail("not a TMX map (no <map> element)");
        const std::string where = "map";
        const char* orientation = root->Attribute("orientation");
        if (!orientation) return fail("map has no orientation");
        if (std::string_view(orientation) != "orthogonal")
            return fail("orientation " + quoted(orientation) + " is not supported (orthogonal only)");
        bool infinite = false;
        if (!readFlag(root, "infinite", where, infinite)) return false;
        if (infinite) return fail("infinite maps are not supported");
        long long width = 0, height = 0;
        if (!readInt(root, "width", where, 1, kMaxSide, true, width) ||
            !readInt(root, "height", where, 1, kMaxSide, true, height) ||
            !readInt(root, "tilewidth", where, 1, kTmxMaxTileSize, true, map.tileWidth_) ||
            !readInt(root, "tileheight", where, 1, kTmxMaxTileSize, true, map.tileHeight_))
            return false;
        // Both sides are long long because the product can be far beyond an int: 65536 x 65536 is
        // 4,294,967,296.
        if (width * height > kTmxMaxCells)
            return fail("map size " + std::to_string(width) + " x " + std::to_string(height) + " is too large");
        map.width_ = static_cast<int>(width);
        map.height_ = static_cast<int>(height);
        if (!readProperties(root, where, map.properties_)) return false;

        for (const XMLElement* child = root->FirstChildElement(); child; child = child->NextSiblingElement()) {
            if (std::string_view(child->Name()) != "tileset") continue;
            TmxTileset tileset;
            if (!readTilesetReference(child, tileset)) return false;
            map.tilesets_.push_back(std::move(tileset));
        }
        // Puts the tilesets in rising order of first GID whatever the order in the file; tilesets
        // with equal first GIDs stay in file order.
        std::stable_sort(map.tilesets_.begin(), map.tilesets_.end(),
                         [](const TmxTileset& a, const TmxTileset& b) { return a.firstGid < b.firstGid; });
        // The top level acts like a visible group of full opacity, the neutral values for what is
        // combined further down.
        return readLayers(root, map, true, 1.0f);
    }

    // A tileset is either written out inside the map or kept in a file of its own. The first GID
    // is taken from the map's element in both cases, since the same tileset file can start at a
    // different GID in each map.
    bool readTilesetReference(const XMLElement* element, TmxTileset& tileset) {
        long long firstGid = 0;
        if (!readInt(element, "firstgid", "tileset", 1, kMaxGid, true, firstGid)) return false;
        tileset.firstGid = static_cast<std::uint32_t>(firstGid);
        const char* source = element->Attribute("source");
        if (!source) {
            const char* name = element->Attribute("name");
            return readTileset(element, directory_, "tileset " + quoted(name ? name : ""), tileset);
        }

        const std::optional<std::string> resolved = resolveName(directory_, source);
        if (!resolved) return fail("tileset file " + quoted(source) + " refused (outside the resource root)");
        const std::string where = "tileset file " + quoted(*resolved);
        const std::optional<Bytes> bytes = Files::read(*resolved);
        if (!bytes) return fail(where + " cannot be read");
        XMLDocument document;
        if (document.Parse(reinterpret_cast<const char*>(bytes->data()), bytes->size()) != tinyxml2::XML_SUCCESS)
            return fail(where + ": " + xmlError(document));
        const XMLElement* root = document.RootElement();
        if (!root || std::string_view(root->Name()) != "tileset") return fail(where + " has no <tileset> element");
        tileset.source = *resolved;
        // Picture names count from the tileset file's directory, not the map's. For "maps/a.tmx"
        // naming "../tiles/b.tsx", a picture "c.png" becomes "tiles/c.png".
        return readTileset(root, directoryOf(*resolved), where, tileset);
    }

    bool readTileset(const XMLElement* element, const std::string& directory, const std::string& where,
                     TmxTileset& tileset) {
        if (const char* name = element->Attribute("name")) tileset.name = name;
        if (!readInt(element, "tilewidth", where, 1, kTmxMaxTileSize, true, tileset.tileWidth) ||
            !readInt(element, "tileheight", where, 1, kTmxMaxTileSize, true, tileset.tileHeight) ||
            !readInt(element, "spacing", where, 0, kMaxSide, false, tileset.spacing) ||
            !readInt(element, "margin", where, 0, kMaxSide, false, tileset.margin) ||
            !readInt(element, "tilecount", where, 0, kMaxGid, false, tileset.tileCount) ||
            !readInt(element, "columns", where, 0, kMaxGid, false, tileset.columns) ||
            !readProperties(element, where, tileset.properties))
            return false;

        if (const XMLElement* image = element->FirstChildElement("image")) {
            const char* source = image->Attribute("source");
            if (!source) return fail(where + " has an image without a source");
            // Kept as written in the file; imageName below holds the resolved name and stays unset
            // when that name is refused.
            tileset.imageSource = source;
            if (!readInt(image, "width", where + " image", 0, 1 << 20, false, tileset.imageWidth) ||
                !readInt(image, "height", where + " image", 0, 1 << 20, false, tileset.imageHeight))
                return false;
            if (std::optional<std::string> resolved = resolveName(directory, source)) {
                tileset.imageName = std::move(*resolved);
            } else {
                // The tiles still have their GIDs and properties; only the drawing lacks the picture.
                log("tile map %s: %s picture %s refused (outside the resource root)", quoted(name_).c_str(),
                    where.c_str(), quoted(source).c_str());
            }
        }
        // Older files leave out columns and tile count; the picture's size gives them.
        const long long step = static_cast<long long>(tileset.tileWidth) + tileset.spacing;
        // Tile sizes are at least 1 and spacing at least 0 by now, so neither step can be zero in
        // the divisions below.
        const long long stepDown = static_cast<long long>(tileset.tileHeight) + tileset.spacing;
        // Without an image width the count stays 0, and tilesetColumns in the map node works it
        // out from the loaded texture.
        if (tileset.columns == 0 && tileset.imageWidth > 0)
            tileset.columns = static_cast<int>(std::max(0LL, (tileset.imageWidth - 2LL * tileset.margin + tileset.spacing) / step));
        if (tileset.tileCount == 0 && tileset.columns > 0 && tileset.imageHeight > 0) {
            const long long rows = std::max(0LL, (tileset.imageHeight - 2LL * tileset.margin + tileset.spacing) / stepDown);
            // A 256 x 128 picture of 32 x 32 tiles without gaps has 8 columns and 4 rows, so 32
            // tiles. The product is taken in 64 bits and capped because the column count may come
            // from the file and be very large.
            tileset.tileCount = static_cast<int>(std::min<long long>(rows * tileset.columns, kMaxGid));
        }

        // Keeps firstGid + id within the GID range; a tileset starting at 1 allows ids up to
        // kMaxGid - 1.
        const long long highestId = static_cast<long long>(kMaxGid) - tileset.firstGid;
        for (const XMLElement* tile = element->FirstChildElement("tile"); tile; tile = tile->NextSiblingElement("tile")) {
            long long id = 0;
            if (!readInt(tile, "id", where + " tile", 0, highestId, true, id)) return false;
            TmxProperties properties;
            if (!readProperties(tile, where + " tile " + std::to_string(id), properties)) return false;
            // Tiles without properties get no entry, so tileProperties holds only tiles that have
            // some.
            if (properties.empty()) continue;
            // Several <tile> elements with the same id add up, and where they share a key the
            // later one wins.
            TmxProperties& merged = tileset.tileProperties[static_cast<int>(id)];
            for (auto& [key, value] : properties) merged[key] = std::move(value);
        }
        return true;
    }

    // Tile layers and object groups in file order; group layers pass their visibility and
    // opacity down to what they hold. Nesting depth is bounded by the XML parser.
    bool readLayers(const XMLElement* parent, TmxMap& map, bool visible, float opacity) {
        // Groups leave no trace of their own: what they hold is appended to the same two lists, in
        // the order met. Children of other kinds are skipped without an error.
        for (const XMLElement* child = parent->FirstChildElement(); child; child = child->NextSiblingElement()) {
            const std::string_view kind = child->Name();
            if (kind == "layer") {
                if (!readLayer(child, map, visible, opacity)) return false;
            } else if (kind == "objectgroup") {
                if (!readObjectGroup(child, map, visible, opacity)) return false;
            } else if (kind == "group") {
                const std::string where = "group " + quoted(child->Attribute("name") ? child->Attribute("name") : "");
                bool groupVisible = true;
                float groupOpacity = 1.0f;
                // A hidden group hides all below it, whatever they say themselves, and opacities
                // multiply: a layer at 0.5 in a group at 0.5 inside another at 0.5 ends at 0.125.
                if (!readFlag(child, "visible", where, groupVisible) || !readOpacity(child, where, groupOpacity) ||
                    !readLayers(child, map, visible && groupVisible, opacity * groupOpacity))
                    return false;
            }
        }
        return true;
    }

    bool readLayer(const XMLElement* element, TmxMap& map, bool parentVisible, float parentOpacity) {
        TmxLayer layer;
        if (const char* name = element->Attribute("name")) layer.name = name;
        const std::string where = "layer " + quoted(layer.name);
        // The map's size is the default for a layer that gives none.
        long long width = map.width_, height = map.height_;
        if (!readInt(element, "width", where, 1, kMaxSide, false, width) ||
            !readInt(element, "height", where, 1, kMaxSide, false, height) ||
            !readFlag(element, "visible", where, layer.visible) || !readOpacity(element, where, layer.opacity) ||
            !readProperties(element, where, layer.properties))
            return false;
        layer.visible = layer.visible && parentVisible;
        layer.opacity *= parentOpacity;
        const long long cells = width * height;
        // The limit covers all tile layers together, so many layers that are each small enough
        // still cannot add up without bound. This comes before any storage is sized from the
        // count.
        if (cells > kTmxMaxCells - cellsUsed_)
            return fail(where + ": the tile layers hold more than " + std::to_string(kTmxMaxCells) + " tiles");
        cellsUsed_ += cells;
        layer.width = static_cast<int>(width);
        layer.height = static_cast<int>(height);

        const XMLElement* data = element->FirstChildElement("data");
        if (!data) return fail(where + " has no data");
        if (data->FirstChildElement("chunk")) return fail(where + ": chunked (infinite) data is not supported");
        const std::string_view encoding = data->Attribute("encoding") ? data->Attribute("encoding") : "";
        const std::string_view compression = data->Attribute("compression") ? data->Attribute("compression") : "";
        const std::size_t count = static_cast<std::size_t>(cells);
        std::vector<std::uint32_t> raw;
        std::string why;

        // No encoding means one <tile> element per cell. Both forms end up as plain 32-bit values
        // in `raw`, which splitFlags then divides.
        if (encoding == "csv" || encoding.empty()) {
            if (!compression.empty()) return fail(where + ": compression " + quoted(compression) + " needs base64");
            if (encoding == "csv") {
                if (!parseCsv(text(data), count, raw, why)) return fail(where + ": " + why);
            } else if (!readTileElements(data, where, count, raw)) {
                return false;
            }
            splitFlags(raw, layer);
        } else if (encoding == "base64") {
            if (!compression.empty() && compression != "zlib" && compression != "gzip")
                return fail(where + ": compression " + quoted(compression) + " is not supported");
            Bytes decoded;
            if (!decodeBase64(text(data), decoded, why)) return fail(where + ": " + why);
            Bytes inflated;
            if (!compression.empty()) {
                // Each cell takes four bytes in the binary form.
                if (!inflateExactly(decoded, count * 4, inflated, why)) return fail(where + ": " + why);
                decoded.swap(inflated);
                // After the first swap `inflated` holds the compressed input. Swapping with a
                // temporary frees that memory at once, where clear() would keep its capacity.
                Bytes().swap(inflated);
            } else if (decoded.size() != count * 4) {
                return fail(where + ": data has " + std::to_string(decoded.size()) + " bytes, expected " +
                            std::to_string(count * 4));
            }
            layer.gids.resize(count);
            layer.flips.resize(count);
            for (std::size_t i = 0; i < count; ++i) {
                // Values are stored with the lowest byte first. Building them by shifts gives the
                // same result on any processor: 01 02 00 00 is 1 + 2 * 256 = 513.
                const std::uint32_t value = static_cast<std::uint32_t>(decoded[4 * i]) |
                                            static_cast<std::uint32_t>(decoded[4 * i + 1]) << 8 |
                                            static_cast<std::uint32_t>(decoded[4 * i + 2]) << 16 |
                                            static_cast<std::uint32_t>(decoded[4 * i + 3]) << 24;
                layer.gids[i] = value & kMaxGid;
                // The top four bits go into the low half of a byte, which is the form
                // TmxLayerNode::draw tests.
                layer.flips[i] = static_cast<std::uint8_t>(value >> 28);
            }
        } else {
            return fail(where + ": encoding " + quoted(encoding) + " is not supported");
        }
        // Only a complete layer gets here, with gids and flips both holding width * height
        // entries.
        map.layers_.push_back(std::move(layer));
        return true;
    }

    bool readTileElements(const XMLElement* data, const std::string& where, std::size_t count,
                          std::vector<std::uint32_t>& raw) {
        for (const XMLElement* tile = data->FirstChildElement("tile"); tile; tile = tile->NextSiblingElement("tile")) {
            // Tested before the push, so `raw` never grows past the layer however many elements
            // follow.
            if (raw.size() == count)
                return fail(where + ": data has more than the expected " + std::to_string(count) + " tiles");
            long long gid = 0;
            // The attribute is optional, so a <tile> without a gid counts as 0, an empty cell.
            if (!readInt(tile, "gid", where + " tile " + std::to_string(raw.size() + 1), 0, 0xFFFFFFFFLL, false, gid))
                return false;
            raw.push_back(static_cast<std::uint32_t>(gid));
        }
        if (raw.size() != count)
            return fail(where + ": data has " + std::to_string(raw.size()) + " tiles, expected " + std::to_string(count));
        return true;
    }

    // Does for CSV and <tile> values what the base64 branch does while it assembles its bytes, so
    // the layer looks the same whichever encoding was used.
    static void splitFlags(const std::vector<std::uint32_t>& raw, TmxLayer& layer) {
        layer.gids.resize(raw.size());
        layer.flips.resize(raw.size());
        for (std::size_t i = 0; i < raw.size(); ++i) {
            layer.gids[i] = raw[i] & kMaxGid;
            layer.flips[i] = static_cast<std::uint8_t>(raw[i] >> 28);
        }
    }

    bool readObjectGroup(const XMLElement* element, TmxMap& map, bool parentVisible, float parentOpacity) {
        TmxObjectGroup group;
        if (const char* name = element->Attribute("name")) group.name = name;
        const std::string where = "object group " + quoted(group.name);
        if (!readFlag(element, "visible", where, group.visible) || !readOpacity(element, where, group.opacity) ||
            !readProperties(element, where, group.properties))
            return false;
        // The group's own settings are combined with those handed down, just as for tile layers.
        group.visible = group.visible && parentVisible;
        group.opacity *= parentOpacity;
        // The file counts y down from the top; the game counts up from the bottom.
        const double mapHeight = static_cast<double>(map.height_) * map.tileHeight_;
        // On a map 10 tiles of 32 high, the height is 320. A plain object at file y 64 with height
        // 32 gets y = 320 - 64 - 32 = 224, its bottom edge; a tile object at the same file y gets
        // 320 - 64 = 256.
        for (const XMLElement* child = element->FirstChildElement("object"); child;
             child = child->NextSiblingElement("object")) {
            TmxObject object;
            if (const char* name = child->Attribute("name")) object.name = name;
            // `class` is looked at only when there is no `type`, because the format has used both
            // names for this attribute.
            if (const char* type = child->Attribute("type")) object.type = type;
            else if (const char* type2 = child->Attribute("class")) object.type = type2;
            const std::string objectWhere = where + " object " + quoted(object.name);
            long long gid = 0;
            double fileY = 0;
            if (!readInt(child, "id", objectWhere, 0, INT_MAX, false, object.id) ||
                !readReal(child, "x", objectWhere, object.x) || !readReal(child, "y", objectWhere, fileY) ||
                !readReal(child, "width", objectWhere, object.width) ||
                !readReal(child, "height", objectWhere, object.height) ||
                !readInt(child, "gid", objectWhere, 0, 0xFFFFFFFFLL, false, gid) ||
                !readProperties(child, objectWhere, object.properties))
                return false;
            // With negative sizes gone, the distance check below needs fabs only for the position.
            if (object.width < 0 || object.height < 0) return fail(objectWhere + " has a negative size");
            // Far beyond any map (65536 tiles of 4096 points), yet small enough that the flip below,
            // sums like x + width and conversions to float all stay finite.
            constexpr double kFar = 1e9;
            if (std::fabs(object.x) > kFar || std::fabs(fileY) > kFar || object.width > kFar || object.height > kFar)
                return fail(objectWhere + " lies too far outside the map");
            // Objects keep the bare GID; the flip bits are masked off.
            object.gid = static_cast<std::uint32_t>(gid) & kMaxGid;
            // A tile object's y is already its bottom edge in the file.
            object.y = mapHeight - fileY - (gid != 0 ? 0.0 : object.height);
            group.objects.push_back(std::move(object));
        }
        map.objectGroups_.push_back(std::move(group));
        return true;
    }

    std::string name_;
    std::string directory_;
    std::string error_;
    // Cells of all tile layers read so far, including those inside groups. It never exceeds
    // kTmxMaxCells, so the subtraction in readLayer cannot go negative.
    long long cellsUsed_ = 0;
};

// The name is used for more than messages: its directory is where tileset files and pictures are
// looked up from, so it should be the map's resource name even when the bytes come from elsewhere.
TmxMap TmxMap::parse(std::string_view bytes, std::string_view name) { return TmxReader(name).read(bytes); }

TmxMap TmxMap::parse(const Bytes& bytes, std::string_view name) {
    return parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), name);
}

// Every failure ends in one log line and an empty map, whether the file cannot be read, reported
// here, or its content is bad, reported by the reader.
TmxMap TmxMap::load(std::string_view name) {
    const std::optional<Bytes> bytes = Files::read(name);
    if (!bytes) {
        log("tile map %s not loaded: the file cannot be read", quoted(name).c_str());
        return TmxMap();
    }
    return parse(*bytes, name);
}

}  // namespace engine
