#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <filesystem>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <zlib.h>

#include "engine/files.h"
#include "engine/log.h"
#include "engine/ref.h"
#include "engine/tmx.h"
#include "game/pathfinding/astar_maps.h"
#include "game/pathfinding/astar_oracle.h"
#include "pathfinding/xAstar.h"

namespace {

using astar_maps::gridMap;
using astar_maps::Rows;
using engine::Point;
using Tiles = std::vector<Point>;

constexpr const char* kSameTile = "xAstar:起始点相同，结束寻路!";
constexpr const char* kTargetBlocked = "xAstar:终点是障碍，结束寻路!";
constexpr const char* kNoPath = "no path found";

class AstarTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::setLogToStderr(false);
        engine::clearCapturedLog();
        engine::ReleasePool::drain();  // whatever earlier tests left for the end of their frame
        liveBefore_ = engine::Ref::liveCount();
    }
    void TearDown() override {
        engine::ReleasePool::drain();
        EXPECT_EQ(engine::Ref::liveCount(), liveBefore_) << "path nodes leaked";
    }

    std::size_t liveBefore_ = 0;
};

// A map point inside a tile (32-point tiles), for queries written in tiles: the centre, or for
// tiles left of or above the map a point that still truncates to them.
Point centre(const engine::TmxMap& map, float column, float row) {
    return {column * 32 + (column < 0 ? -16.0f : 16.0f),
            static_cast<float>(map.height() * 32) - row * 32 - (row < 0 ? -16.0f : 16.0f)};
}

Tiles tilesOf(const xAstar::Path& path) {
    Tiles out;
    for (const xNode* node : path) out.push_back(node->position);
    return out;
}

std::vector<std::string> takeLog() {
    std::vector<std::string> lines = engine::capturedLog();
    engine::clearCapturedLog();
    return lines;
}

const Rows kOpen5 = {".....", ".....", ".....", ".....", "....."};

TEST_F(AstarTest, ConversionsTruncateAndCountRowsFromTheTop) {
    const engine::TmxMap map = gridMap({"....", "....", "...."});  // 128 x 96 points
    xAstar astar;
    astar.setMap(&map);
    struct Case {
        Point point;
        Point tile;
    };
    const Case cases[] = {
        {{28.8f, 95.9f}, {0, 0}},  // 0.9 tile widths; the top row of pixels
        {{32, 64}, {1, 1}},        // a tile edge belongs to the tile right of / below it
        {{127.9f, 0.1f}, {3, 2}},
        {{16, 80}, {0, 0}},
        {{-10, 50}, {0, 1}},  // truncation toward zero: just left of the map is still column 0
        {{-40, 50}, {-1, 1}},
        {{140, 0}, {4, 3}},  // bottom edge: row 3, outside
        {{50, 120}, {1, -0.0f}},
    };
    for (const Case& c : cases) {
        const Point tile = astar.tileCoordForPosition(c.point);
        EXPECT_EQ(tile, c.tile) << c.point.x << "," << c.point.y;
        EXPECT_FALSE((tile.x == 0 && std::signbit(tile.x)) || (tile.y == 0 && std::signbit(tile.y))) << "no negative zero";
    }
    EXPECT_EQ(astar.positonForTileCoord({0, 0}), Point(16, 80));
    EXPECT_EQ(astar.positonForTileCoord({3, 2}), Point(112, 16));

    // Odd tile sizes truncate the centre too.
    const engine::TmxMap odd = gridMap({"...", "..."}, 25, 15);  // 75 x 30 points
    astar.setMap(&odd);
    EXPECT_EQ(astar.positonForTileCoord({0, 0}), Point(12, 22));
    EXPECT_EQ(astar.positonForTileCoord({2, 1}), Point(62, 7));
    EXPECT_EQ(astar.tileCoordForPosition({74, 15}), Point(2, 1));
    EXPECT_EQ(astar.tileCoordForPosition({74, 15.5f}), Point(2, 0));
}

