// The path-finder as plainly as it can be written: ordered open list, closed list, linear scans
// by position. Tests and the benchmark hold the fast xAstar to this, result and log lines alike.
// Header-only so the benchmark program can use it too.
#pragma once

#include <cmath>
#include <cstdlib>
#include <optional>
#include <vector>

#include "engine/log.h"
#include "engine/ref.h"
#include "engine/tmx.h"
#include "pathfinding/xNode.h"

namespace astar_oracle {

using Path = engine::RefVector<xNode>;

// Runs an A* search over four-way tile steps and gives back the nodes from the first step to the
// target, or nullopt with one log line saying why. startFindWay points map_ and layer_ at the
// caller's map before anything else, because the coordinate, validity and wall helpers read them.
// The start tile is never tested for walls or bounds; only its neighbours are, so a search may
// begin inside a wall or just off the map.
class PlainAstar {
public:
    std::optional<Path> startFindWay(engine::Point from, engine::Point to, const engine::TmxMap& map) {
        Path open;
        Path closed;
        map_ = &map;
        layer_ = map.layer("luoji");
        // Must precede tileCoord, which divides by the tile sizes.
        if (map.empty() || map.width() <= 0 || map.height() <= 0 || map.tileWidth() <= 0 || map.tileHeight() <= 0) {
            if (map.name().empty())
                engine::log("xAstar: empty map (not loaded), no path");
            else
                engine::log("xAstar: map \"%s\" has no tiles, no path", map.name().c_str());
            return std::nullopt;
        }
        const engine::Point s = tileCoord(from);
        const engine::Point t = tileCoord(to);
        // Tested before the wall check, so a query within one wall tile logs the same-tile line,
        // not the blocked one.
        if (same(s, t)) {
            engine::log("xAstar:起始点相同，结束寻路!");
            return std::nullopt;
        }
        if (!canMove(t)) {
            engine::log("xAstar:终点是障碍，结束寻路!");
            return std::nullopt;
        }
        std::optional<Path> path;
        insert(open, xNode::createWithPosition(s));
        while (!open.empty()) {
            xNode* current = open.front();
            // Joins closed before leaving open, so a list holds the node throughout.
            closed.pushBack(current);
            open.erase(0);
            if (same(current->position, t)) {
                path = buildPath(current);
                open.clear();
                closed.clear();
                break;
            }
            for (const engine::Point& p : neighbours(current->position)) {
                // A closed tile already has its lowest cost: every step costs 1 and the estimate
                // never drops by more than 1 per step.
                if (indexOf(closed, p) >= 0) continue;
                const long at = indexOf(open, p);
                if (at < 0) {
                    xNode* step = xNode::createWithPosition(p);
                    step->parent = current;
                    step->gScore = current->gScore + 1;
                    step->hScore = estimate(p, t);
                    insert(open, step);
                } else {
                    xNode* step = open[static_cast<std::size_t>(at)];
                    // hScore stays valid because the target is unchanged; the lower gScore lowers
                    // F, so the node is taken out and put back at its new place.
                    if (current->gScore + 1 < step->gScore) {
                        step->gScore = current->gScore + 1;
                        step->parent = current;
                        // Holds a reference while the node is in neither list.
                        engine::RefPtr<xNode> keep(step);
                        open.erase(static_cast<std::size_t>(at));
                        insert(open, step);
                    }
                }
            }
        }
        if (!path) engine::log("no path found");
        return path;
    }

private:
    static bool same(engine::Point a, engine::Point b) { return a.x == b.x && a.y == b.y; }

    engine::Point tileCoord(engine::Point p) const {
        const float tw = static_cast<float>(map_->tileWidth());
        const float th = static_cast<float>(map_->tileHeight());
        const float height = static_cast<float>(map_->height()) * th;
        // Adding 0.0f turns negative zero into plain zero: with 32-point tiles, x = -10 gives
        // trunc(-0.3125) = -0, stored as column 0.
        return {std::trunc(p.x / tw) + 0.0f, std::trunc((height - p.y) / th) + 0.0f};
    }

    bool valid(engine::Point t) const {
        return t.x >= 0 && t.x < static_cast<float>(map_->width()) && t.y >= 0 && t.y < static_cast<float>(map_->height());
    }

    bool canMove(engine::Point t) const {
        // Written as negated comparisons so NaN is caught along with huge values, before the casts
        // to int, which would be undefined for them.
        if (!layer_ || !(std::fabs(t.x) < 1e9f) || !(std::fabs(t.y) < 1e9f)) return true;
        const std::uint32_t gid = layer_->gidAt(static_cast<int>(t.x), static_cast<int>(t.y));
        if (gid == 0) return true;
        const engine::TmxProperties* properties = map_->propertiesForGid(gid);
        if (!properties) return true;
        return engine::tmxValue(*properties, "isPeng") != "true";
    }

    std::vector<engine::Point> neighbours(engine::Point t) const {
        std::vector<engine::Point> out;
        // The order up, left, down, right decides between equal paths, since insert puts later
        // ties first: from (0,0) to (2,2) on open ground, right is expanded before down.
        for (const engine::Point p : {engine::Point(t.x, t.y - 1), engine::Point(t.x - 1, t.y),
                                      engine::Point(t.x, t.y + 1), engine::Point(t.x + 1, t.y)})
            if (valid(p) && canMove(p)) out.push_back(p);
        return out;
    }

    // Targets far outside the map only ever meet this here; keep the sum in range.
    static int estimate(engine::Point a, engine::Point b) {
        // NaN counts as 0, and two parts of at most 1e9 sum to 2e9, which fits a 32-bit int.
        auto part = [](float d) { return d != d ? 0 : static_cast<int>(std::fmin(std::fabs(std::trunc(d)), 1e9f)); };
        return part(b.x - a.x) + part(b.y - a.y);
    }

    static void insert(Path& open, xNode* node) {
        std::size_t i = 0;
        while (i < open.size() && open[i]->getFscore() < node->getFscore()) ++i;
        open.insert(i, node);
    }

    static long indexOf(const Path& list, engine::Point p) {
        for (std::size_t i = 0; i < list.size(); ++i)
            if (same(list[i]->position, p)) return static_cast<long>(i);
        return -1;
    }

    static Path buildPath(xNode* node) {
        Path path;
        // Stops at the node without a parent, so the start tile is left out.
        for (xNode* step = node; step->parent; step = step->parent) path.insert(0, step);
        return path;
    }

    const engine::TmxMap* map_ = nullptr;
    const engine::TmxLayer* layer_ = nullptr;
};

}  // namespace astar_oracle
