/*
 * Checks the TMX reader by loading fixture maps from disk and by parsing map texts built in place,
 * then comparing the resulting TmxMap with expected tiles, flips, properties and objects. load
 * takes a name under the resource root; parse takes the text plus a name, which supplies the label
 * in log lines and the directory for relative paths. A failed read yields an empty map and a log
 * line, so the failure tests look at both. The captured log gathers lines across loads and is
 * cleared where the lines of one load must be told from those of another.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/files.h"
#include "engine/log.h"
#include "engine/tmx.h"

namespace {

using engine::TmxMap;
using engine::TmxProperties;
namespace TmxFlip = engine::TmxFlip;

// The resource root and the captured log belong to the engine, not to the fixture object, so SetUp
// sets both anew for each test.
class TmxTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::setLogToStderr(false);
        engine::Files::setResourceRoot(SP_TEST_FIXTURES "/tmx");
        engine::clearCapturedLog();
    }

    static std::string fixtureText(const std::string& name) {
        const auto bytes = engine::Files::read(name);
        return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
    }

    static bool logHas(const std::string& fragment) { return engine::logContains(fragment); }
};

// Every fixture of the shared 4 x 3 map: rows from the top.
const std::vector<std::uint32_t> kGround = {1, 1, 1, 1, 1, 5, 6, 1, 1, 1, 1, 1};
// The index is row * 4 + column and 0 marks an empty cell. Entry 5 is column 1 of row 1, GID 3;
// entry 8 is column 0 of row 2, GID 2. Those two cells carry the flips in kLuojiFlips, so the two
// tables must change together.
const std::vector<std::uint32_t> kLuoji = {2, 0, 0, 2, 0, 3, 4, 0, 2, 0, 0, 0};
const std::vector<std::uint32_t> kLuojiFlips = {
    0, 0, 0, 0, 0, TmxFlip::Horizontal, 0, 0, TmxFlip::Vertical | TmxFlip::Diagonal, 0, 0, 0};

// Six spellings of one map must load alike apart from the name and the first tileset's source. A
// fixture for another encoding fits the list only if it holds the same tiles, properties and
// objects.
TEST_F(TmxTest, EveryEncodingLoadsTheSameMap) {
    for (const std::string name : {"csv.tmx", "xml.tmx", "base64.tmx", "zlib.tmx", "gzip.tmx", "sub/external.tmx"}) {
        SCOPED_TRACE(name);
        engine::clearCapturedLog();
        const TmxMap map = TmxMap::load(name);
        ASSERT_FALSE(map.empty());
        EXPECT_TRUE(engine::capturedLog().empty());
        EXPECT_EQ(map.name(), name);
        EXPECT_EQ(map.width(), 4);
        EXPECT_EQ(map.height(), 3);
        EXPECT_EQ(map.tileSize(), engine::Size(32, 32));
        EXPECT_EQ(map.contentSize(), engine::Size(128, 96));
        EXPECT_EQ(engine::tmxValue(map.properties(), "title"), "fixture");

        ASSERT_EQ(map.tilesets().size(), 2u);
        const engine::TmxTileset& tiles = map.tilesets()[0];
        EXPECT_EQ(tiles.name, "tiles");
        EXPECT_EQ(tiles.firstGid, 1u);
        EXPECT_EQ(tiles.tileCount, 4);
        EXPECT_EQ(tiles.columns, 2);
        EXPECT_EQ(tiles.imageName, "pictures/tiles.png");  // relative to the .tsx when external
        EXPECT_EQ(tiles.imageWidth, 64);
        // A tileset written inside the map has an empty source. The external one is stored as a
        // path from the resource root: the map in sub/ writes "../tilesets/tiles.tsx", which
        // resolves to "tilesets/tiles.tsx".
        EXPECT_EQ(tiles.source, name == "sub/external.tmx" ? "tilesets/tiles.tsx" : "");
        EXPECT_EQ(map.tilesets()[1].firstGid, 5u);
        EXPECT_EQ(map.tilesets()[1].imageName, "pictures/marks.png");

        ASSERT_EQ(map.layers().size(), 2u);
        EXPECT_EQ(map.layers()[0].name, "ground");
        EXPECT_TRUE(map.layers()[0].visible);
        EXPECT_FLOAT_EQ(map.layers()[0].opacity, 1.0f);
        const engine::TmxLayer* luoji = map.layer("luoji");
        // Compares addresses, so layer() must hand out a pointer into the map's own list, good
        // only while the map lives.
        ASSERT_EQ(luoji, &map.layers()[1]);
        EXPECT_FALSE(luoji->visible);
        EXPECT_FLOAT_EQ(luoji->opacity, 0.5f);
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 4; ++column) {
                const std::size_t i = static_cast<std::size_t>(row * 4 + column);
                EXPECT_EQ(map.layer("ground")->gidAt(column, row), kGround[i]) << column << "," << row;
                EXPECT_EQ(luoji->gidAt(column, row), kLuoji[i]) << column << "," << row;
                EXPECT_EQ(luoji->flipsAt(column, row), kLuojiFlips[i]) << column << "," << row;
            }
        }

        EXPECT_EQ(map.propertiesForGid(1), nullptr);
        // A tile's local id is its GID minus its tileset's firstGid: GID 4 is tile 3 of the first
        // tileset, GID 5 is tile 0 of the second. The dereference relies on these tiles having
        // properties, since a tile without them gives null.
        EXPECT_EQ(*map.propertiesForGid(2), (TmxProperties{{"isPeng", "true"}}));
        EXPECT_EQ(*map.propertiesForGid(3), (TmxProperties{{"isPeng", "true"}, {"isZhedang", "true"}}));
        EXPECT_EQ(*map.propertiesForGid(4), (TmxProperties{{"isZhuan", "true"}}));
        EXPECT_EQ(*map.propertiesForGid(5), (TmxProperties{{"kind", "door"}}));
        EXPECT_EQ(map.propertiesForGid(6), nullptr);

        const engine::TmxObjectGroup* player = map.objectGroup("player");
        ASSERT_NE(player, nullptr);
        ASSERT_EQ(player->objects.size(), 3u);
        // object() folds the fixed fields and the custom properties into one set of texts. y
        // counts up from the bottom of the 96-point map, so zhujue at 80 with height 0 lies 16
        // points below the top edge.
        EXPECT_EQ(player->object("zhujue"), (TmxProperties{{"name", "zhujue"}, {"type", ""}, {"x", "48"}, {"y", "80"},
                                                           {"width", "0"}, {"height", "0"}}));
        // The object's own "x" property cannot hide its position.
        EXPECT_EQ(player->object("ai1"), (TmxProperties{{"name", "ai1"}, {"type", "patrol"}, {"x", "80"}, {"y", "32"},
                                                        {"width", "32"}, {"height", "16"}, {"speed", "1.5"}}));
        const TmxProperties jing = player->object("jing1");
        EXPECT_EQ(engine::tmxValue(jing, "x"), "112.5");
        EXPECT_EQ(engine::tmxValue(jing, "y"), "15.75");
        EXPECT_EQ(engine::tmxInt(engine::tmxValue(jing, "x")), 112);
        EXPECT_DOUBLE_EQ(engine::tmxReal(engine::tmxValue(jing, "y")), 15.75);
    }
}

// The file counts y downward from the top and gives a box by its upper-left corner; the map
// reports the lower-left corner, counted upward. For an object that is not a tile, that is map
// height - y - height.
TEST_F(TmxTest, ObjectsAreReportedFromTheBottomLeft) {
    // 2 x 2 tiles of 40 points: the map is 80 points high.
    const std::string text = R"(<map orientation="orthogonal" width="2" height="2" tilewidth="40" tileheight="40">
 <tileset firstgid="1" name="t" tilewidth="40" tileheight="40" tilecount="1" columns="1"/>
 <objectgroup name="g">
  <object id="1" name="point" x="5" y="10"><point/></object>
  <object id="2" name="box" x="5" y="10" width="30" height="20"/>
  <object id="3" name="tile" gid="1" x="0" y="30" width="40" height="40"/>
  <object id="4" name="top" x="0" y="0"/>
  <object id="5" name="bottom" x="79.5" y="80"/>
  <object id="6" name="half" x="0" y="10.5" width="1" height="0.25"/>
 </objectgroup>
</map>)";
    const TmxMap map = TmxMap::parse(text, "objects.tmx");
    ASSERT_FALSE(map.empty());
    const engine::TmxObjectGroup* group = map.objectGroup("g");
    ASSERT_NE(group, nullptr);
    struct Case {
        const char* name;
        double x;
        double y;
    };
    const Case cases[] = {
        {"point", 5, 70},    // 80 - 10
        {"box", 5, 50},      // 80 - 10 - 20: the lower-left corner
        {"tile", 0, 50},     // a tile object's file y is already its bottom edge
        {"top", 0, 80},
        {"bottom", 79.5, 0},
        {"half", 0, 69.25},  // 80 - 10.5 - 0.25
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const engine::TmxObject* object = group->findObject(c.name);
        ASSERT_NE(object, nullptr);
        EXPECT_DOUBLE_EQ(object->x, c.x);
        EXPECT_DOUBLE_EQ(object->y, c.y);
        // The text form must read back as the same number, so formatting may not round 69.25 or
        // 79.5. at() throws if the y key is absent.
        EXPECT_DOUBLE_EQ(engine::tmxReal(group->object(c.name).at("y")), c.y);
    }
    EXPECT_EQ(group->findObject("tile")->gid, 1u);
}

// The top four bits of a stored GID are flags. In the data 2147483649 is 0x80000001, tile 1
// flipped horizontally; 1073741825 is 0x40000001, vertical; 536870913 is 0x20000001, diagonal;
// 4026531841 is 0xF0000001, all four bits. The plain 2 shows that an unflagged tile keeps its
// number and reports 0 flips.
TEST_F(TmxTest, FlipBitsAreStrippedAndKeptApart) {
    const std::string text = R"(<map orientation="orthogonal" width="5" height="1" tilewidth="8" tileheight="8">
 <tileset firstgid="1" name="t" tilewidth="8" tileheight="8" tilecount="2" columns="2">
  <tile id="0"><properties><property name="isPeng" value="true"/></properties></tile>
 </tileset>
 <layer name="l" width="5" height="1"><data encoding="csv">2147483649,1073741825,536870913,4026531841,2</data></layer>
</map>)";
    const TmxMap map = TmxMap::parse(text, "flips.tmx");
    ASSERT_FALSE(map.empty());
    const engine::TmxLayer* layer = map.layer("l");
    ASSERT_NE(layer, nullptr);
    const std::uint32_t flips[] = {TmxFlip::Horizontal, TmxFlip::Vertical, TmxFlip::Diagonal, TmxFlip::All, 0};
    const std::uint32_t gids[] = {1, 1, 1, 1, 2};
    for (int column = 0; column < 5; ++column) {
        EXPECT_EQ(layer->gidAt(column, 0), gids[column]) << column;
        EXPECT_EQ(layer->flipsAt(column, 0), flips[column]) << column;
    }
    // Queries by a GID as the file stores it ignore the flags too.
    EXPECT_EQ(map.propertiesForGid(1 | TmxFlip::Horizontal), map.propertiesForGid(1));
    EXPECT_EQ(map.tilesetForGid(1 | TmxFlip::All), &map.tilesets()[0]);
}

TEST_F(TmxTest, QueriesOutsideTheLayerReturnZeroSilently) {
    const TmxMap map = TmxMap::load("csv.tmx");
    const engine::TmxLayer* luoji = map.layer("luoji");
    ASSERT_NE(luoji, nullptr);
    engine::clearCapturedLog();
    // Each axis needs its own bound: column 4 of row 0 would give index 4, a valid index that
    // belongs to column 0 of row 1. For INT_MAX the product row * width would overflow, so the
    // bounds have to be checked before the index is computed.
    const int outside[][2] = {{-1, 0}, {0, -1}, {4, 0}, {0, 3}, {4, 3}, {-50, -50}, {INT_MAX, INT_MAX}, {INT_MIN, 0}};
    for (const auto& p : outside) {
        EXPECT_EQ(luoji->gidAt(p[0], p[1]), 0u) << p[0] << "," << p[1];
        EXPECT_EQ(luoji->flipsAt(p[0], p[1]), 0u) << p[0] << "," << p[1];
    }
    EXPECT_EQ(luoji->gidAt(3, 0), 2u);  // the corners just inside still answer
    EXPECT_EQ(luoji->gidAt(0, 2), 2u);
    EXPECT_EQ(map.layer("absent"), nullptr);
    EXPECT_EQ(map.objectGroup("absent"), nullptr);
    EXPECT_TRUE(map.objectGroup("player")->object("absent").empty());
    // The chain needs no check on the way: an absent object gives an empty set, a missing key an
    // empty text, and an empty text reads as 0. Only the group must exist, since objectGroup
    // returns null for an unknown name.
    EXPECT_EQ(engine::tmxInt(engine::tmxValue(map.objectGroup("player")->object("absent"), "x")), 0);
    EXPECT_TRUE(engine::capturedLog().empty());
}

TEST_F(TmxTest, NoPropertiesIsNotTheSameAsAnAbsentProperty) {
    const TmxMap map = TmxMap::load("zlib.tmx");
    // Tile 1 has no properties at all, tile 2 has "isPeng" only.
    EXPECT_EQ(map.propertiesForGid(1), nullptr);
    EXPECT_EQ(map.propertiesForGid(0), nullptr);
    EXPECT_EQ(map.propertiesForGid(7), nullptr);  // past the last tile of the last tileset
    const TmxProperties* wall = map.propertiesForGid(2);
    ASSERT_NE(wall, nullptr);
    EXPECT_EQ(engine::tmxValue(wall, "isPeng"), "true");
    EXPECT_EQ(engine::tmxValue(wall, "isZhedang"), "");
    // A null set is accepted, so the result of propertiesForGid can be passed on unchecked.
    EXPECT_EQ(engine::tmxValue(nullptr, "isPeng"), "");
    EXPECT_EQ(map.tilesetForGid(0), nullptr);
    EXPECT_EQ(map.tilesetForGid(4)->name, "tiles");
    EXPECT_EQ(map.tilesetForGid(5)->name, "marks");
}

// Each map read gets a stamp of its own, also when its bytes are the same as another's; a copy
// or an assignment carries its original's; nothing loaded has 0.
TEST_F(TmxTest, StampsTellMapContentsApart) {
    const TmxMap first = TmxMap::load("csv.tmx");
    const TmxMap second = TmxMap::load("csv.tmx");
    ASSERT_FALSE(first.empty() || second.empty());
    EXPECT_NE(first.stamp(), 0u);
    EXPECT_NE(second.stamp(), 0u);
    EXPECT_NE(first.stamp(), second.stamp());
    TmxMap held = first;
    EXPECT_EQ(held.stamp(), first.stamp());
    held = second;
    EXPECT_EQ(held.stamp(), second.stamp());
    EXPECT_EQ(TmxMap().stamp(), 0u);
    EXPECT_EQ(TmxMap::load("garbage.tmx").stamp(), 0u);
}

// Loading is all or nothing: a fault in one layer leaves neither the other layers nor the map size
// behind. The log line names the file as it was passed to load.
TEST_F(TmxTest, DamagedMapsLoadEmptyWithALogLine) {
    struct Case {
        const char* fixture;
        const char* why;
    };
    const Case fixtures[] = {
        {"truncated.tmx", "broken XML"},
        {"garbage.tmx", "broken XML"},
        {"wrong_count.tmx", "layer \"ground\": data has 11 tiles, expected 12"},
        {"bad_zlib.tmx", "layer \"luoji\": bad compressed data"},
        {"zlib_long.tmx", "layer \"luoji\": decompressed data is longer than the layer"},
        {"missing.tmx", "the file cannot be read"},
    };
    for (const Case& c : fixtures) {
        SCOPED_TRACE(c.fixture);
        engine::clearCapturedLog();
        const TmxMap map = TmxMap::load(c.fixture);
        EXPECT_TRUE(map.empty());
        EXPECT_EQ(map.layer("luoji"), nullptr);
        EXPECT_EQ(map.width(), 0);
        EXPECT_TRUE(logHas(std::string("tile map \"") + c.fixture + "\" not loaded: " + c.why));
    }
}

// Apart from the first two, each case spoils one spot of a good fixture, so the logged reason
// comes from that spot.
TEST_F(TmxTest, DamagedVariantsLoadEmptyWithTheReason) {
    const std::string good = fixtureText("csv.tmx");
    ASSERT_FALSE(good.empty());
    const std::string base64 = fixtureText("base64.tmx");
    const std::string zlib = fixtureText("zlib.tmx");
    // Changes the first occurrence only, so the search text must be long enough to hit the
    // intended element. A text that is not found fails the test; otherwise an edited fixture could
    // quietly leave the map undamaged.
    const auto replaced = [](std::string text, const std::string& from, const std::string& to) {
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) text.replace(at, from.size(), to);
        return text;
    };
    // The tile size is part of the search text because the layers also have width 4 and height 3;
    // it ties the match to the map element.
    const std::string mapTag = R"(width="4" height="3" tilewidth="32" tileheight="32")";
    struct Case {
        std::string text;
        std::string why;
    };
    // Several cases sit on a limit. 4096 * 4096 = 16777216 tiles is still accepted for ground,
    // which then fails on its 12 values; the same size for luoji comes on top of ground's 12 and
    // exceeds the total. CSV values count from 1: row 0 has four, so the 6 in 1,5,6,1 is value 7.
    // Twelve tiles of 4 bytes make 48; dropping one base64 group of 4 characters takes off 3 bytes
    // and leaves 45, whereas 9 characters leave a group incomplete.
    const std::vector<Case> cases = {
        {"", "broken XML"},
        {"<tileset/>", "not a TMX map"},
        {replaced(good, "orthogonal", "isometric"), "orientation \"isometric\" is not supported"},
        {replaced(good, R"(orientation="orthogonal")", ""), "map has no orientation"},
        {replaced(good, R"(infinite="0")", R"(infinite="1")"), "infinite maps are not supported"},
        {replaced(good, mapTag, R"(height="3" tilewidth="32" tileheight="32")"), "map has no width"},
        {replaced(good, mapTag, R"(width="0" height="3" tilewidth="32" tileheight="32")"), "width 0 is out of range"},
        {replaced(good, mapTag, R"(width="-4" height="3" tilewidth="32" tileheight="32")"), "width -4 is out of range"},
        {replaced(good, mapTag, R"(width="4x" height="3" tilewidth="32" tileheight="32")"), "width is not a whole number"},
        {replaced(good, mapTag, R"(width="4" height="3" tilewidth="32")"), "map has no tileheight"},
        {replaced(good, mapTag, R"(width="4096" height="4097" tilewidth="32" tileheight="32")"), "is too large"},
        {replaced(good, mapTag, R"(width="99999999999" height="1" tilewidth="32" tileheight="32")"), "out of range"},
        {replaced(good, R"(<layer id="1" name="ground" width="4" height="3">)",
                  R"(<layer id="1" name="ground" width="4096" height="4096">)"),
         "data has 12 tiles, expected 16777216"},
        {replaced(good, R"(<layer id="2" name="luoji" width="4" height="3")",
                  R"(<layer id="2" name="luoji" width="4096" height="4096")"),
         "the tile layers hold more than 16777216 tiles"},
        {replaced(good, R"(firstgid="1")", R"(firstgid="0")"), "firstgid 0 is out of range"},
        {replaced(good, R"(firstgid="5" name="marks" tilewidth="32")", R"(firstgid="5" name="marks")"),
         "tileset \"marks\" has no tilewidth"},
        {replaced(good, R"(encoding="csv")", R"(encoding="base32")"), "encoding \"base32\" is not supported"},
        {replaced(zlib, R"(compression="zlib")", R"(compression="zstd")"), "compression \"zstd\" is not supported"},
        {replaced(good, "1,5,6,1", "1,5,six,1"), "CSV value 7 is not a number"},
        {replaced(good, "1,5,6,1", "1,5,6;1"), "CSV value 7 is followed by junk"},
        {replaced(good, "1,5,6,1", "1,5,99999999999,1"), "CSV value 7 is too large"},
        {replaced(good, "1,5,6,1,", "1,5,6,1,1,"), "more than the expected 12 tiles"},
        {replaced(base64, "AQAAAAEAAAAB", "AQAAAAEAAA*B"), "bad base64 character"},
        {replaced(base64, "AQAAAAEAAAAB", "AQAAAAEA=AAB"), "base64 data continues after its padding"},
        {replaced(base64, "AQAAAAEAAAAB", "AQAAAAEAA"), "base64 data is cut short"},
        {replaced(base64, "AQAAAAEAAAAB", "AQAAAAEA"), "data has 45 bytes, expected 48"},
        {replaced(zlib, "eNpjZGBgYETDrEDMhkUchAECUAAW", "eNpjZGBgYETDrEDM"), "compressed data is cut short"},
        {replaced(good, R"(<data encoding="csv">)", R"(<data encoding="csv" compression="zlib">)"),
         "compression \"zlib\" needs base64"},
        {replaced(good, R"(source="pictures/tiles.png")", ""), "has an image without a source"},
        {replaced(good, R"(name="zhujue" x="48")", R"(name="zhujue" x="4 8")"), "x is not a number"},
        {replaced(good, R"(name="zhujue" x="48")", R"(name="zhujue" x="inf")"), "x is not a number"},
        {replaced(good, R"(width="32" height="16")", R"(width="32" height="-16")"), "has a negative size"},
        {replaced(good, R"(<property name="speed")", R"(<property)"), "has a property without a name"},
        {replaced(good, R"(<tile id="3">)", R"(<tile>)"), "tile has no id"},
        {replaced(good, R"(<tile id="3">)", R"(<tile id="-1">)"), "tile: id -1 is out of range"},
        {replaced(good, R"(visible="0")", R"(visible="no")"), "visible is not 0 or 1"},
        {replaced(good, R"(<tileset firstgid="1" name="tiles")", R"(<tileset firstgid="1" source="nope.tsx" name="tiles")"),
         "tileset file \"nope.tsx\" cannot be read"},
        {replaced(good, R"(<tileset firstgid="1" name="tiles")",
                  R"(<tileset firstgid="1" source="../outside.tsx" name="tiles")"),
         "tileset file \"../outside.tsx\" refused"},
        {replaced(good, R"(<tileset firstgid="1" name="tiles")", R"(<tileset firstgid="1" source="/etc/hosts" name="tiles")"),
         "tileset file \"/etc/hosts\" refused"},
        {replaced(good, R"(<tileset firstgid="1" name="tiles")", R"(<tileset firstgid="1" source="csv.tmx" name="tiles")"),
         "tileset file \"csv.tmx\" has no <tileset> element"},
        {replaced(good, R"(<tileset firstgid="1" name="tiles")",
                  R"(<tileset firstgid="1" source="garbage.tmx" name="tiles")"),
         "tileset file \"garbage.tmx\": broken XML"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE("case " + std::to_string(i) + ": " + cases[i].why);
        engine::clearCapturedLog();
        const TmxMap map = TmxMap::parse(cases[i].text, "variant.tmx");
        EXPECT_TRUE(map.empty());
        EXPECT_TRUE(map.layers().empty());
        EXPECT_TRUE(map.objectGroups().empty());
        EXPECT_TRUE(logHas("tile map \"variant.tmx\" not loaded: "));
        // Prints the last logged line when the reason differs. back() on an empty log is
        // undefined, hence the check for emptiness first.
        EXPECT_TRUE(logHas(cases[i].why)) << (engine::capturedLog().empty() ? "" : engine::capturedLog().back());
    }
}

TEST_F(TmxTest, ExternalTilesetsResolveFromTheMapsDirectory) {
    const std::string external = fixtureText("sub/external.tmx");
    // The same bytes under another directory no longer find "../tilesets/tiles.tsx".
    const TmxMap moved = TmxMap::parse(external, "external.tmx");
    EXPECT_TRUE(moved.empty());
    EXPECT_TRUE(logHas("tileset file \"../tilesets/tiles.tsx\" refused"));
    engine::clearCapturedLog();
    // From sub/ the leading .. ends at the root, so the tileset is found under tilesets/. From the
    // root itself the same .. leaves it, which is the refusal above.
    const TmxMap placed = TmxMap::parse(external, "sub/external.tmx");
    EXPECT_FALSE(placed.empty());
    EXPECT_TRUE(engine::capturedLog().empty());
}

// A picture path that leaves the root costs only the picture, whereas a tileset path that does so
// fails the whole map. Code that uses imageName must therefore cope with an empty one.
TEST_F(TmxTest, PictureOutsideTheRootIsDroppedButTheTilesStay) {
    std::string text = fixtureText("csv.tmx");
    const std::string from = R"(source="pictures/tiles.png")";
    text.replace(text.find(from), from.size(), R"(source="../../secret.png")");
    const TmxMap map = TmxMap::parse(text, "csv.tmx");
    ASSERT_FALSE(map.empty());
    EXPECT_EQ(map.tilesets()[0].imageSource, "../../secret.png");
    EXPECT_EQ(map.tilesets()[0].imageName, "");
    EXPECT_TRUE(logHas("picture \"../../secret.png\" refused"));
    EXPECT_NE(map.propertiesForGid(2), nullptr);
}

// Sweeps damage through whole fixtures instead of chosen spots. The checks are ASSERTs so that the
// first failure ends the test and does not repeat for the bytes that follow.
TEST_F(TmxTest, EveryCutOfAMapLoadsEmptyAndEveryDamagedByteIsSafe) {
    for (const std::string name : {"csv.tmx", "zlib.tmx", "gzip.tmx", "sub/external.tmx"}) {
        SCOPED_TRACE(name);
        const std::string text = fixtureText(name);
        const std::size_t end = text.rfind("</map>");
        ASSERT_NE(end, std::string::npos);
        // end + 6 is the first length that holds the complete closing tag, so the longest cut
        // tried, end + 5, still lacks its last character. Cuts after the tag are left out, since
        // the map is whole by then.
        for (std::size_t length = 0; length < end + 6; ++length) {
            engine::clearCapturedLog();
            const TmxMap map = TmxMap::parse(std::string_view(text).substr(0, length), name);
            ASSERT_TRUE(map.empty()) << "cut at " << length;
            ASSERT_TRUE(logHas(" not loaded: ")) << "cut at " << length;
        }
        // One byte spoiled at a time: the map either loads whole-layered or is empty with its line.
        for (std::size_t at = 0; at < text.size(); ++at) {
            // One byte per kind of trouble: NUL ends a C string early, < and the quote upset the
            // markup, 9 keeps a number readable but changes it, and 0xFF cannot occur in UTF-8.
            // The new byte may equal the old one; then the map just loads.
            for (const char bad : {'\0', '<', '"', '9', '\xff'}) {
                std::string spoiled = text;
                spoiled[at] = bad;
                engine::clearCapturedLog();
                const TmxMap map = TmxMap::parse(spoiled, name);
                if (map.empty()) {
                    ASSERT_TRUE(logHas(" not loaded: ")) << "byte " << at;
                    continue;
                }
                for (const engine::TmxLayer& layer : map.layers()) {
                    // Measured against the layer's own size, which the spoiled byte may have
                    // changed. The cast comes first so that the product is formed in size_t.
                    ASSERT_EQ(layer.gids.size(), static_cast<std::size_t>(layer.width) * layer.height) << "byte " << at;
                    ASSERT_EQ(layer.flips.size(), layer.gids.size()) << "byte " << at;
                }
            }
        }
    }
}

// Both readers take the number at the front of a text and ignore what follows; no number gives 0.
// They differ in where they stop: tmxReal goes on through fraction and exponent, tmxInt ends at
// the first character after the sign that is not a digit. So 2.5e-1x is 0.25 for one and 2 for the
// other.
TEST(TmxNumbers, LeadingNumbersOfTexts) {
    struct Case {
        const char* text;
        double real;
        int integer;
    };
    // Values out of range are clamped: 99999999999 becomes INT_MAX and 1e999 the largest double,
    // while tmxInt sees just the 1 there. 0x10 stops after the 0, and nan and inf count as no
    // number, although strtod would take them.
    const Case cases[] = {
        {"", 0, 0},
        {"abc", 0, 0},
        {"123", 123, 123},
        {"123.9", 123.9, 123},
        {"-123.9", -123.9, -123},
        {"  42px", 42, 42},
        {"+7", 7, 7},
        {".5", 0.5, 0},
        {"-.5", -0.5, 0},
        {"5.", 5, 5},
        {".", 0, 0},
        {"-", 0, 0},
        {"1e3", 1000, 1},
        {"1e", 1, 1},
        {"2.5e-1x", 0.25, 2},
        {"0x10", 0, 0},
        {"nan", 0, 0},
        {"inf", 0, 0},
        {"99999999999", 99999999999.0, INT_MAX},
        {"-99999999999", -99999999999.0, INT_MIN},
        {"1e999", 1.7976931348623157e308, 1},
        {"-1e999", -1.7976931348623157e308, -1},
        {"1e-999", 0, 1},
        {"0.000e999", 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(engine::tmxReal(c.text), c.real) << '"' << c.text << '"';
        EXPECT_EQ(engine::tmxInt(c.text), c.integer) << '"' << c.text << '"';
    }
    // Underflow and overflow without an exponent: the 1 stands at the 401st decimal place, far
    // below the smallest double, and 400 nines lie far above the largest, about 1.8e308.
    std::string longTiny = "0." + std::string(400, '0') + "1";
    EXPECT_EQ(engine::tmxReal(longTiny), 0.0);
    EXPECT_EQ(engine::tmxReal(std::string(400, '9')), 1.7976931348623157e308);
}

}  // namespace
