// Tile path-finder over a level map's collision layer "luoji": four-way moves of cost 1, the
// Manhattan distance as estimate, walls are "luoji" tiles whose "isPeng" is "true".
//
// The result is defined by the plain version: an open list ordered by F where a node goes in
// front of the nodes of equal F already there (so the newest of equal F is expanded first),
// neighbours tried up, left, down, right, and an open node reached more cheaply takes the lower
// cost and the cheaper parent, so every path is a shortest one. The search below gives exactly
// that result without lists: it reads walls from the map's shared WalkGrid (built once per map,
// never per search), keeps the open tiles in two stacks (with unit steps and this estimate every
// open F is the lowest one or two more), and keeps its per-tile marks in one scratch area per
// thread that needs no clearing between searches. Only the returned steps are new objects. A
// search always runs to the end on the calling thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "pathfinding/WalkGrid.h"
#include "engine/geometry.h"
#include "engine/ref.h"
#include "engine/tmx.h"
#include "pathfinding/xNode.h"

class xAstar : public engine::Ref {
public:
    using Path = engine::RefVector<xNode>;

    // Maps with more tiles are refused with a log line: the searches of a thread keep 20 bytes
    // per tile of the largest map searched there, the map's shared grid 8.
    static constexpr long kMaxTiles = WalkGrid::kMaxTiles;

    // Autoreleased.
    static xAstar* create();
    xAstar();
    ~xAstar() override;

    // The steps from the first one after the start up to and including the target (tile
    // coordinates), or none: same tile ("xAstar:起始点相同，结束寻路!"), target on a wall
    // ("xAstar:终点是障碍，结束寻路!"), or unreachable ("no path found"). `from` and `to` are map
    // points. The map must stay alive while this path-finder uses it (see setMap).
    std::optional<Path> startFindWay(engine::Point from, engine::Point to, const engine::TmxMap& map);

    // The map the helpers read; startFindWay sets it. Null detaches. The path-finder keeps only
    // a pointer, so the map (the level's map node model) has to outlive it or be replaced first.
    void setMap(const engine::TmxMap* map);
    const engine::TmxMap* map() const { return mMap; }

    // Map point -> tile, truncating: column = x / tile width, row = (map height - y) / tile height.
    engine::Point tileCoordForPosition(engine::Point position) const;
    // Tile -> its centre in map points, each coordinate truncated.
    engine::Point positonForTileCoord(engine::Point tile) const;
    // 0 <= column < map width and 0 <= row < map height (tiles).
    bool isValidTileCoord(engine::Point tile) const;
    // Walkable unless the "luoji" tile there has "isPeng" equal to "true" ("isZhedang" is not
    // looked at); no tile, no properties, no layer or outside the map: walkable.
    bool isCanMoveAtTileCoord(engine::Point tile) const;
    // Valid and walkable neighbours in the order up (row - 1), left, down, right.
    std::vector<engine::Point> walkableAdjacentTilesCoordForTIleCoord(engine::Point tile) const;
    static int costToMoveFromStepToAdjacentStep(const xNode* a, const xNode* b);
    // |integer part of (b.x - a.x)| + |integer part of (b.y - a.y)|.
    static int computeHScoreFromCoord(engine::Point a, engine::Point b);

    // The list operations of the plain version, on this path-finder's open list. The search
    // itself does not go through them (it keeps its open list in index arrays); they stay for
    // callers that build lists by hand.
    // Inserts before the first node whose F is greater than or equal to the node's F.
    void insertNodeInOpenList(xNode* node);
    static bool ccPointEqualPoint(engine::Point a, engine::Point b);
    // Whether a node with the same position is in the list.
    static bool arrayContainObject(const Path& list, const xNode* node);
    // Index of the node with the same position, or -1.
    static long indexForNodeInArray(const Path& list, const xNode* node);
    // Walks the parent chain from `node`, putting every node that has a parent at the front:
    // the start node is not part of the result.
    static Path constructPathFromStep(xNode* node);

    const Path& openList() const { return mOpenList; }
    const Path& closedList() const { return mClosedList; }
    // The last result (empty after a search that found none). Its first node's parent is the
    // start node, which is kept alive with it until the next search.
    const Path& lastPath() const { return mPath; }

    // The walls this path-finder searched last (shared with every path-finder on the same map);
    // null before the first search of a map with tiles.
    const WalkGrid* walkGrid() const { return mGrid.get(); }

private:
    bool isPengGid(std::uint32_t gid) const;
    std::optional<Path> search(engine::Point start, engine::Point target);
    Path buildPath(engine::Point start, std::int32_t targetIndex, int targetColumn, int targetRow);

    const engine::TmxMap* mMap = nullptr;
    const engine::TmxLayer* mLayer = nullptr;
    const engine::TmxMap* mWarnedMap = nullptr;  // the last map whose missing layer was logged
    Path mOpenList;
    Path mClosedList;
    Path mPath;
    engine::RefPtr<xNode> mStart;
    std::shared_ptr<const WalkGrid> mGrid;
};
