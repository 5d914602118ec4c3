// One path search, the game's path-finder against the plain ordered lists (the reference) and
// against a breadth-first search over a flat array (the least work that finds a shortest way
// with unit steps): on the level map with the most tiles, on the level map with the largest open
// area, on the longest route of any level map, and on a 200 x 200 random grid; from the corner
// of the largest open area to its far corner, and to a target it cannot reach (the reference and
// the breadth-first search exhaust everything reachable; the path-finder's grid knows the open
// areas apart and answers at once). Before timing, the path-finder and the reference must return
// the same path, and the breadth-first search one as long.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/files.h"
#include "engine/log.h"
#include "engine/ref.h"
#include "engine/tmx.h"
#include "game/pathfinding/astar_maps.h"
#include "game/pathfinding/astar_oracle.h"
#include "pathfinding/xAstar.h"

namespace {

using engine::Point;

// One map with its end points, which are map points, not tiles. When `problem` is set, `map` may
// be null, so `problem` has to be tested before anything else is used. The label is extended as
// the scenario is built and ends up beside the timing.
struct Scenario {
    std::string label;
    std::unique_ptr<engine::TmxMap> map;
    Point from, cornerTarget, sealedTarget;
    std::unique_ptr<engine::TmxMap> sealedMap;  // only when the map has no unreachable open tile
    std::string problem;                        // set when the scenario cannot be built

    // Goes together with `sealedTarget`: when a sealed copy exists, that target is the corner
    // target, which can still be reached on the plain map.
    const engine::TmxMap& unreachableMap() const { return sealedMap ? *sealedMap : *map; }
};

// Walkability as the path-finder sees it, row by row from the top.
std::vector<std::string> openRows(const engine::TmxMap& map) {
    // Asking the path-finder's own rule for each tile keeps the areas, the scenarios and the
    // breadth-first search on the same idea of a wall.
    xAstar rules;
    rules.setMap(&map);
    std::vector<std::string> rows(static_cast<std::size_t>(map.height()), std::string(static_cast<std::size_t>(map.width()), '.'));
    for (int r = 0; r < map.height(); ++r)
        for (int c = 0; c < map.width(); ++c)
            if (!rules.isCanMoveAtTileCoord(Point(static_cast<float>(c), static_cast<float>(r))))
                rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = '#';
    return rows;
}

// Flood fill by four-way steps, returned as 0/1 flags in row-major order: on a map 20 wide, tile
// (3,2) is 2 * 20 + 3 = 43, and 43 % 20 and 43 / 20 give it back. The start is marked without a
// test, so it must be an open tile, and `rows` must not be empty.
std::vector<int> reachableFrom(const std::vector<std::string>& rows, int sc, int sr) {
    const int h = static_cast<int>(rows.size()), w = static_cast<int>(rows[0].size());
    std::vector<int> seen(static_cast<std::size_t>(w * h), 0);
    std::deque<int> queue{sr * w + sc};
    seen[static_cast<std::size_t>(sr * w + sc)] = 1;
    while (!queue.empty()) {
        const int i = queue.front();
        queue.pop_front();
        const int c = i % w, r = i / w;
        const std::array<std::array<int, 2>, 4> around = {{{c, r - 1}, {c - 1, r}, {c, r + 1}, {c + 1, r}}};
        for (const auto& [nc, nr] : around) {
            // The bounds tests come first, so the row lookup is not reached with an index outside
            // the map.
            if (nc < 0 || nr < 0 || nc >= w || nr >= h || rows[static_cast<std::size_t>(nr)][static_cast<std::size_t>(nc)] == '#') continue;
            int& s = seen[static_cast<std::size_t>(nr * w + nc)];
            if (!s) {
                // Marked when queued, not when taken out, so a tile enters the queue once at most.
                s = 1;
                queue.push_back(nr * w + nc);
            }
        }
    }
    return seen;
}

// Steps from (sc, sr) to every tile (-1: unreachable); `far` and (fc, fr) get the farthest one.
std::vector<int> stepsFrom(const std::vector<std::string>& rows, int sc, int sr, int& far, int& fc, int& fr) {
    // Unlike `reachableFrom` this keeps distances. `far` is read before it is written: the caller
    // must set it, and `fc`, `fr` keep the caller's values unless some tile lies farther than
    // that.
    const int h = static_cast<int>(rows.size()), w = static_cast<int>(rows[0].size());
    std::vector<int> steps(static_cast<std::size_t>(w * h), -1);
    std::deque<int> queue{sr * w + sc};
    steps[static_cast<std::size_t>(sr * w + sc)] = 0;
    while (!queue.empty()) {
        const int i = queue.front();
        queue.pop_front();
        const int c = i % w, r = i / w, n = steps[static_cast<std::size_t>(i)];
        // Tiles leave the queue in order of distance, so the strict comparison keeps the first one
        // found at the greatest distance.
        if (n > far) {
            far = n;
            fc = c;
            fr = r;
        }
        const std::array<std::array<int, 2>, 4> around = {{{c, r - 1}, {c - 1, r}, {c, r + 1}, {c + 1, r}}};
        for (const auto& [nc, nr] : around) {
            if (nc < 0 || nr < 0 || nc >= w || nr >= h || rows[static_cast<std::size_t>(nr)][static_cast<std::size_t>(nc)] == '#') continue;
            int& s = steps[static_cast<std::size_t>(nr * w + nc)];
            if (s < 0) {
                s = n + 1;
                queue.push_back(nr * w + nc);
            }
        }
    }
    return steps;
}

// The tile nearest to (cc, cr) that passes `accept`, nearest by Manhattan distance then scan order.
template <class Accept>
bool nearest(int w, int h, int cc, int cr, Accept accept, int& outC, int& outR) {
    // -1 stands for nothing accepted yet. If that holds to the end the result is false and `outC`,
    // `outR` are left as they were.
    int best = -1;
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c)
            if (accept(c, r)) {
                const int d = std::abs(c - cc) + std::abs(r - cr);
                // Strictly nearer only, so the earlier tile in the scan wins a tie: seen from
                // (0,0), tiles (1,0) and (0,1) are both 1 away, and (1,0) is taken because row 0
                // is scanned first.
                if (best < 0 || d < best) {
                    best = d;
                    outC = c;
                    outR = r;
                }
            }
    return best >= 0;
}