TEST_F(AstarTest, ValidityWalkabilityAndNeighbours) {
    const engine::TmxMap map = gridMap({
        ".#Zc",
        "pfT.",
        "....",
    });
    xAstar astar;
    astar.setMap(&map);
    struct Case {
        Point tile;
        bool valid;
        bool walkable;
    };
    const Case cases[] = {
        {{0, 0}, true, true},    // no tile
        {{1, 0}, true, false},   // "isPeng"
        {{2, 0}, true, false},   // "isPeng" and "isZhedang": cover does not open it here
        {{3, 0}, true, true},    // "isZhedang" alone
        {{0, 1}, true, true},    // a tile without properties
        {{1, 1}, true, true},    // "isPeng" "false"
        {{2, 1}, true, true},    // only the exact text "true" counts
        {{3, 2}, true, true},
        {{4, 0}, false, true},   // outside: no tile there
        {{-1, 0}, false, true},
        {{0, 3}, false, true},
        {{0, -1}, false, true},
        {{std::numeric_limits<float>::quiet_NaN(), 0}, false, true},
        {{1e30f, -1e30f}, false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(astar.isValidTileCoord(c.tile), c.valid) << c.tile.x << "," << c.tile.y;
        EXPECT_EQ(astar.isCanMoveAtTileCoord(c.tile), c.walkable) << c.tile.x << "," << c.tile.y;
    }

    struct Around {
        Point tile;
        Tiles expected;
    };
    const Around around[] = {
        {{1, 2}, {{1, 1}, {0, 2}, {2, 2}}},          // up, left, right (down is off the map)
        {{0, 1}, {{0, 0}, {0, 2}, {1, 1}}},          // up, down, right
        {{3, 1}, {{3, 0}, {2, 1}, {3, 2}}},          // up, left, down
        {{1, 0}, {{0, 0}, {1, 1}}},                  // left, down; a wall still has neighbours
        {{-1, 0}, {{0, 0}}},                         // from outside the map, only the way in
        {{5, 5}, {}},
    };
    for (const Around& a : around)
        EXPECT_EQ(astar.walkableAdjacentTilesCoordForTIleCoord(a.tile), a.expected) << a.tile.x << "," << a.tile.y;
}

TEST_F(AstarTest, ScoresAndListOperations) {
    struct Case {
        Point a, b;
        int h;
    };
    const Case cases[] = {
        {{0, 0}, {2, 2}, 4}, {{2, 2}, {0, 0}, 4}, {{3, 1}, {3, 1}, 0}, {{0, 0}, {2.7f, -3.2f}, 5}, {{1, 5}, {-4, 2}, 8},
    };
    for (const Case& c : cases) EXPECT_EQ(xAstar::computeHScoreFromCoord(c.a, c.b), c.h);

    xAstar astar;
    auto node = [](float x, float y, int g, int h) {
        xNode* n = xNode::createWithPosition({x, y});
        EXPECT_EQ(n->getFscore(), 0);
        EXPECT_EQ(n->parent, nullptr);
        n->gScore = g;
        n->hScore = h;
        return n;
    };
    xNode* a = node(0, 0, 1, 2);  // F 3
    xNode* b = node(1, 0, 2, 3);  // F 5
    xNode* c = node(2, 0, 0, 3);  // F 3, goes in front of a
    xNode* d = node(3, 0, 4, 4);  // F 8, at the end
    xNode* e = node(4, 0, 2, 2);  // F 4, between
    for (xNode* n : {a, b, c, d, e}) astar.insertNodeInOpenList(n);
    EXPECT_EQ(tilesOf(astar.openList()), (Tiles{{2, 0}, {0, 0}, {4, 0}, {1, 0}, {3, 0}}));
    EXPECT_EQ(xAstar::costToMoveFromStepToAdjacentStep(a, b), 1);

    xNode* probe = xNode::createWithPosition({4, 0});
    EXPECT_EQ(xAstar::indexForNodeInArray(astar.openList(), probe), 2);  // by position, not identity
    EXPECT_TRUE(xAstar::arrayContainObject(astar.openList(), probe));
    probe->position = {4, 1};
    EXPECT_EQ(xAstar::indexForNodeInArray(astar.openList(), probe), -1);
    EXPECT_FALSE(xAstar::arrayContainObject(astar.openList(), probe));
    EXPECT_TRUE(xAstar::ccPointEqualPoint({1, 2}, {1, 2}));
    EXPECT_FALSE(xAstar::ccPointEqualPoint({1, 2}, {1, 2.5f}));

    // start a <- b <- c: the start is left out.
    b->parent = a;
    c->parent = b;
    EXPECT_EQ(tilesOf(xAstar::constructPathFromStep(c)), (Tiles{{1, 0}, {2, 0}}));
    EXPECT_TRUE(xAstar::constructPathFromStep(a).empty());
}

TEST_F(AstarTest, OpenFieldPathsFollowTheTieBreaks) {
    const engine::TmxMap map = gridMap(kOpen5);
    xAstar* astar = xAstar::create();
    const auto forward = astar->startFindWay(centre(map, 0, 0), centre(map, 2, 2), map);
    ASSERT_TRUE(forward);
    EXPECT_EQ(tilesOf(*forward), (Tiles{{1, 0}, {2, 0}, {2, 1}, {2, 2}}));
    const auto back = astar->startFindWay(centre(map, 2, 2), centre(map, 0, 0), map);
    ASSERT_TRUE(back);
    EXPECT_EQ(tilesOf(*back), (Tiles{{1, 2}, {0, 2}, {0, 1}, {0, 0}}));
    // Scores and the parent chain down to the start tile.
    for (std::size_t i = 0; i < back->size(); ++i) {
        const xNode* step = (*back)[i];
        EXPECT_EQ(step->gScore, static_cast<int>(i) + 1);
        EXPECT_EQ(step->hScore, static_cast<int>(back->size() - 1 - i));
        ASSERT_NE(step->parent, nullptr);
        EXPECT_EQ(step->parent->position, i == 0 ? Point(2, 2) : (*back)[i - 1]->position);
    }
    EXPECT_EQ(back->front()->parent->parent, nullptr);
    EXPECT_EQ(tilesOf(astar->lastPath()), tilesOf(*back));
    EXPECT_TRUE(takeLog().empty());
}

TEST_F(AstarTest, NoneCasesLogTheirLine) {
    const engine::TmxMap map = gridMap({
        "..#..",
        ".#.#.",
        "..#..",
        "#....",
    });
    struct Case {
        const char* what;
        Point from, to;  // tiles
        const char* line;
    };
    const Case cases[] = {
        {"same tile", {0, 0}, {0, 0}, kSameTile},
        {"same wall tile", {1, 1}, {1, 1}, kSameTile},
        {"target on a wall", {0, 0}, {2, 0}, kTargetBlocked},
        {"target on a wall, start on one too", {0, 3}, {1, 1}, kTargetBlocked},
        {"target sealed in", {0, 0}, {2, 1}, kNoPath},
        {"target outside the map", {0, 0}, {7, 1}, kNoPath},
        {"start outside, away from the map", {-3, 0}, {0, 0}, kNoPath},
    };
    xAstar astar;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(astar.startFindWay(centre(map, c.from.x, c.from.y), centre(map, c.to.x, c.to.y), map));
        EXPECT_EQ(takeLog(), std::vector<std::string>{c.line});
        EXPECT_TRUE(astar.lastPath().empty());
    }
    // Two points of one tile are the same tile.
    EXPECT_FALSE(astar.startFindWay({33, 1}, {63, 31}, map));
    EXPECT_EQ(takeLog(), std::vector<std::string>{kSameTile});
}

