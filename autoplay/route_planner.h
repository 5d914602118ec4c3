// Routes over the collision grid through a threat map: the cheapest way to a goal that never
// enters a hard tile; when every way is closed, the way to the safe tile nearest to the goal
// (where to wait); and the shortest way out of a hard zone.
#pragma once

#include <vector>

#include "threat_map.h"

namespace autoplay {

struct Route {
    std::vector<Tile> tiles;   // from the start tile (first) on
    bool reachesGoal = false;  // false: it ends where she should wait
};

// The goals are tiles; the route is empty when the start is not walkable.
Route planRoute(const ThreatMap& threats, Tile start, const std::vector<Tile>& goals);

// The shortest way from a hard tile to the nearest tile that is not hard (walls avoided, hard
// tiles crossed); empty when there is none.
Route fleeRoute(const ThreatMap& threats, Tile start);

// Steps between two tiles on walkable ground, threats ignored (-1 when apart).
int walkDistance(const ThreatMap& threats, Tile from, Tile to);

}  // namespace autoplay
