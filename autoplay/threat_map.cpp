#include "threat_map.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace autoplay {

namespace {

using engine::Point;
using engine::Rect;

constexpr float kConeDepth = 130;
constexpr float kConeHalfWidth = 50;
// Slack around the zones: she is seldom exactly on a tile's centre line, and zones move.
constexpr float kConeMargin = 12;
constexpr float kHazardMargin = 8;
// A tile counts as touched by a zone when the zone meets this square around its centre (she
// walks the lines between centres, a little off them).
constexpr float kTileCore = 10;
constexpr float kCameraReach = 130;
constexpr float kCameraMargin = 22;
constexpr float kCameraAngleSlack = 0.18f;
// A guard that has not moved for this long is looking around or about to turn.
constexpr int kStillFrames = 6;
constexpr float kTurnCost = 25;
// Seconds of a guard's walk the zones reach ahead of it.
constexpr float kLookAhead = 0.6f;
constexpr float kHazardCost = 8;
constexpr float kEggCost = 60;
// The trap clock ticks shortly: spikes and emitters are about to start.
constexpr float kTrapTickWarning = 0.35f;

Rect expand(const Rect& r, float by) {
    return Rect(r.minX() - by, r.minY() - by, r.size.width + 2 * by, r.size.height + 2 * by);
}

bool overlaps(const Rect& a, const Rect& b) {
    return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY();
}

bool inside(const Rect& r, Point p) { return p.x >= r.minX() && p.x <= r.maxX() && p.y >= r.minY() && p.y <= r.maxY(); }

// The camera's own test, widened by a little angle.
bool cameraSees(Point camera, int direction, Point p, float reach, float slack) {
    const Point d = p - camera;
    if (d.length() >= reach) return false;
    const float a = std::atan2(d.x, d.y);
    switch (direction) {
        case 0: return std::fabs(a) < 0.46f + slack;
        case 1: return a > 1.61f - slack && a < 2.43f + slack;
        case 2: return a > -2.43f - slack && a < -1.6f + slack;
        case 3: return std::fabs(a) > 2.55f - slack;
        default: return false;
    }
}

// The direction a camera shows after its next turn.
int nextCameraDirection(int direction) {
    switch (direction) {
        case 0: return 1;
        case 1: return 3;
        case 3: return 2;
        default: return 0;
    }
}

}  // namespace

ThreatMap::ThreatMap(const ThreatInput& input) : grid_(*input.view->grid), pathFinderRules_(input.pathFinderRules) {
    const LevelView& view = *input.view;
    hard_.assign(static_cast<std::size_t>(grid_.cols * grid_.rows), 0);
    soft_.assign(hard_.size(), 0);
    const Rect body = view.ninjaBody;
    bodyOffset_ = body.isEmpty() ? Rect(-12, 0, 24, 40)
                                 : Rect(body.minX() - view.ninja.x, body.minY() - view.ninja.y, body.size.width, body.size.height);

    if (!input.guardsBlind) {
        for (std::size_t i = 0; i < view.guards.size(); ++i)
            addGuard(view.guards[i], i < input.guards.size() ? input.guards[i] : GuardMemory{});
    }
    for (const CameraView& camera : view.cameras) {
        addCamera(camera, camera.direction, true);
        addCamera(camera, nextCameraDirection(camera.direction), input.trapTickIn < kTrapTickWarning);
    }
    addHazards(view, input.trapTickIn);
}

bool ThreatMap::walkable(Tile t) const {
    switch (grid_.at(t)) {
        case TileKind::Wall: return false;
        case TileKind::Hideout: return !pathFinderRules_;
        default: return grid_.inside(t);
    }
}

bool ThreatMap::hardAt(Point p) const {
    return std::any_of(hardRects_.begin(), hardRects_.end(), [p](const Rect& r) { return inside(r, p); });
}