TEST_F(AstarTest, PathsFromAwkwardStarts) {
    const engine::TmxMap map = gridMap({
        "...",
        ".#.",
        "Z.c",
    });
    struct Case {
        const char* what;
        Point from, to;
        Tiles path;
    };
    const Case cases[] = {
        {"one step: only the target", {0, 0}, {1, 0}, {{1, 0}}},
        {"a start on a wall still searches from it", {1, 1}, {1, 2}, {{1, 2}}},
        // Up and left tie on F; left came later, so it goes first.
        {"from inside a wall to a corner", {1, 1}, {0, 0}, {{0, 1}, {0, 0}}},
        {"cover alone is open", {1, 2}, {2, 2}, {{2, 2}}},
        {"around the wall", {0, 1}, {2, 1}, {{0, 0}, {1, 0}, {2, 0}, {2, 1}}},
        {"from just outside the map", {-1, 0}, {2, 0}, {{0, 0}, {1, 0}, {2, 0}}},
        {"from below the map", {1, 3}, {2, 1}, {{1, 2}, {2, 2}, {2, 1}}},
    };
    xAstar astar;
    astar_oracle::PlainAstar oracle;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Point from = centre(map, c.from.x, c.from.y), to = centre(map, c.to.x, c.to.y);
        const auto path = astar.startFindWay(from, to, map);
        ASSERT_TRUE(path);
        EXPECT_EQ(tilesOf(*path), c.path);
        EXPECT_EQ(path->front()->parent->position, c.from);
        const auto plain = oracle.startFindWay(from, to, map);
        ASSERT_TRUE(plain);
        EXPECT_EQ(tilesOf(*plain), c.path);
    }
    EXPECT_TRUE(takeLog().empty());
}

