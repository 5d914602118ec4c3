#include "pathfinding/xAstar.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "engine/log.h"

namespace {

// Tile numbers far outside any map but safe to add 1 to.
constexpr float kTileLimit = 1 << 30;

// Integer part toward zero; -0 becomes 0 so equal tiles also print the same.
float wholePart(float v) { return std::trunc(v) + 0.0f; }

// Integer part as an int, saturated; false for NaN.
bool tileInt(float v, int& out) {
    if (!(v > -kTileLimit && v < kTileLimit)) {
        if (v != v) return false;
        out = v > 0 ? static_cast<int>(kTileLimit) : -static_cast<int>(kTileLimit);
        return true;
    }
    out = static_cast<int>(v);
    return true;
}

int wholeDistance(float d) {
    int v = 0;
    if (!tileInt(d, v)) return 0;
    return std::abs(v);
}

bool mapHasTiles(const engine::TmxMap* map) {
    return map && !map->empty() && map->width() > 0 && map->height() > 0 && map->tileWidth() > 0 &&
           map->tileHeight() > 0;
}

// The per-tile state of a search, for the cells of a WalkGrid. One scratch area serves every search
// on its thread (searches run to the end one at a time), sized for the largest grid met so far. A
// cell is open or closed in the current search only when its mark says so for this search; older
// marks are smaller and mean "not seen", so nothing is cleared between searches.
struct SearchScratch {
    static constexpr std::int32_t kNone = -1;

    struct Cell {
        std::uint32_t mark = 0;  // `open`, `closed`, or older (smaller)
        std::int32_t g = 0;
        std::int32_t parent = kNone;  // kNone: reached from the start node
    };

    std::vector<Cell> cells;
    // Room for the two stacks of open cells, the lowest F and F + 2 (see search). A cell is pushed
    // once when first reached and at most once more, on the other stack, when reached more cheaply
    // (its F can only go down from F + 2 to F); the older entry is skipped after that cell has
    // closed, and a closed cell is never pushed again. So no stack holds a cell twice.
    std::vector<std::int32_t> stackA;
    std::vector<std::int32_t> stackB;
    std::vector<std::int32_t> chain;  // the path, target first
    std::uint32_t open = 0;
    std::uint32_t closed = 1;

    void begin(std::size_t cellCount) {
        if (cells.size() < cellCount) {
            cells.resize(cellCount);
            stackA.resize(cellCount);
            stackB.resize(cellCount);
        }
        if (open >= 0xFFFFFFFFu - 4) {
            for (Cell& c : cells) c.mark = 0;
            open = 0;
        }
        open += 2;
        closed = open + 1;
    }
};

// The scratch of this thread. Not inlined: the search then holds a plain reference instead of
// asking for the thread's storage again at every use.
[[gnu::noinline]] SearchScratch& searchScratch() {
    thread_local SearchScratch scratch;
    return scratch;
}

// Whether a first step from the start tile (inside the map or not, open or not) lands in `area`:
// the search could reach nothing else.
bool reachesArea(const WalkGrid& grid, engine::Point start, std::int32_t area) {
    int sc = 0, sr = 0;
    if (area == 0 || !tileInt(start.x, sc) || !tileInt(start.y, sr)) return false;
    const int around[4][2] = {{sc, sr - 1}, {sc - 1, sr}, {sc, sr + 1}, {sc + 1, sr}};
    for (const auto& [c, r] : around)
        if (c >= 0 && r >= 0 && c < grid.width() && r < grid.height() && grid.areaOf(grid.at(c, r)) == area) return true;
    return false;
}

}  // namespace

xAstar* xAstar::create() {
    auto* astar = new xAstar();
    astar->autorelease();
    return astar;
}

xAstar::xAstar() = default;

xAstar::~xAstar() = default;

void xAstar::setMap(const engine::TmxMap* map) {
    mMap = map;
    mLayer = map ? map->layer("luoji") : nullptr;
    if (map && !mLayer && mWarnedMap != map && mapHasTiles(map)) {
        // Guards search every second: one line per map is enough.
        engine::log("xAstar: map \"%s\" has no \"luoji\" layer, every tile is walkable", map->name().c_str());
        mWarnedMap = map;
    }
}

engine::Point xAstar::tileCoordForPosition(engine::Point position) const {
    if (!mapHasTiles(mMap)) return {};
    const float tw = static_cast<float>(mMap->tileWidth());
    const float th = static_cast<float>(mMap->tileHeight());
    const float mapHeight = static_cast<float>(mMap->height()) * th;
    return {wholePart(position.x / tw), wholePart((mapHeight - position.y) / th)};
}

engine::Point xAstar::positonForTileCoord(engine::Point tile) const {
    if (!mapHasTiles(mMap)) return {};
    const float tw = static_cast<float>(mMap->tileWidth());
    const float th = static_cast<float>(mMap->tileHeight());
    const float mapHeight = static_cast<float>(mMap->height()) * th;
    return {wholePart(tile.x * tw + tw * 0.5f), wholePart(mapHeight - tile.y * th - th * 0.5f)};
}