void ThreatMap::forTilesNear(const Rect& r, float slack, const std::function<void(Tile)>& visit) const {
    // Rows count from the top: the rectangle's top edge gives the first row.
    const int col0 = std::max(0, static_cast<int>(std::floor((r.minX() - slack) / grid_.tile)));
    const int col1 = std::min(grid_.cols - 1, static_cast<int>(std::floor((r.maxX() + slack) / grid_.tile)));
    const int row0 = std::max(0, static_cast<int>(std::floor((grid_.height() - r.maxY() - slack) / grid_.tile)));
    const int row1 = std::min(grid_.rows - 1, static_cast<int>(std::floor((grid_.height() - r.minY() + slack) / grid_.tile)));
    for (int row = row0; row <= row1; ++row)
        for (int col = col0; col <= col1; ++col) visit(Tile{col, row});
}

void ThreatMap::addHard(const Rect& r) {
    hardRects_.push_back(r);
    forTilesNear(r, kTileCore, [&](Tile t) {
        const Point c = grid_.centre(t);
        if (overlaps(r, Rect(c.x - kTileCore, c.y - kTileCore, 2 * kTileCore, 2 * kTileCore))) hard_[index(t)] = 1;
    });
}

void ThreatMap::addSoft(const Rect& r, float cost) {
    forTilesNear(r, 0, [&](Tile t) {
        if (inside(r, grid_.centre(t))) soft_[index(t)] += cost;
    });
}

Rect ThreatMap::fullCone(Point from, Facing facing) const {
    Point step;
    switch (facing) {
        case Facing::Left: step = Point(-5, 0); break;
        case Facing::Right: step = Point(5, 0); break;
        case Facing::Up: step = Point(0, 5); break;
        case Facing::Down: step = Point(0, -5); break;
        case Facing::None: return Rect();
    }
    // The cone's tip stops at the first wall on its centre line.
    float depth = 0;
    for (Point tip = from + step; depth < kConeDepth; tip += step) {
        if (grid_.blocksSight(grid_.tileOf(tip)) || tip.x <= 0 || tip.y <= 0 || tip.x >= grid_.width() ||
            tip.y >= grid_.height())
            break;
        depth += 5;
    }
    depth = std::min(kConeDepth, depth + 5);
    switch (facing) {
        case Facing::Left: return Rect(from.x - depth, from.y - kConeHalfWidth, depth, 2 * kConeHalfWidth);
        case Facing::Right: return Rect(from.x, from.y - kConeHalfWidth, depth, 2 * kConeHalfWidth);
        case Facing::Up: return Rect(from.x - kConeHalfWidth, from.y, 2 * kConeHalfWidth, depth);
        default: return Rect(from.x - kConeHalfWidth, from.y - depth, 2 * kConeHalfWidth, depth);
    }
}

void ThreatMap::addGuard(const GuardView& guard, const GuardMemory& memory) {
    if (guard.cone) addHard(expand(*guard.cone, kConeMargin));
    addHard(Rect(guard.pos.x - 45, guard.pos.y - 45, 90, 90));
    const bool still = memory.stillFrames >= kStillFrames || guard.facing == Facing::None || guard.alert;
    for (Facing f : {Facing::Left, Facing::Right, Facing::Up, Facing::Down}) {
        const Rect cone = expand(fullCone(guard.pos, f), kConeMargin);
        if (f == guard.facing || still) {
            addHard(cone);
        } else {
            addSoft(cone, kTurnCost);
        }
    }
    // Walking on: the cone from the tiles it reaches in the next moments (more of them once the
    // alarm has it running).
    if (guard.facing != Facing::None && !still) {
        Point step;
        switch (guard.facing) {
            case Facing::Left: step = Point(-grid_.tile, 0); break;
            case Facing::Right: step = Point(grid_.tile, 0); break;
            case Facing::Up: step = Point(0, grid_.tile); break;
            default: step = Point(0, -grid_.tile); break;
        }
        const int tiles = std::clamp(static_cast<int>(std::ceil(memory.speed * kLookAhead / grid_.tile)), 1, 4);
        Point ahead = guard.pos;
        for (int i = 0; i < tiles; ++i) {
            ahead += step;
            if (grid_.blocksSight(grid_.tileOf(ahead))) break;
            addHard(expand(fullCone(ahead, guard.facing), kConeMargin));
        }
    }
}