// (4, 0) is first reached from (4, 1) at cost 4, then from (5, 0) at cost 2: it takes the cheaper
// parent with the lower cost, so the walk goes straight along the top row instead of the long way
// round under the wall, and every step's cost is its place in the path.
TEST_F(AstarTest, CheaperOpenTileTakesTheCheaperParent) {
    const engine::TmxMap map = gridMap({
        "#......",
        "...#...",
    });
    const Tiles expected = {{5, 0}, {4, 0}, {3, 0}, {2, 0}, {2, 1}, {1, 1}, {0, 1}};
    const std::vector<int> costs = {1, 2, 3, 4, 5, 6, 7};
    xAstar astar;
    astar_oracle::PlainAstar oracle;
    const auto fast = astar.startFindWay(centre(map, 6, 0), centre(map, 0, 1), map);
    const auto plain = oracle.startFindWay(centre(map, 6, 0), centre(map, 0, 1), map);
    ASSERT_TRUE(fast && plain);
    EXPECT_EQ(tilesOf(*fast), expected);
    EXPECT_EQ(tilesOf(*plain), expected);
    std::vector<int> g;
    for (const xNode* step : *fast) g.push_back(step->gScore);
    EXPECT_EQ(g, costs);
}

TEST_F(AstarTest, DamagedMapsGiveNoneOrAnOpenField) {
    xAstar astar;
    const engine::TmxMap broken = engine::TmxMap::parse(std::string_view("<map"), "broken.tmx");
    takeLog();
    EXPECT_FALSE(astar.startFindWay({10, 10}, {100, 10}, broken));
    EXPECT_EQ(takeLog(), std::vector<std::string>{"xAstar: empty map (not loaded), no path"});
    const engine::TmxMap flat = engine::TmxMap::parse(std::string_view(R"(<map orientation="orthogonal" width="0" height="0" tilewidth="32" tileheight="32"></map>)"), "flat.tmx");
    takeLog();
    if (!flat.empty()) {
        EXPECT_FALSE(astar.startFindWay({10, 10}, {100, 10}, flat));
        EXPECT_EQ(takeLog(), std::vector<std::string>{"xAstar: map \"flat.tmx\" has no tiles, no path"});
    }
    EXPECT_EQ(astar.tileCoordForPosition({50, 50}), Point(0, 0));
    EXPECT_FALSE(astar.isValidTileCoord({0, 0}));

    // Without a "luoji" layer nothing blocks; the warning comes once per map.
    const engine::TmxMap noLayer = gridMap({"..#", "..#"}, 32, 32, "walls");
    for (int i = 0; i < 2; ++i) {
        const auto path = astar.startFindWay(centre(noLayer, 0, 0), centre(noLayer, 2, 0), noLayer);
        ASSERT_TRUE(path);
        EXPECT_EQ(tilesOf(*path), (Tiles{{1, 0}, {2, 0}}));
    }
    EXPECT_EQ(takeLog(), std::vector<std::string>{"xAstar: map \"grid.tmx\" has no \"luoji\" layer, every tile is walkable"});
}

