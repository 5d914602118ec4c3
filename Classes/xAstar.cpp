#include "xAstar.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unordered_map>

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

}  // namespace

// Search state kept from search to search. The cells are the collision grid of the last map with
// a border of walls around it, so a step to a neighbour is one index offset with no bounds check;
// the grid is rebuilt only when the layer's tiles or their wall flags differ from what it was
// built from. A cell is open or closed in the current search only when its mark says so for this
// search; older marks are smaller and mean "not seen", walls carry the largest mark. So a single
// comparison sorts a neighbour out, and nothing is cleared between searches.
struct xAstar::Index {
    static constexpr std::int32_t kNone = -1;

    static constexpr std::uint32_t kWall = 0xFFFFFFFFu;

    struct Cell {
        std::uint32_t mark = kWall;   // `open`, `closed`, older (smaller) or kWall
        std::int32_t g = 0;
        std::int32_t f = 0;
        std::int32_t parent = kNone;  // kNone: reached from the start node
        std::int32_t next = kNone;    // neighbours in the stack of its F value while open
        std::int32_t prev = kNone;
        std::int16_t column = 0;
        std::int16_t row = 0;
    };

    int width = -1;  // tiles; -1 until the first grid is built
    int height = -1;
    int pitch = 0;   // width + 2
    // What the grid was built from.
    bool hadLayer = false;
    int layerWidth = 0;
    int layerHeight = 0;
    std::vector<std::uint32_t> gids;
    std::vector<std::pair<std::uint32_t, bool>> gidWalls;  // every GID in the grid, wall or not

    std::vector<Cell> cells;          // (width + 2) x (height + 2), row by row
    std::vector<std::int32_t> heads;  // F -> newest open cell of that F, or kNone
    std::vector<std::int32_t> chain;  // scratch for the path
    std::uint32_t open = 0;
    std::uint32_t closed = 1;
    std::size_t lowest = 0;   // no open cell has a smaller F
    std::size_t highest = 0;  // nor a larger one

    std::int32_t at(int column, int row) const { return (row + 1) * pitch + column + 1; }

    void begin() {
        lowest = highest = 0;
        if (open >= kWall - 4) {
            for (Cell& c : cells)
                if (c.mark != kWall) c.mark = 0;
            open = 0;
        }
        open += 2;
        closed = open + 1;
    }

    void push(std::int32_t index, std::int32_t f) {
        const auto slot = static_cast<std::size_t>(f);
        if (slot >= heads.size()) heads.resize(slot + 1, kNone);
        // A step's neighbours never have a smaller F than the step itself; the check costs nothing.
        if (slot < lowest) lowest = slot;
        if (slot > highest) highest = slot;
        Cell& c = cells[static_cast<std::size_t>(index)];
        c.f = f;
        c.prev = kNone;
        c.next = heads[slot];
        if (c.next != kNone) cells[static_cast<std::size_t>(c.next)].prev = index;
        heads[slot] = index;
    }

    void unlink(std::int32_t index) {
        Cell& c = cells[static_cast<std::size_t>(index)];
        if (c.prev != kNone)
            cells[static_cast<std::size_t>(c.prev)].next = c.next;
        else
            heads[static_cast<std::size_t>(c.f)] = c.next;
        if (c.next != kNone) cells[static_cast<std::size_t>(c.next)].prev = c.prev;
    }

    // One neighbour of an expanded step reached at cost g, in the order of the plain lists: an
    // open cell reached more cheaply takes the cheaper parent and moves to the front of its new F
    // (keeping the old parent would leave a path longer than its own cost).
    void visit(std::int32_t index, std::int32_t parent, std::int32_t g, int targetColumn, int targetRow) {
        Cell& c = cells[static_cast<std::size_t>(index)];
        if (c.mark < open) {
            c.mark = open;
            c.g = g;
            c.parent = parent;
            push(index, g + std::abs(c.column - targetColumn) + std::abs(c.row - targetRow));
        } else if (c.mark == open && g < c.g) {
            const std::int32_t h = c.f - c.g;
            unlink(index);
            c.g = g;
            c.parent = parent;
            push(index, g + h);
        }  // closed or a wall
    }
};

xAstar* xAstar::create() {
    auto* astar = new xAstar();
    astar->autorelease();
    return astar;
}

xAstar::xAstar() : mIndex(std::make_unique<Index>()) {}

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

bool xAstar::gridIsCurrent() const {
    const Index& ix = *mIndex;
    if (ix.width != mMap->width() || ix.height != mMap->height() || ix.hadLayer != (mLayer != nullptr)) return false;
    if (mLayer && (ix.layerWidth != mLayer->width || ix.layerHeight != mLayer->height || ix.gids != mLayer->gids))
        return false;
    for (const auto& [gid, isWall] : ix.gidWalls)
        if (isPengGid(gid) != isWall) return false;
    return true;
}