void ThreatMap::addCamera(const CameraView& camera, int direction, bool hardZone) {
    const float reach = kCameraReach + kCameraMargin;
    const Rect around(camera.pos.x - reach, camera.pos.y - reach, 2 * reach, 2 * reach);
    forTilesNear(around, 0, [&](Tile t) {
        const Point c = grid_.centre(t);
        if (!cameraSees(camera.pos, direction, c, reach, kCameraAngleSlack)) return;
        if (!hardZone) {
            soft_[index(t)] += kTurnCost;
            return;
        }
        hard_[index(t)] = 1;
        // Where she stands is tested against the whole tile.
        hardRects_.push_back(Rect(c.x - grid_.tile / 2, c.y - grid_.tile / 2, grid_.tile, grid_.tile));
    });
}

Rect ThreatMap::bodyZone(const Rect& r) const {
    return Rect(r.minX() - (bodyOffset_.minX() + bodyOffset_.size.width), r.minY() - (bodyOffset_.minY() + bodyOffset_.size.height),
                r.size.width + bodyOffset_.size.width, r.size.height + bodyOffset_.size.height);
}

void ThreatMap::addHazards(const LevelView& view, float trapTickIn) {
    const bool tickSoon = trapTickIn < kTrapTickWarning;
    // Where something falling from `top` at `x` stops: the first wall or cover below it.
    auto fallBottom = [&](Point top) {
        Point p = top;
        while (p.y > 0) {
            const TileKind k = grid_.at(grid_.tileOf(p));
            if (k == TileKind::Wall || k == TileKind::Cover || k == TileKind::Hideout) break;
            p.y -= 5;
        }
        return std::max(0.0f, p.y);
    };
    for (const LaserView& laser : view.lasers) {
        const float top = laser.gate.y + 10;
        Point p(laser.gate.x, top);
        while (p.y > 0 && grid_.at(grid_.tileOf(p)) != TileKind::Cover && grid_.at(grid_.tileOf(p)) != TileKind::Hideout)
            p.y -= 5;
        const float bottom = std::max(0.0f, p.y) - 30;  // her head, 30 above her point, counts
        const Rect column(laser.gate.x - 9.5f - kHazardMargin, bottom - kHazardMargin, 19 + 2 * kHazardMargin,
                          top - bottom + 2 * kHazardMargin);
        if (laser.beamOn || laser.charging) addHard(column);
        else addSoft(column, kHazardCost);
    }
    for (const DropperView& d : view.droppers) {
        const Point start = d.emitter + Point(d.missileOffsetX, d.missileOffsetY);
        const float bottom = fallBottom(start);
        const Rect column(start.x - 10, bottom, 20, start.y - bottom + 20);
        if (d.missile) {
            const Rect fall(d.missile->minX(), bottom, d.missile->size.width, d.missile->maxY() - bottom);
            addHard(expand(bodyZone(fall), kHazardMargin));
        }
        if (d.armed || tickSoon) addHard(expand(bodyZone(column), kHazardMargin));
        else addSoft(bodyZone(column), kHazardCost);
    }
    for (const SpikeView& s : view.spikes) {
        const Rect zone(s.body.minX(), s.body.minY() + 20, s.body.size.width, s.body.size.height);
        if (s.raised || tickSoon) addHard(expand(zone, kHazardMargin));
        else addSoft(zone, kHazardCost);
    }
    // An egg only raises the alarm: stepped on when there is no other way.
    for (const EggView& e : view.eggs)
        if (!e.burst) addSoft(expand(bodyZone(e.body), kHazardMargin), kEggCost);
}

}  // namespace autoplay