TEST_F(AstarTest, HugeMapsAreRefused) {
    // 1449 x 1449 tiles, one more than the limit allows, all floor: zlib-packed zero GIDs.
    const int side = 1449;
    ASSERT_GT(static_cast<long>(side) * side, xAstar::kMaxTiles);
    const std::vector<unsigned char> zeros(static_cast<std::size_t>(side) * side * 4, 0);
    uLongf packedSize = compressBound(static_cast<uLong>(zeros.size()));
    std::vector<unsigned char> packed(packedSize);
    ASSERT_EQ(compress(packed.data(), &packedSize, zeros.data(), static_cast<uLong>(zeros.size())), Z_OK);
    static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string base64;
    for (std::size_t i = 0; i < packedSize; i += 3) {
        const unsigned v = (packed[i] << 16) | (i + 1 < packedSize ? packed[i + 1] << 8 : 0) | (i + 2 < packedSize ? packed[i + 2] : 0);
        base64 += kDigits[(v >> 18) & 63];
        base64 += kDigits[(v >> 12) & 63];
        base64 += i + 1 < packedSize ? kDigits[(v >> 6) & 63] : '=';
        base64 += i + 2 < packedSize ? kDigits[v & 63] : '=';
    }
    const std::string n = std::to_string(side);
    const std::string text = "<map orientation=\"orthogonal\" width=\"" + n + "\" height=\"" + n +
                             "\" tilewidth=\"32\" tileheight=\"32\"><layer name=\"luoji\" width=\"" + n + "\" height=\"" + n +
                             "\"><data encoding=\"base64\" compression=\"zlib\">" + base64 + "</data></layer></map>";
    const engine::TmxMap huge = engine::TmxMap::parse(text, "huge.tmx");
    ASSERT_FALSE(huge.empty()) << engine::capturedLog().front();
    takeLog();
    xAstar astar;
    EXPECT_FALSE(astar.startFindWay({16, 16}, {100, 16}, huge));
    EXPECT_EQ(takeLog(), std::vector<std::string>{"xAstar: map \"huge.tmx\" is too large to search (1449 x 1449 tiles), no path"});
    // The checks before the search still come first.
    EXPECT_FALSE(astar.startFindWay({16, 16}, {17, 17}, huge));
    EXPECT_EQ(takeLog(), std::vector<std::string>{kSameTile});
}

// The path-finder keeps its collision grid between searches; it must follow the map it is given,
// even a map replaced in place with the same tiles but other tile properties.
TEST_F(AstarTest, GridFollowsTheMapItIsGiven) {
    const Rows rows = {".#.", ".#.", "..."};
    std::string text = astar_maps::gridTmx(rows);
    const std::string wallTile = R"(<tile id="1"><properties><property name="isPeng" value="true"/>)";
    ASSERT_NE(text.find(wallTile), std::string::npos);
    const engine::TmxMap walled = engine::TmxMap::parse(text, "walled.tmx");
    text.replace(text.find(wallTile), wallTile.size(), R"(<tile id="1"><properties><property name="isPeng" value="false"/>)");
    const engine::TmxMap opened = engine::TmxMap::parse(text, "opened.tmx");
    const engine::TmxMap other = gridMap({"...", "...", ".##"});

    const Tiles around = {{0, 1}, {0, 2}, {1, 2}, {2, 2}, {2, 1}, {2, 0}};
    const Tiles straight = {{1, 0}, {2, 0}};
    const Point from = centre(walled, 0, 0), to = centre(walled, 2, 0);
    xAstar astar;
    engine::TmxMap held = walled;
    struct Step {
        const engine::TmxMap* replacement;  // copied into `held` before the search
        Tiles expected;
    };
    const Step steps[] = {
        {&walled, around}, {&opened, straight}, {&walled, around}, {&other, straight}, {&walled, around},
    };
    for (const Step& step : steps) {
        held = *step.replacement;
        const auto path = astar.startFindWay(from, to, held);
        ASSERT_TRUE(path);
        EXPECT_EQ(tilesOf(*path), step.expected) << step.replacement->name();
    }
    // Different maps in turn, each by its own object.
    for (const Step& step : steps) {
        const auto path = astar.startFindWay(from, to, *step.replacement);
        ASSERT_TRUE(path);
        EXPECT_EQ(tilesOf(*path), step.expected) << step.replacement->name();
    }
}