void xAstar::buildGrid() {
    Index& ix = *mIndex;
    const int w = mMap->width();
    const int h = mMap->height();
    ix.width = w;
    ix.height = h;
    ix.pitch = w + 2;
    const std::size_t padded = static_cast<std::size_t>(w + 2) * static_cast<std::size_t>(h + 2);
    ix.cells.assign(padded, Index::Cell{});
    ix.open = 0;
    ix.closed = 1;
    // F never exceeds the cells closed so far plus the largest estimate.
    ix.heads.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) + static_cast<std::size_t>(w + h) + 3, Index::kNone);
    ix.hadLayer = mLayer != nullptr;
    ix.layerWidth = mLayer ? mLayer->width : 0;
    ix.layerHeight = mLayer ? mLayer->height : 0;
    ix.gids = mLayer ? mLayer->gids : std::vector<std::uint32_t>();
    ix.gidWalls.clear();
    std::unordered_map<std::uint32_t, bool> walls;
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) {
            Index::Cell& cell = ix.cells[static_cast<std::size_t>(ix.at(c, r))];
            cell.column = static_cast<std::int16_t>(c);
            cell.row = static_cast<std::int16_t>(r);
            const std::uint32_t gid = mLayer ? mLayer->gidAt(c, r) : 0;
            bool isWall = false;
            if (gid != 0) {
                const auto [it, added] = walls.try_emplace(gid, false);
                if (added) it->second = isPengGid(gid);
                isWall = it->second;
            }
            cell.mark = isWall ? Index::kWall : 0;
        }
    ix.gidWalls.assign(walls.begin(), walls.end());
    std::sort(ix.gidWalls.begin(), ix.gidWalls.end());
}

std::optional<xAstar::Path> xAstar::search(engine::Point start, engine::Point target) {
    constexpr std::int32_t kNone = Index::kNone;
    if (!gridIsCurrent()) buildGrid();
    Index& ix = *mIndex;
    ix.begin();
    const int w = ix.width;
    const int h = ix.height;
    const std::int32_t pitch = ix.pitch;
    const int tc = static_cast<int>(target.x);
    const int tr = static_cast<int>(target.y);
    const std::int32_t targetIndex = ix.at(tc, tr);

    // The start node is the only open node at first, so it is expanded at once. It may lie
    // outside the map: then only its neighbours inside are reached, and it is never met again.
    int sc = 0, sr = 0;
    if (tileInt(start.x, sc) && tileInt(start.y, sr)) {
        if (isValidTileCoord(start)) {
            std::uint32_t& mark = ix.cells[static_cast<std::size_t>(ix.at(sc, sr))].mark;
            if (mark != Index::kWall) mark = ix.closed;
        }
        const int around[4][2] = {{sc, sr - 1}, {sc - 1, sr}, {sc, sr + 1}, {sc + 1, sr}};
        for (const auto& [c, r] : around) {
            if (c < 0 || r < 0 || c >= w || r >= h) continue;
            ix.visit(ix.at(c, r), kNone, 1, tc, tr);
        }
    }

    const std::int32_t step[4] = {-pitch, -1, pitch, 1};  // up, left, down, right
    bool found = false;
    while (ix.lowest <= ix.highest) {
        const std::int32_t index = ix.heads[ix.lowest];
        if (index == kNone) {
            ++ix.lowest;
            continue;
        }
        Index::Cell& cell = ix.cells[static_cast<std::size_t>(index)];
        ix.heads[ix.lowest] = cell.next;
        if (cell.next != kNone) ix.cells[static_cast<std::size_t>(cell.next)].prev = kNone;
        cell.mark = ix.closed;
        if (index == targetIndex) {
            found = true;
            break;
        }
        const std::int32_t g = cell.g + 1;
        for (const std::int32_t offset : step) ix.visit(index + offset, index, g, tc, tr);
    }
    // Leave every stack empty for the next search.
    for (std::size_t i = ix.lowest; i <= ix.highest && i < ix.heads.size(); ++i) ix.heads[i] = kNone;
    if (!found) return std::nullopt;

    ix.chain.clear();
    for (std::int32_t index = targetIndex; index != kNone; index = ix.cells[static_cast<std::size_t>(index)].parent)
        ix.chain.push_back(index);

    mStart = new xNode(start);
    mStart->release();  // the holder keeps the only reference
    Path path;
    xNode* previous = mStart.get();
    for (auto it = ix.chain.rbegin(); it != ix.chain.rend(); ++it) {
        const Index::Cell& cell = ix.cells[static_cast<std::size_t>(*it)];
        auto* node = new xNode(engine::Point(cell.column, cell.row));
        node->gScore = cell.g;
        node->hScore = std::abs(cell.column - tc) + std::abs(cell.row - tr);
        node->parent = previous;
        path.pushBack(node);
        node->release();
        previous = node;
    }
    mPath = path;
    return path;
}
