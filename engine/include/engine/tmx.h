// Tile maps in the TMX format, as plain data: map and tile size, tilesets, tile layers, object
// groups and their text properties. The map node draws from this model; nothing here knows nodes.
//
// Supported: orthogonal maps of fixed size; tilesets inside the map or in a .tsx file next to it;
// layer data as CSV, XML <tile> elements, or base64 (raw, zlib or gzip). Anything else, and any
// damaged file, gives an empty map and one log line naming the file: level data comes from files
// that players can edit, so no byte sequence may crash, hang or exhaust memory.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/files.h"
#include "engine/geometry.h"

namespace engine {

// Text properties, ordered by key so any walk over them is the same on every run.
using TmxProperties = std::map<std::string, std::string, std::less<>>;

// The value of a key, or the empty text when the key is absent (or there are no properties).
const std::string& tmxValue(const TmxProperties& properties, std::string_view key);
const std::string& tmxValue(const TmxProperties* properties, std::string_view key);

// Numbers from property texts. Real: the leading decimal number, 0 if there is none. Integer: the
// leading integer, so "123.9" reads 123 and "abc" reads 0; out-of-range values clamp.
double tmxReal(std::string_view text);
int tmxInt(std::string_view text);

// Flag bits in the top of a GID as the file stores it. GIDs handed out by queries have them removed.
namespace TmxFlip {
inline constexpr std::uint32_t Horizontal = 0x80000000u;
inline constexpr std::uint32_t Vertical = 0x40000000u;
inline constexpr std::uint32_t Diagonal = 0x20000000u;
inline constexpr std::uint32_t Rotated120 = 0x10000000u;  // hexagonal maps only; still stripped
inline constexpr std::uint32_t All = 0xF0000000u;
}  // namespace TmxFlip

// Limits that keep a hostile file from exhausting memory.
inline constexpr std::int64_t kTmxMaxCells = 4096 * 4096;  // all tile layers of one map together
inline constexpr int kTmxMaxTileSize = 4096;               // points, either side

struct TmxTileset {
    std::string name;
    std::uint32_t firstGid = 0;
    int tileWidth = 0;
    int tileHeight = 0;
    int tileCount = 0;
    int columns = 0;
    int spacing = 0;
    int margin = 0;
    std::string source;       // resource name of the .tsx file; empty for a tileset inside the map
    std::string imageSource;  // as written in the file
    std::string imageName;    // resource name of the picture (relative to the file that names it)
    int imageWidth = 0;
    int imageHeight = 0;
    TmxProperties properties;
    // Local tile id -> its properties; only tiles with at least one property are listed.
    std::map<int, TmxProperties> tileProperties;
};

struct TmxLayer {
    std::string name;
    int width = 0;   // tiles
    int height = 0;  // tiles
    bool visible = true;
    float opacity = 1.0f;
    TmxProperties properties;
    // Row by row, row 0 at the top of the map; flag bits removed.
    std::vector<std::uint32_t> gids;
    // The flag bits of each cell, shifted down by 28 (see flipsAt).
    std::vector<std::uint8_t> flips;

    // GID at (column, row), row 0 at the top; 0 for no tile and, silently, outside the layer.
    std::uint32_t gidAt(int column, int row) const;
    // The cell's TmxFlip bits in their file positions; 0 outside the layer.
    std::uint32_t flipsAt(int column, int row) const;
};

struct TmxObject {
    int id = 0;
    std::string name;
    std::string type;
    // Map points with the origin at the map's bottom-left; (x, y) is the object's lower-left corner.
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    std::uint32_t gid = 0;  // tile objects only, flag bits removed
    TmxProperties properties;

    // "name", "type", "x", "y", "width", "height" as texts, plus the object's own properties
    // (which cannot override those six).
    TmxProperties dictionary() const;
};

struct TmxObjectGroup {
    std::string name;
    bool visible = true;
    float opacity = 1.0f;
    TmxProperties properties;
    std::vector<TmxObject> objects;  // file order

    // The first object with that name, or null.
    const TmxObject* findObject(std::string_view objectName) const;
    // Its dictionary (see TmxObject::dictionary), or an empty one when there is no such object.
    TmxProperties object(std::string_view objectName) const;
};

class TmxMap {
public:
    TmxMap() = default;

    // Reads a map resource (and the .tsx files it names). Failures log and give an empty map.
    static TmxMap load(std::string_view name);
    // Parses map bytes; `name` is the map's resource name, used in log lines and to resolve the
    // files it names (relative to its directory under the resource root). May be empty.
    static TmxMap parse(std::string_view bytes, std::string_view name);
    static TmxMap parse(const Bytes& bytes, std::string_view name);

    // True when nothing was loaded (a missing or damaged file).
    bool empty() const { return !loaded_; }
    // Tells map contents apart without looking at them: every map read from bytes gets a stamp
    // of its own, a copy keeps its original's, an empty map has 0. A map's contents change only
    // by assigning another map to it, so equal stamps mean equal tiles and tile properties.
    std::uint64_t stamp() const { return stamp_; }
    const std::string& name() const { return name_; }

    int width() const { return width_; }    // tiles
    int height() const { return height_; }  // tiles
    int tileWidth() const { return tileWidth_; }
    int tileHeight() const { return tileHeight_; }
    Size mapSize() const { return Size(static_cast<float>(width_), static_cast<float>(height_)); }
    Size tileSize() const { return Size(static_cast<float>(tileWidth_), static_cast<float>(tileHeight_)); }
    // Width x height in points.
    Size contentSize() const;

    const TmxProperties& properties() const { return properties_; }
    const std::vector<TmxTileset>& tilesets() const { return tilesets_; }  // by first GID
    const std::vector<TmxLayer>& layers() const { return layers_; }        // file order
    const std::vector<TmxObjectGroup>& objectGroups() const { return objectGroups_; }

    // Null when absent; the first of that name when several share it.
    const TmxLayer* layer(std::string_view layerName) const;
    const TmxObjectGroup* objectGroup(std::string_view groupName) const;

    // The tileset a GID belongs to (flag bits ignored), or null for 0 and GIDs below every tileset.
    const TmxTileset* tilesetForGid(std::uint32_t gid) const;
    // The GID's properties, or null when it has none (GID 0 has none). "No properties" is not the
    // same as "property absent": see tmxValue for the latter.
    const TmxProperties* propertiesForGid(std::uint32_t gid) const;

private:
    friend class TmxReader;

    bool loaded_ = false;
    std::uint64_t stamp_ = 0;
    std::string name_;
    int width_ = 0;
    int height_ = 0;
    int tileWidth_ = 0;
    int tileHeight_ = 0;
    TmxProperties properties_;
    std::vector<TmxTileset> tilesets_;
    std::vector<TmxLayer> layers_;
    std::vector<TmxObjectGroup> objectGroups_;
};

}  // namespace engine