bool xAstar::isValidTileCoord(engine::Point tile) const {
    if (!mMap) return false;
    return tile.x >= 0 && tile.x < static_cast<float>(mMap->width()) && tile.y >= 0 &&
           tile.y < static_cast<float>(mMap->height());
}

bool xAstar::isPengGid(std::uint32_t gid) const {
    if (gid == 0 || !mMap) return false;
    const engine::TmxProperties* properties = mMap->propertiesForGid(gid);
    return properties && engine::tmxValue(*properties, "isPeng") == "true";
}

bool xAstar::isCanMoveAtTileCoord(engine::Point tile) const {
    int column = 0, row = 0;
    if (!mLayer || !tileInt(tile.x, column) || !tileInt(tile.y, row)) return true;
    return !isPengGid(mLayer->gidAt(column, row));
}

std::vector<engine::Point> xAstar::walkableAdjacentTilesCoordForTIleCoord(engine::Point tile) const {
    std::vector<engine::Point> result;
    const engine::Point around[4] = {{tile.x, tile.y - 1}, {tile.x - 1, tile.y}, {tile.x, tile.y + 1}, {tile.x + 1, tile.y}};
    for (const engine::Point& p : around)
        if (isValidTileCoord(p) && isCanMoveAtTileCoord(p)) result.push_back(p);
    return result;
}

int xAstar::costToMoveFromStepToAdjacentStep(const xNode*, const xNode*) { return 1; }

int xAstar::computeHScoreFromCoord(engine::Point a, engine::Point b) {
    return wholeDistance(b.x - a.x) + wholeDistance(b.y - a.y);
}

void xAstar::insertNodeInOpenList(xNode* node) {
    if (!node) return;
    const int f = node->getFscore();
    std::size_t i = 0;
    while (i < mOpenList.size() && mOpenList[i]->getFscore() < f) ++i;
    mOpenList.insert(i, node);
}

bool xAstar::ccPointEqualPoint(engine::Point a, engine::Point b) { return a.x == b.x && a.y == b.y; }

bool xAstar::arrayContainObject(const Path& list, const xNode* node) { return indexForNodeInArray(list, node) >= 0; }

long xAstar::indexForNodeInArray(const Path& list, const xNode* node) {
    if (!node) return -1;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (ccPointEqualPoint(list[i]->position, node->position)) return static_cast<long>(i);
    return -1;
}

xAstar::Path xAstar::constructPathFromStep(xNode* node) {
    Path path;
    for (xNode* step = node; step && step->parent; step = step->parent) path.insert(0, step);
    return path;
}

std::optional<xAstar::Path> xAstar::startFindWay(engine::Point from, engine::Point to, const engine::TmxMap& map) {
    mOpenList.clear();
    mClosedList.clear();
    mPath.clear();
    mStart.reset();
    setMap(&map);
    if (!mapHasTiles(mMap)) {
        if (map.name().empty())
            engine::log("xAstar: empty map (not loaded), no path");
        else
            engine::log("xAstar: map \"%s\" has no tiles, no path", map.name().c_str());
        return std::nullopt;
    }

    const engine::Point start = tileCoordForPosition(from);
    const engine::Point target = tileCoordForPosition(to);
    if (ccPointEqualPoint(start, target)) {
        engine::log("xAstar:起始点相同，结束寻路!");
        return std::nullopt;
    }
    if (!isCanMoveAtTileCoord(target)) {
        engine::log("xAstar:终点是障碍，结束寻路!");
        return std::nullopt;
    }
    if (static_cast<long>(mMap->width()) * mMap->height() > kMaxTiles) {
        engine::log("xAstar: map \"%s\" is too large to search (%d x %d tiles), no path", map.name().c_str(),
                    mMap->width(), mMap->height());
        return std::nullopt;
    }
    std::optional<Path> path;
    // Only tiles inside the map are ever reached: a target outside would exhaust the map for nothing.
    if (isValidTileCoord(target)) path = search(start, target);
    if (!path) engine::log("no path found");
    return path;
}

