// Tile-map nodes: layers as children at their file index, queries against the TMX fixtures, empty
// maps on failure, drawing only what the screen shows, and the flip flags.
#include <functional>

#include "core_support.h"
#include "engine/files.h"
#include "engine/tmx_node.h"
#include "offscreen_frame.h"

namespace {

using engine::Point;
using engine::Size;
using engine::TmxMap;
using engine::TmxMapNode;
using nodetest::Rgb;

const Rgb red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255}, white{255, 255, 255};

class TmxNodeTest : public coretest::CoreTest {
protected:
    void SetUp() override {
        coretest::CoreTest::SetUp();
        // The root is set after the base class has done its own setup, so the short map names in
        // the tests resolve under the tmx fixtures.
        engine::Files::setResourceRoot(SP_TEST_FIXTURES "/tmx");
    }
    // A map of one 8 x 8 tile, the quadrants picture (red, green / blue, white), in every cell.
    static TmxMap quadrantMap(int width, int height, const std::string& csv) {
        // Moves the root up one level for the rest of the test, because the picture lies under
        // media. A fixture such as csv.tmx could not be loaded by its short name after this call.
        engine::Files::setResourceRoot(SP_TEST_FIXTURES);
        const std::string xml =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<map version=\"1.10\" orientation=\"orthogonal\" renderorder=\"right-down\" width=\"" + std::to_string(width) +
            "\" height=\"" + std::to_string(height) + "\" tilewidth=\"8\" tileheight=\"8\">\n"
            " <tileset firstgid=\"1\" name=\"q\" tilewidth=\"8\" tileheight=\"8\" tilecount=\"1\" columns=\"1\">\n"
            "  <image source=\"quadrants.png\" width=\"8\" height=\"8\"/>\n </tileset>\n"
            " <layer id=\"1\" name=\"floor\" width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) +
            "\">\n  <data encoding=\"csv\">" + csv + "</data>\n </layer>\n</map>\n";
        // The name gives the directory from which the image source is resolved: quadrants.png
        // beside media/generated.tmx becomes media/quadrants.png. The csv text must hold width *
        // height values, or the map comes back empty.
        return TmxMap::parse(std::string_view(xml), "media/generated.tmx");
    }
};

TEST_F(TmxNodeTest, TileLayersAreChildrenAtTheirIndexInFileOrder) {
    TmxMapNode* map = TmxMapNode::create("csv.tmx");
    ASSERT_FALSE(map->isEmpty());
    EXPECT_EQ(map->anchor(), Point(0, 0));
    // 4 columns of 32 points by 3 rows of 32 points.
    EXPECT_EQ(map->contentSize(), Size(128, 96));
    EXPECT_EQ(map->mapSize(), Size(4, 3));
    EXPECT_EQ(map->tileSize(), Size(32, 32));
    // The accessor hands out a reference to one stored map; a copy per call would have two
    // addresses.
    EXPECT_EQ(&map->map(), &map->map());

    engine::TmxLayerNode* ground = map->layerNamed("ground");
    engine::TmxLayerNode* luoji = map->layerNamed("luoji");
    ASSERT_TRUE(ground && luoji);
    EXPECT_EQ(map->layerNamed("nothing"), nullptr);
    EXPECT_EQ(ground->zOrder(), 0);
    EXPECT_EQ(luoji->zOrder(), 1);
    EXPECT_EQ(luoji->layer().name, "luoji");
    EXPECT_TRUE(ground->isVisible());
    EXPECT_FALSE(luoji->isVisible()) << "hidden in the file";
    // The file's opacity of 0.5 becomes 127.5 on the 0 to 255 scale and is rounded up.
    EXPECT_EQ(luoji->opacity(), 128);

    // Figures interleave with the layers by z.
    engine::Node* behind = engine::Node::create();
    engine::Node* front = engine::Node::create();
    // The nodes are added in the reverse of their z order, so z has to decide first. Among equal z
    // the earlier child comes first, which puts a layer, added when the map was created, below a
    // figure that shares its index.
    map->addChild(front, 1);
    map->addChild(behind, 0);
    EXPECT_EQ(map->childrenInDrawOrder(), (std::vector<engine::Node*>{ground, behind, luoji, front}));
}