// One grid per map contents, built on the first search and kept: every path-finder on the map (or
// on a copy of it) reads the same one; another map has its own.
TEST_F(AstarTest, PathFindersOfOneMapShareItsGrid) {
    const engine::TmxMap map = gridMap(kOpen5);
    const engine::TmxMap copy = map;
    const engine::TmxMap other = gridMap(kOpen5);
    xAstar first, second, third;
    EXPECT_EQ(first.walkGrid(), nullptr);
    ASSERT_TRUE(first.startFindWay(centre(map, 0, 0), centre(map, 2, 2), map));
    ASSERT_TRUE(second.startFindWay(centre(map, 4, 4), centre(map, 1, 0), copy));
    ASSERT_TRUE(third.startFindWay(centre(map, 0, 0), centre(map, 2, 2), other));
    const WalkGrid* grid = first.walkGrid();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(second.walkGrid(), grid);
    EXPECT_NE(third.walkGrid(), grid);
    EXPECT_EQ(WalkGrid::forMap(map).get(), grid);
    ASSERT_TRUE(first.startFindWay(centre(map, 3, 3), centre(map, 0, 4), map));
    EXPECT_EQ(first.walkGrid(), grid) << "rebuilt for a search on the same map";
    // Its cells: the map's tiles inside a border of walls.
    EXPECT_EQ(grid->width(), 5);
    EXPECT_EQ(grid->cellCount(), 49u);
    EXPECT_TRUE(grid->walkable(grid->at(0, 0)));
    EXPECT_FALSE(grid->walkable(grid->at(0, 0) - 1));
    EXPECT_EQ(grid->columnOf(grid->at(3, 2)), 3);
    EXPECT_EQ(grid->rowOf(grid->at(3, 2)), 2);

    // Open areas cut apart by walls are numbered apart; a search between them ends at once.
    const engine::TmxMap split = gridMap({"..#..", "..#..", "###.."});
    const auto areas = WalkGrid::forMap(split);
    ASSERT_NE(areas, nullptr);
    EXPECT_EQ(areas->areaOf(areas->at(0, 0)), areas->areaOf(areas->at(1, 1)));
    EXPECT_EQ(areas->areaOf(areas->at(3, 0)), areas->areaOf(areas->at(4, 2)));
    EXPECT_NE(areas->areaOf(areas->at(0, 0)), areas->areaOf(areas->at(3, 0)));
    EXPECT_EQ(areas->areaOf(areas->at(2, 0)), 0);
    takeLog();
    EXPECT_FALSE(first.startFindWay(centre(split, 0, 0), centre(split, 4, 0), split));
    EXPECT_EQ(takeLog(), std::vector<std::string>{kNoPath});
    ASSERT_TRUE(first.startFindWay(centre(split, 2, 1), centre(split, 4, 0), split)) << "from inside the wall";
}

// --- differential: the fast search against the plain lists --------------------------------------

struct Outcome {
    bool found = false;
    std::vector<Point> tiles;
    std::vector<int> g, h;
    std::vector<Point> parents;  // the position each step's parent holds
    std::vector<std::string> log;

    bool operator==(const Outcome&) const = default;
};

Outcome outcomeOf(const std::optional<xAstar::Path>& path) {
    Outcome o;
    o.found = path.has_value();
    if (path)
        for (const xNode* step : *path) {
            o.tiles.push_back(step->position);
            o.g.push_back(step->gScore);
            o.h.push_back(step->hScore);
            o.parents.push_back(step->parent ? step->parent->position : Point(-9999, -9999));
        }
    o.log = takeLog();
    return o;
}