// The path-finder does the conversion itself, so the scenarios' points follow its own convention
// for tiles and rows.
Point centreOf(const engine::TmxMap& map, int c, int r) {
    xAstar rules;
    rules.setMap(&map);
    return rules.positonForTileCoord(Point(static_cast<float>(c), static_cast<float>(r)));
}

// The largest set of open tiles connected by four-way steps (the first of equal ones).
long largestArea(const std::vector<std::string>& rows, std::vector<int>& reach) {
    // The width is read from the first row, hence the guard for an empty map: it gives 0 tiles,
    // and the function returns 0 with `reach` untouched.
    const int h = static_cast<int>(rows.size()), w = h ? static_cast<int>(rows[0].size()) : 0;
    std::vector<int> covered(static_cast<std::size_t>(w * h), 0);
    long bestSize = 0;
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) {
            // Tiles of an area already flooded are skipped, so each area is filled and counted
            // once, from its first tile in scan order.
            if (rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] == '#' || covered[static_cast<std::size_t>(r * w + c)]) continue;
            std::vector<int> area = reachableFrom(rows, c, r);
            long size = 0;
            for (std::size_t i = 0; i < area.size(); ++i)
                if (area[i]) {
                    covered[i] = 1;
                    ++size;
                }
            // `reach` changes only for a strictly larger area, which is what lets the first of
            // equal ones stand.
            if (size > bestSize) {
                bestSize = size;
                reach = std::move(area);
            }
        }
    return bestSize;
}