TEST_F(TmxNodeTest, GidsPropertiesAndObjectsInEveryEncoding) {
    for (const char* file : {"csv.tmx", "xml.tmx", "base64.tmx", "zlib.tmx", "gzip.tmx", "sub/external.tmx"}) {
        TmxMapNode* map = TmxMapNode::create(file);
        ASSERT_FALSE(map->isEmpty()) << file;
        // Counted after loading, so that a line logged further down can only come from a query.
        const std::size_t logLines = engine::capturedLog().size();
        const struct {
            const char* layer;
            int column, row;
            std::uint32_t gid;
        } cells[] = {
            {"ground", 0, 0, 1}, {"ground", 1, 1, 5}, {"ground", 2, 1, 6}, {"ground", 3, 2, 1},
            {"luoji", 0, 0, 2},  {"luoji", 1, 1, 3},  {"luoji", 0, 2, 2},  {"luoji", 1, 0, 0},
            {"luoji", 4, 0, 0},  {"luoji", -1, 0, 0}, {"luoji", 0, 3, 0},  {"luoji", 0, -1, 0},
        };
        // The layer is 4 x 3, so column 4, row 3 and negative positions are outside and give 0,
        // the same answer as an empty cell. Cell (1, 1) of luoji carries a flip flag in the file,
        // yet reports the plain GID 3.
        for (const auto& c : cells)
            EXPECT_EQ(map->layerNamed(c.layer)->tileGidAt(c.column, c.row), c.gid)
                << file << " " << c.layer << " (" << c.column << ", " << c.row << ")";
        // Fractions are cut off, which selects cell (1, 1). Rounding 1.5 up would select column 2,
        // where the GID is 4.
        EXPECT_EQ(map->layerNamed("luoji")->tileGidAt(Point(1.5f, 1.2f)), 3u);
        EXPECT_EQ(engine::capturedLog().size(), logLines) << "queries outside the layer are silent";

        EXPECT_EQ(map->propertiesForGid(1), nullptr) << file;
        EXPECT_EQ(map->propertiesForGid(0), nullptr) << file;
        ASSERT_NE(map->propertiesForGid(3), nullptr) << file;
        EXPECT_EQ(engine::tmxValue(map->propertiesForGid(3), "isZhedang"), "true") << file;
        // Tile 2 has properties, but not this one; that gives an empty text, while a tile without
        // properties gives a null set.
        EXPECT_EQ(engine::tmxValue(map->propertiesForGid(2), "isZhedang"), "") << file;
        EXPECT_EQ(engine::tmxValue(map->propertiesForGid(5), "kind"), "door") << file;

        ASSERT_NE(map->objectGroupNamed("player"), nullptr) << file;
        const engine::TmxProperties player = map->objectNamed("player", "zhujue");
        EXPECT_EQ(engine::tmxReal(engine::tmxValue(player, "x")), 48) << file;
        // The file measures y = 16 from the top of a map 96 points high, which is 80 from the
        // bottom.
        EXPECT_EQ(engine::tmxReal(engine::tmxValue(player, "y")), 96 - 16) << file << ": from the bottom-left";
        EXPECT_TRUE(map->objectNamed("player", "boss").empty());
        // An unknown group ends in the same empty set as an unknown object, so callers need no
        // separate check for the group.
        EXPECT_TRUE(map->objectNamed("nobody", "zhujue").empty());
    }
}

TEST_F(TmxNodeTest, UnreadableMapsGiveAnEmptyMapNodeAndALogLine) {
    for (const char* file : {"garbage.tmx", "truncated.tmx", "missing.tmx", ".tmx"}) {
        engine::clearCapturedLog();
        TmxMapNode* map = TmxMapNode::create(file);
        // Failure shows as an empty node and not as null, so the queries and the visit below work
        // on it without a special case.
        ASSERT_NE(map, nullptr) << file;
        EXPECT_TRUE(map->isEmpty()) << file;
        EXPECT_EQ(map->childCount(), 0u) << file;
        EXPECT_EQ(map->contentSize(), Size(0, 0)) << file;
        EXPECT_EQ(map->layerNamed("luoji"), nullptr);
        EXPECT_EQ(map->propertiesForGid(1), nullptr);
        EXPECT_TRUE(map->objectNamed("player", "zhujue").empty());
        EXPECT_FALSE(engine::capturedLog().empty()) << file;
        coretest::RecordingRenderer recorder;
        map->visit(recorder, engine::Affine());
        EXPECT_TRUE(recorder.calls.empty());
    }
}