std::optional<xAstar::Path> xAstar::search(engine::Point start, engine::Point target) {
    constexpr std::int32_t kNone = SearchScratch::kNone;
    // The walls come from the map's shared grid; a new grid only when this is another map.
    if (!mGrid || mGrid->stamp() != mMap->stamp() || mMap->stamp() == 0) mGrid = WalkGrid::forMap(*mMap);
    if (!mGrid) return std::nullopt;
    const WalkGrid& grid = *mGrid;
    const std::int32_t* columnOf = grid.cells();  // column + 1, 0 for walls
    SearchScratch& s = searchScratch();
    s.begin(grid.cellCount());
    SearchScratch::Cell* cells = s.cells.data();
    // The open cells of the lowest F (`now`) and of F + 2 (`next`), newest on top. With unit steps
    // and this estimate no other F is ever open: a step toward the target keeps F, a step away
    // adds 2. A cell reached more cheaply is pushed again on its lower F; its older entry stays
    // behind and is skipped.
    std::int32_t* now = s.stackA.data();
    std::int32_t* next = s.stackB.data();
    std::size_t nowSize = 0;
    std::size_t nextSize = 0;
    const std::uint32_t open = s.open;
    const std::uint32_t closed = s.closed;
    const int w = grid.width();
    const int h = grid.height();
    const int tc = static_cast<int>(target.x);
    const int tr = static_cast<int>(target.y);
    const std::int32_t targetIndex = grid.at(tc, tr);
    if (!reachesArea(grid, start, grid.areaOf(targetIndex))) return std::nullopt;

    // One open neighbour of an expanded step, reached at cost g, in the order of the plain lists:
    // a cell reached more cheaply takes the lower cost and the cheaper parent and goes on top of
    // its new F (keeping the old parent would leave a path longer than its own cost); its older
    // entry stays behind in `next` and is skipped there, closed by then.
    auto visit = [&](std::int32_t index, std::int32_t parent, std::int32_t g, bool lowest) __attribute__((always_inline)) {
        SearchScratch::Cell& c = cells[index];
        if (c.mark == closed || (c.mark == open && g >= c.g)) return;
        c.mark = open;
        c.g = g;
        c.parent = parent;
        if (lowest)
            now[nowSize++] = index;
        else
            next[nextSize++] = index;
    };

    // The start node is the only open node at first, so it is expanded at once. It may lie
    // outside the map: then only its neighbours inside are reached, and it is never met again.
    int sc = 0, sr = 0;
    if (tileInt(start.x, sc) && tileInt(start.y, sr)) {
        if (isValidTileCoord(start)) cells[grid.at(sc, sr)].mark = closed;
        const int around[4][2] = {{sc, sr - 1}, {sc - 1, sr}, {sc, sr + 1}, {sc + 1, sr}};
        std::int32_t f[4] = {};
        std::int32_t lowestF = -1;
        for (int i = 0; i < 4; ++i) {
            const auto [c, r] = around[i];
            if (c < 0 || r < 0 || c >= w || r >= h || !columnOf[grid.at(c, r)]) continue;
            f[i] = 1 + std::abs(c - tc) + std::abs(r - tr);
            if (lowestF < 0 || f[i] < lowestF) lowestF = f[i];
        }
        for (int i = 0; i < 4; ++i) {
            const auto [c, r] = around[i];
            if (c < 0 || r < 0 || c >= w || r >= h || !columnOf[grid.at(c, r)]) continue;
            visit(grid.at(c, r), kNone, 1, f[i] == lowestF);  // else two more
        }
    }

    const std::int32_t pitch = grid.pitch();
    const std::int32_t aboveTarget = (tr + 1) * pitch;  // cells before it lie in rows above the target's
    const std::int32_t belowTarget = (tr + 2) * pitch;  // cells from it on lie in rows below
    const std::int32_t targetColumn = tc + 1;           // as the grid holds it
    bool found = false;
    for (;;) {
        if (nowSize == 0) {
            if (nextSize == 0) break;
            std::swap(now, next);
            std::swap(nowSize, nextSize);
            continue;
        }
        const std::int32_t index = now[--nowSize];
        SearchScratch::Cell& cell = cells[index];
        if (cell.mark != open) continue;  // an older entry of a cell closed since
        cell.mark = closed;
        if (index == targetIndex) {
            found = true;
            break;
        }
        const std::int32_t g = cell.g + 1;
        const std::int32_t column = columnOf[index];
        const std::int32_t up = index - pitch, left = index - 1, down = index + pitch, right = index + 1;
        if (columnOf[up]) visit(up, index, g, index >= belowTarget);
        if (columnOf[left]) visit(left, index, g, column > targetColumn);
        if (columnOf[down]) visit(down, index, g, index < aboveTarget);
        if (columnOf[right]) visit(right, index, g, column < targetColumn);
    }
    if (!found) return std::nullopt;
    return buildPath(start, targetIndex, tc, tr);
}

xAstar::Path xAstar::buildPath(engine::Point start, std::int32_t targetIndex, int targetColumn, int targetRow) {
    SearchScratch& s = searchScratch();
    const WalkGrid& grid = *mGrid;
    s.chain.clear();
    for (std::int32_t index = targetIndex; index != SearchScratch::kNone; index = s.cells[static_cast<std::size_t>(index)].parent)
        s.chain.push_back(index);

    mStart = new xNode(start);
    mStart->release();  // the holder keeps the only reference
    Path path;
    xNode* previous = mStart.get();
    for (auto it = s.chain.rbegin(); it != s.chain.rend(); ++it) {
        const int column = grid.columnOf(*it);
        const int row = grid.rowOf(*it);
        auto* node = new xNode(engine::Point(static_cast<float>(column), static_cast<float>(row)));
        node->gScore = s.cells[static_cast<std::size_t>(*it)].g;
        node->hScore = std::abs(column - targetColumn) + std::abs(row - targetRow);
        node->parent = previous;
        path.pushBack(node);
        node->release();
        previous = node;
    }
    mPath = path;
    return path;
}
