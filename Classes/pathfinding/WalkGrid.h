// Which tiles of a level map can be walked on, as the path-finder sees them: a tile is a wall
// when its "luoji" tile has "isPeng" equal to "true"; no tile, no properties or no "luoji" layer
// at all mean open floor.
//
// The grid is built once per map and shared by every path-finder that searches that map (the
// level's and each guard's), so a search never walks the tile layer and a level keeps eight bytes
// per tile however many guards it has. The cells carry a border of walls, so a step to a
// neighbour is one index offset with no bounds check, and an open cell holds its column + 1, so
// the search learns with one read whether it may step there and on which side of the target it is.
// The open areas are numbered too, so a search for a target it cannot reach ends at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/tmx.h"

class WalkGrid {
public:
    // Maps with more tiles get no grid (the path-finder refuses them before it asks).
    static constexpr long kMaxTiles = 1L << 21;

    // The grid of the map's contents (by the map's stamp), built on the first request and shared
    // while anyone holds it. Null for a map without tiles or with more than kMaxTiles.
    static std::shared_ptr<const WalkGrid> forMap(const engine::TmxMap& map);

    explicit WalkGrid(const engine::TmxMap& map);

    int width() const { return width_; }    // tiles
    int height() const { return height_; }  // tiles
    int pitch() const { return width_ + 2; }
    std::uint64_t stamp() const { return stamp_; }
    // Cells of the padded grid: (width + 2) x (height + 2), row by row from the top.
    std::size_t cellCount() const { return open_.size(); }

    // Index of a tile inside the map in the padded grid.
    std::int32_t at(int column, int row) const { return (row + 1) * pitch() + column + 1; }
    int columnOf(std::int32_t index) const { return index % pitch() - 1; }
    int rowOf(std::int32_t index) const { return index / pitch() - 1; }
    bool walkable(std::int32_t index) const { return open_[static_cast<std::size_t>(index)] != 0; }
    // 0 for a wall or the border, the column + 1 for open floor.
    const std::int32_t* cells() const { return open_.data(); }
    // The open area a cell belongs to: cells with the same number are joined by four-way steps
    // over open floor, cells with different numbers are not. 0 for walls and the border.
    std::int32_t areaOf(std::int32_t index) const { return area_[static_cast<std::size_t>(index)]; }

private:
    void numberAreas();

    int width_ = 0;
    int height_ = 0;
    std::uint64_t stamp_ = 0;
    std::vector<std::int32_t> open_;
    std::vector<std::int32_t> area_;
};