TEST_F(TmxNodeTest, ALargeMapDrawsOnlyTheTilesOnScreen) {
    // 60 x 40 tiles, scaled to 40 points each: 2400 x 1600 points, of which 800 x 480 show.
    std::string csv;
    for (int i = 0; i < 60 * 40; ++i) csv += (i ? ",1" : "1");
    TmxMapNode* map = TmxMapNode::createWithMap(quadrantMap(60, 40, csv));
    ASSERT_FALSE(map->isEmpty());
    // Scales the 8-point tiles to 40 points, so the 800 x 480 screen holds exactly 20 x 12 of
    // them.
    map->setScale(5);
    engine::TmxLayerNode* floor = map->layerNamed("floor");
    // The cameras show the map's two opposite ends, a whole-tile offset and a fractional one that
    // cuts tiles at the screen edges. At (-1600, -1120) the view ends at 2400 x 1600, the far
    // corner of the map.
    for (const Point camera : {Point(0, 0), Point(-400, -200), Point(-1600, -1120), Point(-1234.5f, -777.25f)}) {
        map->setPosition(camera);
        coretest::RecordingRenderer recorder;
        map->visit(recorder, engine::Affine());
        EXPECT_GE(floor->lastDrawnTiles(), 20u * 12u) << camera.x << "," << camera.y;
        // A partly visible tile counts, with room for one extra row or column at either side: at
        // most 22 * 14 = 308 of the 2400 tiles.
        EXPECT_LE(floor->lastDrawnTiles(), 22u * 14u) << camera.x << "," << camera.y;
        // One recorded call per drawn tile ties the layer's own counter to what reached the
        // renderer.
        EXPECT_EQ(recorder.calls.size(), floor->lastDrawnTiles());
    }
    floor->setVisible(false);
    coretest::RecordingRenderer recorder;
    map->visit(recorder, engine::Affine());
    EXPECT_TRUE(recorder.calls.empty()) << "a hidden layer draws nothing";
    EXPECT_EQ(floor->tileGidAt(59, 39), 1u) << "and still answers";
}

// The flags sit in the top bits above the GID: 2147483649 is bit 31 plus tile 1, 1073741825 is bit
// 30 plus 1 and 536870913 is bit 29 plus 1. The last two values add bit 29 to bit 31 and to bit
// 30.
TEST_F(TmxNodeTest, TilesHonourTheirFlipFlags) {
    // Plain, horizontal, vertical, diagonal, diagonal + horizontal, diagonal + vertical.
    TmxMapNode* map = TmxMapNode::createWithMap(
        quadrantMap(6, 1, "1,2147483649,1073741825,536870913,2684354561,1610612737"));
    map->setScale(10);  // each tile 80 x 80 points, each quadrant 40 x 40
    const nodetest::Frame frame = nodetest::drawOffscreen(*map);
    ASSERT_EQ(frame.width, 800);
    // The diagonal flip swaps the top right and bottom left quadrants and comes before the other
    // flips. For diagonal + horizontal, red, blue / green, white turns into blue, red / white,
    // green. In the opposite order the result would be green, white / red, blue, which belongs to
    // diagonal + vertical.
    const struct {
        const char* what;
        Rgb topLeft, topRight, bottomLeft, bottomRight;
    } tiles[] = {
        {"plain", red, green, blue, white},
        {"horizontal", green, red, white, blue},
        {"vertical", blue, white, red, green},
        {"diagonal", red, blue, green, white},
        {"diagonal + horizontal", blue, red, white, green},
        {"diagonal + vertical", green, white, red, blue},
    };
    for (std::size_t i = 0; i < std::size(tiles); ++i) {
        const float x = 80.0f * static_cast<float>(i);
        // Frame coordinates count y from the bottom, so 60 samples the upper half of a tile and 20
        // the lower. The samples lie in the middle of the 40-point quadrants, away from blended
        // edges.
        EXPECT_EQ(frame.at(x + 20, 60), tiles[i].topLeft) << tiles[i].what;
        EXPECT_EQ(frame.at(x + 60, 60), tiles[i].topRight) << tiles[i].what;
        EXPECT_EQ(frame.at(x + 20, 20), tiles[i].bottomLeft) << tiles[i].what;
        EXPECT_EQ(frame.at(x + 60, 20), tiles[i].bottomRight) << tiles[i].what;
    }
    // 38400 lit pixels: the six tiles cover their squares without gaps, and nothing is drawn
    // outside them.
    EXPECT_EQ(frame.litTotal(), 6 * 80 * 80);
}

}  // namespace