// Start and targets inside the largest open area (level maps are split into separate halves).
void finish(Scenario& s) {
    // Needs `s.map` set and the start of the label in place. It either fills in the points or sets
    // `problem` and leaves them at their defaults.
    const engine::TmxMap& map = *s.map;
    const std::vector<std::string> rows = openRows(map);
    const int w = map.width(), h = map.height();
    auto open = [&](int c, int r) { return rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] != '#'; };
    std::vector<int> reach;
    const long bestSize = largestArea(rows, reach);
    if (bestSize == 0) {
        s.problem = "no open tile";
        return;
    }
    // Valid only past the check above: with no open tile `reach` would still be empty.
    auto reached = [&](int c, int r) { return reach[static_cast<std::size_t>(r * w + c)] != 0; };
    int sc = 0, sr = 0, tc = 0, tr = 0;
    // The results of these two calls can be ignored, since a non-empty area always has a tile to
    // accept. The start is the area's tile nearest the top left corner, the target the one nearest
    // the bottom right.
    nearest(w, h, 0, 0, reached, sc, sr);
    nearest(w, h, w - 1, h - 1, reached, tc, tr);
    s.from = centreOf(map, sc, sr);
    s.cornerTarget = centreOf(map, tc, tr);
    s.label += ", area of " + std::to_string(bestSize) + " tiles (" + std::to_string(sc) + "," + std::to_string(sr) + ")->(" + std::to_string(tc) + "," + std::to_string(tr) + ")";

    int uc = 0, ur = 0;
    // An open tile outside the largest area cannot be reached from the start, because separate
    // areas share no four-way step. The map then serves both goals and no copy is needed.
    if (nearest(w, h, w - 1, h - 1, [&](int c, int r) { return open(c, r) && !reached(c, r); }, uc, ur)) {
        s.sealedTarget = centreOf(map, uc, ur);
        return;
    }
    // Every open tile is reachable: wall in the far corner's tile on a copy of the collision grid.
    std::vector<std::string> sealed = rows;
    // Only the four neighbours become walls. The target tile itself stays open, so a search cannot
    // turn it down merely for being a wall and has to find out that no way leads there.
    const std::array<std::array<int, 2>, 4> around = {{{tc, tr - 1}, {tc - 1, tr}, {tc, tr + 1}, {tc + 1, tr}}};
    for (const auto& [c, r] : around)
        if (c >= 0 && r >= 0 && c < w && r < h) sealed[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = '#';
    // The copy keeps the tile size, so points worked out on the original map fall on the same
    // tiles here.
    s.sealedMap = std::make_unique<engine::TmxMap>(astar_maps::gridMap(sealed, map.tileWidth(), map.tileHeight()));
    s.sealedTarget = s.cornerTarget;
}

// The level map with the most tiles (ties: the larger open area), or with the largest open area.
enum class Pick { MostTiles, LargestArea };

// With the error code a missing directory yields no entries instead of an exception, and the
// function ends in the `problem` branch below.
Scenario levelMap(Pick pick) {
    Scenario s;
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(SP_RESOURCE_ROOT, error))
        if (entry.path().extension() == ".tmx") names.push_back(entry.path().filename().string());
    // Directory order is unspecified; sorting makes the choice between equal maps the same on
    // every machine.
    std::sort(names.begin(), names.end());
    engine::Files::setResourceRoot(SP_RESOURCE_ROOT);
    std::pair<long, long> best(-1, -1);
    for (const std::string& name : names) {
        engine::TmxMap map = engine::TmxMap::load(name);
        if (map.empty()) continue;
        std::vector<int> reach;
        const long area = largestArea(openRows(map), reach);
        const long cells = static_cast<long>(map.width()) * map.height();
        // Pairs compare by the first member, then the second: with `MostTiles`, (200, 90) beats
        // (200, 80) but loses to (240, 10). Starting from (-1, -1), the first map that loads is
        // always taken.
        const std::pair<long, long> key = pick == Pick::MostTiles ? std::pair(cells, area) : std::pair(area, cells);
        if (key > best) {
            best = key;
            // The label has to be built before the next line moves the map away.
            s.label = name + " " + std::to_string(map.width()) + "x" + std::to_string(map.height());
            s.map = std::make_unique<engine::TmxMap>(std::move(map));
        }
    }
    if (!s.map) {
        s.problem = "no level map in " SP_RESOURCE_ROOT;
        return s;
    }
    finish(s);
    return s;
}

// Built on the first call and then kept, so only the benchmarks that run pay for their scenario,
// and the repeated calls the benchmark library makes share one.
const Scenario& levelScenario() {
    static const Scenario scenario = levelMap(Pick::MostTiles);
    return scenario;
}