std::string describe(const Outcome& o) {
    std::string s = o.found ? "path" : "none";
    for (std::size_t i = 0; i < o.tiles.size(); ++i)
        s += " (" + std::to_string(static_cast<int>(o.tiles[i].x)) + "," + std::to_string(static_cast<int>(o.tiles[i].y)) +
             " g" + std::to_string(o.g[i]) + ")";
    for (const std::string& line : o.log) s += " [" + line + "]";
    return s;
}

// Map points for a query: mostly inside the map at any offset in a tile, sometimes just outside
// it, sometimes the other end's own tile.
Point randomPoint(std::mt19937& rng, const engine::TmxMap& map) {
    const float w = static_cast<float>(map.width() * map.tileWidth());
    const float h = static_cast<float>(map.height() * map.tileHeight());
    const unsigned roll = rng() % 100u;
    auto unit = [&] { return static_cast<float>(rng() % 10000u) / 10000.0f; };
    if (roll < 6) return {unit() * (w + 200) - 100, unit() * (h + 200) - 100};
    return {unit() * w, unit() * h};
}

// Runs one query on both and returns a description when they differ.
std::string compareOnce(xAstar& fast, astar_oracle::PlainAstar& oracle, const engine::TmxMap& map, Point from, Point to) {
    takeLog();
    const Outcome a = outcomeOf(fast.startFindWay(from, to, map));
    const Outcome b = outcomeOf(oracle.startFindWay(from, to, map));
    engine::ReleasePool::drain();
    if (a == b) return {};
    return "from (" + std::to_string(from.x) + "," + std::to_string(from.y) + ") to (" + std::to_string(to.x) + "," +
           std::to_string(to.y) + "):\n fast   " + describe(a) + "\n plain  " + describe(b);
}

struct Tally {
    int queries = 0, found = 0, sameTile = 0, blocked = 0, unreachable = 0;
};

// A point inside a random tile the path-finder may walk on, when the map has one.
Point walkablePoint(std::mt19937& rng, const engine::TmxMap& map, const xAstar& rules) {
    for (int attempt = 0; attempt < 20; ++attempt) {
        const Point p = randomPoint(rng, map);
        const Point tile = rules.tileCoordForPosition(p);
        if (rules.isValidTileCoord(tile) && rules.isCanMoveAtTileCoord(tile)) return p;
    }
    return randomPoint(rng, map);
}

