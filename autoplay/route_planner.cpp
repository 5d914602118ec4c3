/*
 * Searches the collision grid for routes, asking the ThreatMap which tiles are walkable, hard or
 * costly. planRoute first floods walking distances out from the goals, then runs a cheapest-path
 * search from the start that uses them to recognise a goal or choose a waiting place. fleeRoute is
 * a plain breadth-first search that may cross hard tiles, and walkDistance reuses the flood. Tiles
 * are stored as row-major indices, and routes are rebuilt from arrays of predecessors.
 */
#include "route_planner.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <limits>
#include <queue>

namespace autoplay {

namespace {

constexpr Tile kSteps[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
constexpr float kInfinity = std::numeric_limits<float>::infinity();

Tile plus(Tile a, Tile d) { return Tile{a.col + d.col, a.row + d.row}; }

// Valid only for tiles inside the grid. walkable() is false outside it, so the searches test that
// before they index.
std::size_t indexOf(const Grid& g, Tile t) { return static_cast<std::size_t>(t.row * g.cols + t.col); }

// Walk distances from every goal over walkable ground, threats ignored.
std::vector<int> distancesFrom(const ThreatMap& threats, const std::vector<Tile>& sources) {
    // One breadth-first flood from all sources at once gives the distance to the nearest. -1 means
    // not reached and also marks unvisited tiles. Sources are not tested for being walkable, so a
    // goal inside a wall still has distance 0 and spreads to its neighbours.
    const Grid& g = threats.grid();
    std::vector<int> dist(static_cast<std::size_t>(g.cols * g.rows), -1);
    std::deque<Tile> queue;
    for (Tile s : sources) {
        if (!g.inside(s) || dist[indexOf(g, s)] >= 0) continue;
        dist[indexOf(g, s)] = 0;
        queue.push_back(s);
    }
    while (!queue.empty()) {
        const Tile t = queue.front();
        queue.pop_front();
        for (Tile d : kSteps) {
            const Tile n = plus(t, d);
            if (!threats.walkable(n) || dist[indexOf(g, n)] >= 0) continue;
            dist[indexOf(g, n)] = dist[indexOf(g, t)] + 1;
            queue.push_back(n);
        }
    }
    return dist;
}

std::vector<Tile> backtrack(const Grid& g, const std::vector<int>& previous, Tile end) {
    std::vector<Tile> tiles{end};
    // A negative predecessor marks the start and ends the walk. With 20 columns, index 45 is
    // column 5, row 2.
    for (int p = previous[indexOf(g, end)]; p >= 0; p = previous[static_cast<std::size_t>(p)])
        tiles.push_back(Tile{p % g.cols, p / g.cols});
    std::reverse(tiles.begin(), tiles.end());
    return tiles;
}

}  // namespace

Route planRoute(const ThreatMap& threats, Tile start, const std::vector<Tile>& goals) {
    const Grid& g = threats.grid();
    Route route;
    // Only walkability is asked of the start: she may stand on a hard tile and still get a route
    // out of it.
    if (!threats.walkable(start)) return route;
    const std::vector<int> toGoal = distancesFrom(threats, goals);

    // Dijkstra over safe tiles; the cost of a step is one plus the soft cost of where it lands.
    const std::size_t n = static_cast<std::size_t>(g.cols * g.rows);
    std::vector<float> cost(n, kInfinity);
    std::vector<int> previous(n, -1);
    using Entry = std::pair<float, int>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
    cost[indexOf(g, start)] = 0;
    open.push({0, static_cast<int>(indexOf(g, start))});
    int best = -1;
    while (!open.empty()) {
        const auto [c, i] = open.top();
        open.pop();
        // A tile is pushed again whenever a cheaper way is found; this drops the outdated entries.
        if (c > cost[static_cast<std::size_t>(i)]) continue;
        const Tile t{i % g.cols, i / g.cols};
        // Every step costs at least 1, so the first goal taken from the queue is the cheapest to
        // reach.
        if (toGoal[static_cast<std::size_t>(i)] == 0) {
            route.tiles = backtrack(g, previous, t);
            route.reachesGoal = true;
            return route;
        }
        // The safe tile nearest to the goal, then the cheapest way to it.
        const int d = toGoal[static_cast<std::size_t>(i)];
        // The strict comparison keeps the first of equally near tiles, which is the cheapest one,
        // as tiles come out in order of cost.
        if (d >= 0 && (best < 0 || d < toGoal[static_cast<std::size_t>(best)])) best = i;
        for (Tile step : kSteps) {
            const Tile next = plus(t, step);
            if (!threats.walkable(next) || threats.hard(next)) continue;
            const std::size_t j = indexOf(g, next);
            // A tile with soft cost 25 costs 26 to enter, so a detour of up to 24 extra plain
            // steps is preferred.
            const float nc = c + 1 + threats.soft(next);
            if (nc < cost[j]) {
                cost[j] = nc;
                previous[j] = i;
                open.push({nc, static_cast<int>(j)});
            }
        }
    }
    // No goal was reached; if no safe tile is connected to one either, she stays where she is.
    if (best >= 0) route.tiles = backtrack(g, previous, Tile{best % g.cols, best / g.cols});
    else route.tiles = {start};
    return route;
}

Route fleeRoute(const ThreatMap& threats, Tile start) {
    const Grid& g = threats.grid();
    Route route;
    if (!g.inside(start)) return route;
    // -2 means unseen and -1 the start, so backtrack stops at the right place.
    std::vector<int> previous(static_cast<std::size_t>(g.cols * g.rows), -2);
    std::deque<Tile> queue{start};
    previous[indexOf(g, start)] = -1;
    while (!queue.empty()) {
        const Tile t = queue.front();
        queue.pop_front();
        // Tiles come out by number of steps, so the first match is the nearest; soft costs play no
        // part. A start that already qualifies gives a route of one tile.
        if (!threats.hard(t) && threats.walkable(t)) {
            route.tiles = backtrack(g, previous, t);
            route.reachesGoal = true;
            return route;
        }
        for (Tile step : kSteps) {
            const Tile next = plus(t, step);
            if (!threats.walkable(next) || previous[indexOf(g, next)] != -2) continue;
            previous[indexOf(g, next)] = static_cast<int>(indexOf(g, t));
            queue.push_back(next);
        }
    }
    return route;
}

// Each call floods the whole reachable area from the target, which matters when calling it often.
int walkDistance(const ThreatMap& threats, Tile from, Tile to) {
    const std::vector<int> dist = distancesFrom(threats, {to});
    return threats.grid().inside(from) ? dist[indexOf(threats.grid(), from)] : -1;
}

}  // namespace autoplay