const Scenario& areaScenario() {
    static const Scenario scenario = levelMap(Pick::LargestArea);
    return scenario;
}

const Scenario& gridScenario() {
    static const Scenario scenario = [] {
        Scenario s;
        // A fixed seed starts the generator in the same state on every run, so that timings from
        // different runs can be compared.
        std::mt19937 rng(4242u);
        s.map = std::make_unique<engine::TmxMap>(astar_maps::gridMap(astar_maps::randomRows(rng, 200, 200, 25)));
        s.label = "random 200x200, 25% walls";
        finish(s);
        return s;
    }();
    return scenario;
}

// The longest of the shortest routes between two open tiles of any level map (the first found of
// equal ones), by a breadth-first search from every open tile.
const Scenario& longestScenario() {
    static const Scenario scenario = [] {
        Scenario s;
        std::vector<std::string> names;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(SP_RESOURCE_ROOT, error))
            if (entry.path().extension() == ".tmx") names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        engine::Files::setResourceRoot(SP_RESOURCE_ROOT);
        // Carried over from map to map: a later map replaces the chosen one only with a strictly
        // longer route.
        int longest = -1;
        for (const std::string& name : names) {
            engine::TmxMap map = engine::TmxMap::load(name);
            if (map.empty()) continue;
            const std::vector<std::string> rows = openRows(map);
            const int w = map.width(), h = map.height();
            // The map is still being scanned when a longer route turns up, so the find is only
            // noted here and the map is moved once, after both loops.
            bool better = false;
            int from[2] = {0, 0}, to[2] = {0, 0};
            for (int r = 0; r < h; ++r)
                for (int c = 0; c < w; ++c) {
                    if (rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] == '#') continue;
                    // `far` starts at 0 with the tile itself as the farthest, so an open tile with
                    // no open neighbour gives a route of 0 steps to itself.
                    int far = 0, fc = c, fr = r;
                    stepsFrom(rows, c, r, far, fc, fr);
                    if (far > longest) {
                        longest = far;
                        better = true;
                        from[0] = c, from[1] = r, to[0] = fc, to[1] = fr;
                    }
                }
            if (!better) continue;
            s.label = name + " " + std::to_string(w) + "x" + std::to_string(h) + ", route of " + std::to_string(longest) +
                      " steps (" + std::to_string(from[0]) + "," + std::to_string(from[1]) + ")->(" + std::to_string(to[0]) +
                      "," + std::to_string(to[1]) + ")";
            // From here on the local map is moved from; the points below must be taken from
            // `*s.map`.
            s.map = std::make_unique<engine::TmxMap>(std::move(map));
            s.from = centreOf(*s.map, from[0], from[1]);
            s.cornerTarget = centreOf(*s.map, to[0], to[1]);
        }
        if (!s.map) s.problem = "no level map in " SP_RESOURCE_ROOT;
        // No sealed copy is made, so this target can be reached. The scenario suits `Goal::Corner`
        // only, and is registered for nothing else.
        s.sealedTarget = s.cornerTarget;
        return s;
    }();
    return scenario;
}