// The fewest four-way steps from tile `start` (which may be a wall or lie outside the map, as the
// path-finder allows) to tile `target`, by breadth-first search; -1 when there is no way.
int shortestSteps(const xAstar& rules, Point start, Point target) {
    const engine::TmxMap& map = *rules.map();
    const int w = map.width(), h = map.height();
    std::vector<int> steps(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), -1);
    std::deque<Point> queue;
    auto reach = [&](Point tile, int n) {
        if (!rules.isValidTileCoord(tile) || !rules.isCanMoveAtTileCoord(tile)) return;
        int& seen = steps[static_cast<std::size_t>(tile.y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(tile.x)];
        if (seen >= 0) return;
        seen = n;
        queue.push_back(tile);
    };
    auto around = [](Point t) {
        return std::array<Point, 4>{Point(t.x, t.y - 1), Point(t.x - 1, t.y), Point(t.x, t.y + 1), Point(t.x + 1, t.y)};
    };
    if (rules.isValidTileCoord(start))
        steps[static_cast<std::size_t>(start.y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(start.x)] = 0;
    for (const Point& next : around(start)) reach(next, 1);
    while (!queue.empty()) {
        const Point tile = queue.front();
        queue.pop_front();
        if (tile == target) break;
        const int n = steps[static_cast<std::size_t>(tile.y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(tile.x)];
        for (const Point& next : around(tile)) reach(next, n + 1);
    }
    if (!rules.isValidTileCoord(target)) return -1;
    return steps[static_cast<std::size_t>(target.y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(target.x)];
}

void compareMany(xAstar& fast, astar_oracle::PlainAstar& oracle, const engine::TmxMap& map, std::mt19937& rng,
                 int queries, Tally& tally) {
    xAstar rules;
    rules.setMap(&map);
    for (int q = 0; q < queries; ++q) {
        const Point from = randomPoint(rng, map);
        Point to = q % 2 ? walkablePoint(rng, map, rules) : randomPoint(rng, map);
        if (rng() % 25u == 0) to = {from.x + 3, from.y - 2};  // often the same tile
        const std::string diff = compareOnce(fast, oracle, map, from, to);
        ASSERT_TRUE(diff.empty()) << map.name() << " " << map.width() << "x" << map.height() << " " << diff;
        ++tally.queries;
        const Point s = rules.tileCoordForPosition(from), t = rules.tileCoordForPosition(to);
        if (!fast.lastPath().empty()) {
            // A path is as short as a path can be, and its last cost says so.
            const auto length = static_cast<int>(fast.lastPath().size());
            ASSERT_EQ(length, shortestSteps(rules, s, t)) << map.name() << " " << map.width() << "x" << map.height()
                                                         << " from " << s.x << "," << s.y << " to " << t.x << "," << t.y;
            ASSERT_EQ(fast.lastPath().back()->gScore, length);
            ++tally.found;
        }
        else if (s == t)
            ++tally.sameTile;
        else if (!rules.isCanMoveAtTileCoord(t))
            ++tally.blocked;
        else
            ++tally.unreachable;
    }
}

TEST_F(AstarTest, FastSearchMatchesThePlainListsOnRandomGrids) {
    std::mt19937 rng(20240611u);
    // One path-finder for every grid: its arrays are reused across map sizes.
    xAstar fast;
    astar_oracle::PlainAstar oracle;
    Tally tally;
    for (int grid = 0; grid < 500; ++grid) {
        const bool large = grid % 10 == 0;
        const int w = large ? 40 + static_cast<int>(rng() % 21u) : 1 + static_cast<int>(rng() % 24u);
        const int h = large ? 40 + static_cast<int>(rng() % 21u) : 1 + static_cast<int>(rng() % 24u);
        const int walls = static_cast<int>(rng() % 46u);
        const engine::TmxMap map = gridMap(astar_maps::randomRows(rng, w, h, walls));
        ASSERT_FALSE(map.empty());
        compareMany(fast, oracle, map, rng, large ? 6 : 12, tally);
        if (HasFatalFailure()) return;
    }
    // Awkward points: far away, not a number, on the far edges.
    const engine::TmxMap map = gridMap(astar_maps::randomRows(rng, 9, 7, 20));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Point odd[] = {{nan, 10}, {10, nan}, {1e30f, 5}, {-1e30f, -1e30f}, {288, 224}, {0, 0}, {287.9f, 0.01f}, {-31.9f, 100}};
    for (const Point& a : odd)
        for (const Point& b : odd) {
            const std::string diff = compareOnce(fast, oracle, map, a, b);
            EXPECT_TRUE(diff.empty()) << diff;
        }
    // The set has to exercise every outcome in bulk to mean anything.
    EXPECT_GT(tally.queries, 5000);
    EXPECT_GT(tally.found, tally.queries / 3);
    EXPECT_GT(tally.unreachable, tally.queries / 10);
    EXPECT_GT(tally.blocked, tally.queries / 20);
    EXPECT_GT(tally.sameTile, tally.queries / 50);
}

TEST_F(AstarTest, FastSearchMatchesThePlainListsOnTheLevelMaps) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(SP_RESOURCE_ROOT, error))
        if (entry.path().extension() == ".tmx") names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    const std::string oldRoot = engine::Files::resourceRoot();
    engine::Files::setResourceRoot(SP_RESOURCE_ROOT);
    std::mt19937 rng(777u);
    xAstar fast;
    astar_oracle::PlainAstar oracle;
    Tally tally;
    for (const std::string& name : names) {
        const engine::TmxMap map = engine::TmxMap::load(name);
        if (map.empty()) {
            ADD_FAILURE() << name << " does not load";
            continue;
        }
        EXPECT_NE(map.layer("luoji"), nullptr) << name;
        compareMany(fast, oracle, map, rng, 100, tally);
        if (HasFatalFailure()) break;
    }
    engine::Files::setResourceRoot(oldRoot);
    EXPECT_GE(tally.found, tally.queries / 3);
}

}  // namespace
