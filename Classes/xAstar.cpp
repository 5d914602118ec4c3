#include "xAstar.h"

#include <cmath>
#include <cstdlib>
#include <limits>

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

// Per-cell search state, reused from search to search. A cell belongs to the current search only
// when its stamp equals the search number, so nothing is cleared between searches.
struct xAstar::Index {
    static constexpr std::int32_t kNone = -1;

    struct Cell {
        std::uint32_t seen = 0;    // search number when it entered the open list
        std::uint32_t probed = 0;  // search number when its wall flag was read
        std::int32_t g = 0;
        std::int32_t parent = kNone;  // kNone: reached from the start node
        std::int32_t next = kNone;    // neighbours in the stack of its F value while open
        std::int32_t prev = kNone;
        std::int32_t f = 0;
        std::uint8_t closed = 0;
        std::uint8_t blocked = 0;
    };

    // A few recent GIDs with their wall flag: maps use a handful of collision tiles.
    struct GidSlot {
        std::uint32_t gid = 0;
        std::uint32_t search = 0;
        bool blocked = false;
    };

    std::vector<Cell> cells;
    std::vector<std::int32_t> heads;  // F -> newest open cell of that F, or kNone
    std::vector<std::int32_t> chain;  // scratch for the path
    GidSlot gidCache[64];
    std::uint32_t search = 0;
    std::size_t lowest = 0;   // no open cell has a smaller F
    std::size_t highest = 0;  // nor a larger one

    void begin(int w, int h) {
        lowest = highest = 0;
        const std::size_t count = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
        if (cells.size() < count) cells.resize(count);
        // F never exceeds the cells closed so far plus the largest estimate.
        const std::size_t maxF = count + static_cast<std::size_t>(w) + static_cast<std::size_t>(h) + 2;
        if (heads.size() < maxF) heads.resize(maxF, kNone);
        if (++search == 0) {
            for (Cell& c : cells) c.seen = c.probed = 0;
            for (GidSlot& s : gidCache) s.search = 0;
            search = 1;
        }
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
        c.next = heads[static_cast<std::size_t>(f)];
        if (c.next != kNone) cells[static_cast<std::size_t>(c.next)].prev = index;
        heads[static_cast<std::size_t>(f)] = index;
    }

    void unlink(std::int32_t index) {
        Cell& c = cells[static_cast<std::size_t>(index)];
        if (c.prev != kNone)
            cells[static_cast<std::size_t>(c.prev)].next = c.next;
        else
            heads[static_cast<std::size_t>(c.f)] = c.next;
        if (c.next != kNone) cells[static_cast<std::size_t>(c.next)].prev = c.prev;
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
    std::optional<Path> path;
    // Only tiles inside the map are ever reached: a target outside would exhaust the map for nothing.
    if (isValidTileCoord(target)) path = search(start, target);
    if (!path) engine::log("no path found");
    return path;
}

std::optional<xAstar::Path> xAstar::search(engine::Point start, engine::Point target) {
    constexpr std::int32_t kNone = Index::kNone;
    Index& ix = *mIndex;
    const int w = mMap->width();
    const int h = mMap->height();
    ix.begin(w, h);
    const std::uint32_t search = ix.search;
    Index::Cell* const cells = ix.cells.data();
    const int tc = static_cast<int>(target.x);
    const int tr = static_cast<int>(target.y);
    const std::int32_t targetIndex = tr * w + tc;

    auto blockedAt = [&](int column, int row) {
        const std::uint32_t gid = mLayer ? mLayer->gidAt(column, row) : 0;
        if (gid == 0) return false;
        Index::GidSlot& slot = ix.gidCache[gid & 63u];
        if (slot.search != search || slot.gid != gid) {
            slot.gid = gid;
            slot.search = search;
            slot.blocked = isPengGid(gid);
        }
        return slot.blocked;
    };

    // One neighbour of an expanded step (parentIndex kNone: the start node) with cost g + 1.
    auto visit = [&](int column, int row, std::int32_t parentIndex, std::int32_t g) {
        if (static_cast<unsigned>(column) >= static_cast<unsigned>(w) || static_cast<unsigned>(row) >= static_cast<unsigned>(h))
            return;
        const std::int32_t index = row * w + column;
        Index::Cell& cell = cells[index];
        if (cell.probed != search) {
            cell.probed = search;
            cell.blocked = blockedAt(column, row) ? 1 : 0;
        }
        if (cell.blocked) return;
        const std::int32_t ng = g + 1;
        if (cell.seen == search) {
            if (cell.closed || ng >= cell.g) return;
            ix.unlink(index);  // cheaper now: the parent stays, only the cost drops
            cell.g = ng;
        } else {
            cell.seen = search;
            cell.closed = 0;
            cell.g = ng;
            cell.parent = parentIndex;
        }
        ix.push(index, ng + std::abs(column - tc) + std::abs(row - tr));
    };
    auto expand = [&](int column, int row, std::int32_t self, std::int32_t g) {
        visit(column, row - 1, self, g);
        visit(column - 1, row, self, g);
        visit(column, row + 1, self, g);
        visit(column + 1, row, self, g);
    };

    // The start node is the only open node at first, so it is expanded at once. It may lie
    // outside the map (then only its neighbours inside are reached, and it is never met again).
    int sc = 0, sr = 0;
    if (tileInt(start.x, sc) && tileInt(start.y, sr)) {
        if (isValidTileCoord(start)) {
            Index::Cell& cell = cells[sr * w + sc];
            cell.seen = search;
            cell.closed = 1;
            cell.g = 0;
            cell.parent = kNone;
        }
        expand(sc, sr, kNone, 0);
    }

    bool found = false;
    while (ix.lowest <= ix.highest) {
        const std::int32_t index = ix.heads[ix.lowest];
        if (index == kNone) {
            ++ix.lowest;
            continue;
        }
        ix.unlink(index);
        Index::Cell& cell = cells[index];
        cell.closed = 1;
        if (index == targetIndex) {
            found = true;
            break;
        }
        const std::int32_t g = cell.g;
        expand(index % w, index / w, index, g);
    }
    // Leave every stack empty for the next search.
    for (std::size_t i = ix.lowest; i <= ix.highest && i < ix.heads.size(); ++i) ix.heads[i] = kNone;
    if (!found) return std::nullopt;

    ix.chain.clear();
    for (std::int32_t index = targetIndex; index != kNone; index = cells[index].parent) ix.chain.push_back(index);

    mStart = new xNode(start);
    mStart->release();  // the holder keeps the only reference
    Path path;
    xNode* previous = mStart.get();
    for (auto it = ix.chain.rbegin(); it != ix.chain.rend(); ++it) {
        const int column = *it % w;
        const int row = *it / w;
        auto* step = new xNode(engine::Point(static_cast<float>(column), static_cast<float>(row)));
        step->gScore = cells[*it].g;
        step->hScore = std::abs(column - tc) + std::abs(row - tr);
        step->parent = previous;
        path.pushBack(step);
        step->release();
        previous = step;
    }
    mPath = path;
    return path;
}