// Breadth-first search over a flat array of the map's walls with a border (built before timing),
// marks that need no clearing between searches and a queue that never grows: the cheapest search
// that finds a shortest path with unit steps. It gives the same kind of result as the
// path-finder (its steps as new nodes), so the two differ only in the search.
class FlatBfs {
public:
    // Keeps a reference to the map, which must outlive the object. The walls are copied here once,
    // so later changes to the map would not be seen.
    explicit FlatBfs(const engine::TmxMap& map) : map_(map) {
        const std::vector<std::string> rows = openRows(map);
        width_ = map.width();
        height_ = map.height();
        // One closed column on each side and one closed row above and below: a 20 x 10 map gets a
        // pitch of 22 and 22 * 12 = 264 cells, with tile (0,0) at index 23.
        pitch_ = width_ + 2;
        const std::size_t cells = static_cast<std::size_t>(pitch_) * static_cast<std::size_t>(height_ + 2);
        open_.assign(cells, 0);
        for (int r = 0; r < height_; ++r)
            for (int c = 0; c < width_; ++c)
                open_[static_cast<std::size_t>(at(c, r))] = rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] != '#';
        // Marks start at 0 and the first search is number 1, so no cell looks visited beforehand.
        mark_.assign(cells, 0);
        parent_.assign(cells, -1);
        // A cell is queued at most once per search, so one slot per cell is enough and the loop
        // needs no check for a full queue.
        queue_.resize(cells);
    }

    // Both points must lie on the map, for the indices are not checked. The path leaves out the
    // start tile and ends with the target; there is none when both points share a tile, when the
    // target is a wall or when no way exists.
    std::optional<xAstar::Path> find(Point from, Point to) {
        const float th = static_cast<float>(map_.tileHeight()), tw = static_cast<float>(map_.tileWidth());
        // Points count from the bottom and rows from the top, so y is flipped: with 10 rows of 40
        // the height is 400, and y = 380 gives (400 - 380) / 40 = 0.5, row 0.
        const float height = static_cast<float>(height_) * th;
        const int sc = static_cast<int>(from.x / tw), sr = static_cast<int>((height - from.y) / th);
        const int tc = static_cast<int>(to.x / tw), tr = static_cast<int>((height - to.y) / th);
        const std::int32_t start = at(sc, sr), target = at(tc, tr);
        if (start == target || !open_[static_cast<std::size_t>(target)]) return std::nullopt;
        // A new number makes all marks of earlier searches stale at once, in place of clearing the
        // array.
        ++search_;
        std::size_t head = 0, tail = 0;
        mark_[static_cast<std::size_t>(start)] = search_;
        parent_[static_cast<std::size_t>(start)] = -1;
        queue_[tail++] = start;
        // Up, left, down, right, the same order as in the other searches here. It decides which of
        // several shortest ways is returned, not how long it is.
        const std::int32_t step[4] = {-pitch_, -1, pitch_, 1};
        bool found = false;
        while (head < tail && !found) {
            const std::int32_t index = queue_[head++];
            for (const std::int32_t offset : step) {
                const std::int32_t next = index + offset;
                const auto n = static_cast<std::size_t>(next);
                // The closed border stands in for bounds tests: a step off the map lands on a cell
                // that is not open.
                if (!open_[n] || mark_[n] == search_) continue;
                mark_[n] = search_;
                parent_[n] = index;
                queue_[tail++] = next;
                // Stopping as soon as the target is seen is enough: with unit steps, the first
                // parent a cell gets already lies on a shortest way.
                if (next == target) {
                    found = true;
                    break;
                }
            }
        }
        if (!found) return std::nullopt;
        chain_.clear();
        // Parents lead backwards, so the chain runs from target to start and is read in reverse
        // below.
        for (std::int32_t index = target; index != start; index = parent_[static_cast<std::size_t>(index)]) chain_.push_back(index);
        xAstar::Path path;
        int g = 0;
        for (auto it = chain_.rbegin(); it != chain_.rend(); ++it) {
            // Undoes `at()`: with a pitch of 22, index 23 gives 23 % 22 - 1 = 0 and 23 / 22 - 1 =
            // 0. The node's position is a tile, not a map point.
            auto* node = new xNode(Point(static_cast<float>(*it % pitch_ - 1), static_cast<float>(*it / pitch_ - 1)));
            node->gScore = ++g;
            path.pushBack(node);
            // Gives back the reference that came with `new`, once the node is in the path.
            node->release();
        }
        return path;
    }

private:
    // The added ones skip the border: row -1 and column -1 are valid here and give closed cells.
    std::int32_t at(int c, int r) const { return (r + 1) * pitch_ + c + 1; }

    const engine::TmxMap& map_;
    int width_ = 0, height_ = 0;
    std::int32_t pitch_ = 0;
    std::vector<std::uint8_t> open_;
    std::vector<std::uint32_t> mark_;
    // Holds leftovers of earlier searches; an entry means something only where the mark equals the
    // current search number.
    std::vector<std::int32_t> parent_;
    std::vector<std::int32_t> queue_;
    // A member rather than a local, so its memory is reused from one search to the next.
    std::vector<std::int32_t> chain_;
    std::uint32_t search_ = 0;
};

