// Where the ninja must not stand in the coming moments, tile by tile: the guards' cones as they
// show and as they may show after a turn or a step, the cameras' views, live beams and falling
// missiles, raised spikes, unburst eggs. "Hard" tiles are never entered (and left at once when
// she stands on one); "soft" costs steer the route away from places that may turn hard.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "level_view.h"

namespace autoplay {

// What the autoplayer remembers between frames about each guard (same order as the view).
struct GuardMemory {
    int stillFrames = 0;  // frames since it last moved
    float speed = 0;      // points per second over the last steps
};

struct ThreatInput {
    const LevelView* view = nullptr;
    std::vector<GuardMemory> guards;
    bool guardsBlind = false;     // the thunder strike runs: guards neither see nor move
    float trapTickIn = 4.0f;      // seconds to the next tick of the trap clock
    bool pathFinderRules = false; // tap mode: the game's path-finder refuses hideouts
};

class ThreatMap {
public:
    explicit ThreatMap(const ThreatInput& input);

    const Grid& grid() const { return grid_; }
    bool walkable(Tile t) const;
    bool hard(Tile t) const { return grid_.inside(t) && hard_[index(t)] != 0; }
    float soft(Tile t) const { return grid_.inside(t) ? soft_[index(t)] : 0; }
    // Whether a point (not a tile) lies in a hard zone: the finer test for where she stands.
    bool hardAt(engine::Point p) const;

private:
    std::size_t index(Tile t) const { return static_cast<std::size_t>(t.row * grid_.cols + t.col); }
    // The tiles whose centres lie within `slack` of a rectangle (and a few more).
    void forTilesNear(const engine::Rect& r, float slack, const std::function<void(Tile)>& visit) const;
    // Zones are kept as point rectangles and rasterised onto tiles by their centres.
    void addHard(const engine::Rect& r);
    void addSoft(const engine::Rect& r, float cost);
    void addGuard(const GuardView& guard, const GuardMemory& memory);
    void addCamera(const CameraView& camera, int direction, bool hardZone);
    void addHazards(const LevelView& view, float trapTickIn);
    // The rectangle a guard's cone would fill facing `facing` from `from`, stopped by walls.
    engine::Rect fullCone(engine::Point from, Facing facing) const;
    // The set of points where her box would meet `r`.
    engine::Rect bodyZone(const engine::Rect& r) const;

    const Grid& grid_;
    bool pathFinderRules_ = false;
    engine::Rect bodyOffset_;  // her collision box relative to her point
    std::vector<std::uint8_t> hard_;
    std::vector<float> soft_;
    std::vector<engine::Rect> hardRects_;
};

}  // namespace autoplay