// Two missing paths count as equal. Otherwise every node must match in tile and in score; the node
// objects themselves may differ.
bool samePath(const std::optional<xAstar::Path>& a, const std::optional<xAstar::Path>& b) {
    if (a.has_value() != b.has_value()) return false;
    if (!a) return true;
    if (a->size() != b->size()) return false;
    for (std::size_t i = 0; i < a->size(); ++i)
        if (!((*a)[i]->position == (*b)[i]->position) || (*a)[i]->gScore != (*b)[i]->gScore) return false;
    return true;
}

enum class Finder { Fast, Plain, Bfs };
enum class Goal { Corner, Unreachable };

// Builds or fetches the scenario, checks all three searches against each other, then times the
// chosen one. Everything before the loop over `state` stays out of the measurement.
void runSearch(benchmark::State& state, const Scenario& (*scenarioOf)(), Finder finder, Goal goal) {
    engine::setLogToStderr(false);
    const Scenario& s = scenarioOf();
    if (!s.problem.empty()) {
        state.SkipWithError(s.problem.c_str());
        return;
    }
    // Map and target are picked by the same goal and must stay paired; see `unreachableMap`.
    const engine::TmxMap& map = goal == Goal::Corner ? *s.map : s.unreachableMap();
    const Point to = goal == Goal::Corner ? s.cornerTarget : s.sealedTarget;

    xAstar fast;
    astar_oracle::PlainAstar plain;
    FlatBfs bfs(map);
    {
        // Run by every benchmark whatever its finder, so a timed search is never the first one on
        // its map.
        const auto a = fast.startFindWay(s.from, to, map);
        const auto b = plain.startFindWay(s.from, to, map);
        const auto c = bfs.find(s.from, to);
        if (!samePath(a, b)) {
            state.SkipWithError("fast and plain path-finders disagree");
            return;
        }
        // The breadth-first path is compared by length only, since several shortest ways can
        // exist. The order of the tests matters: `c` is read only once it is known to have a value
        // whenever `a` has one.
        if (a.has_value() != (goal == Goal::Corner) || c.has_value() != a.has_value() || (a && a->size() != c->size())) {
            state.SkipWithError("unexpected outcome");
            return;
        }
        state.counters["steps"] = a ? static_cast<double>(a->size()) : 0.0;
        // Empties the pool of what the check left there, so the first timed round does not pay for
        // it.
        engine::ReleasePool::drain();
        engine::clearCapturedLog();
    }
    for (auto _ : state) {
        if (finder == Finder::Fast) {
            // The path goes out of scope inside the branch, so freeing it is part of the measured
            // time for all three finders. `DoNotOptimize` keeps the compiler from dropping the
            // unused result.
            auto path = fast.startFindWay(s.from, to, map);
            benchmark::DoNotOptimize(path);
        } else if (finder == Finder::Plain) {
            auto path = plain.startFindWay(s.from, to, map);
            benchmark::DoNotOptimize(path);
        } else {
            auto path = bfs.find(s.from, to);
            benchmark::DoNotOptimize(path);
        }
        // The plain version's nodes wait in the release pool, as they would until the frame ends.
        engine::ReleasePool::drain();
        engine::clearCapturedLog();
    }
    state.SetLabel(s.label + (goal == Goal::Unreachable && s.sealedMap ? " sealed target" : ""));
}

// What a search costs however large the map: one step on an open field of side x side tiles
// (the grid is the map's, built before timing).
void oneStep(benchmark::State& state) {
    engine::setLogToStderr(false);
    const int side = static_cast<int>(state.range(0));
    // Holds every field until the program ends. The reference taken below stays good when the
    // vector grows, because only the pointers move.
    static std::vector<std::unique_ptr<engine::TmxMap>> fields;
    fields.push_back(std::make_unique<engine::TmxMap>(
        astar_maps::gridMap(astar_maps::Rows(static_cast<std::size_t>(side), std::string(static_cast<std::size_t>(side), '.')))));
    const engine::TmxMap& map = *fields.back();
    // Start and target are neighbours in one row: side 20 gives (10,10) to (11,10). The side must
    // be at least 3 for the target to lie on the field.
    const Point from = centreOf(map, side / 2, side / 2), to = centreOf(map, side / 2 + 1, side / 2);
    xAstar fast;
    // This untimed search proves that the step exists and takes the cost of the first search on
    // the map out of the loop.
    if (!fast.startFindWay(from, to, map)) {
        state.SkipWithError("no step");
        return;
    }
    // Unlike in `runSearch` the pool is not drained in each round but once afterwards, so the time
    // covers just the search and the release of its path.
    for (auto _ : state) {
        auto path = fast.startFindWay(from, to, map);
        benchmark::DoNotOptimize(path);
    }
    engine::ReleasePool::drain();
    state.SetLabel(std::to_string(side) + "x" + std::to_string(side) + " open field");
}

// Defines one function per finder, the names pasted together as `BM_<Name>_Fast` and so on.
// `scenario` is passed as a function, not called, so nothing is loaded until a benchmark runs.
#define SP_SEARCH_BENCHMARKS(Name, scenario)                                                                   \
    void BM_##Name##_Fast(benchmark::State& st) { runSearch(st, scenario, Finder::Fast, Goal::Corner); }      \
    void BM_##Name##_Plain(benchmark::State& st) { runSearch(st, scenario, Finder::Plain, Goal::Corner); }    \
    void BM_##Name##_Bfs(benchmark::State& st) { runSearch(st, scenario, Finder::Bfs, Goal::Corner); }

// For scenarios that went through `finish`, which supplies a target that cannot be reached.
#define SP_UNREACHABLE_BENCHMARKS(Name, scenario)                                                                \
    void BM_##Name##_Fast(benchmark::State& st) { runSearch(st, scenario, Finder::Fast, Goal::Unreachable); }   \
    void BM_##Name##_Plain(benchmark::State& st) { runSearch(st, scenario, Finder::Plain, Goal::Unreachable); } \
    void BM_##Name##_Bfs(benchmark::State& st) { runSearch(st, scenario, Finder::Bfs, Goal::Unreachable); }

// These lines only define the functions. Each must also be registered below under its full pasted
// name, or it will not run.
SP_SEARCH_BENCHMARKS(Level_CornerToCorner, levelScenario)
SP_UNREACHABLE_BENCHMARKS(Level_Unreachable, levelScenario)
SP_SEARCH_BENCHMARKS(Area_CornerToCorner, areaScenario)
SP_UNREACHABLE_BENCHMARKS(Area_Unreachable, areaScenario)
SP_SEARCH_BENCHMARKS(LongestLevelRoute, longestScenario)
SP_SEARCH_BENCHMARKS(Grid200_CornerToCorner, gridScenario)
SP_UNREACHABLE_BENCHMARKS(Grid200_Unreachable, gridScenario)

}  // namespace

BENCHMARK(BM_Level_CornerToCorner_Fast)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Level_CornerToCorner_Plain)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Level_CornerToCorner_Bfs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Level_Unreachable_Fast)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Level_Unreachable_Plain)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Level_Unreachable_Bfs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Area_CornerToCorner_Fast)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Area_CornerToCorner_Plain)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Area_CornerToCorner_Bfs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Area_Unreachable_Fast)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Area_Unreachable_Plain)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Area_Unreachable_Bfs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LongestLevelRoute_Fast)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LongestLevelRoute_Plain)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LongestLevelRoute_Bfs)->Unit(benchmark::kMicrosecond);
// The random grid has 40,000 tiles, and its results are shown in milliseconds instead of
// microseconds.
BENCHMARK(BM_Grid200_CornerToCorner_Fast)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Grid200_CornerToCorner_Plain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Grid200_CornerToCorner_Bfs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Grid200_Unreachable_Fast)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Grid200_Unreachable_Plain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Grid200_Unreachable_Bfs)->Unit(benchmark::kMillisecond);

// The argument arrives as `state.range(0)`: fields of 400 and of 1,960,000 tiles. If the cost of a
// step does not depend on the map's size, both times come out alike.
BENCHMARK(oneStep)->Name("BM_OneStep_Fast")->Arg(20)->Arg(1400)->Unit(benchmark::kMicrosecond);

// Supplies `main`, with the library's usual options such as `--benchmark_filter`; scenarios used
// only by benchmarks left out are then never built.
BENCHMARK_MAIN();
