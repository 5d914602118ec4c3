#include "pathfinding/WalkGrid.h"

#include <mutex>
#include <unordered_map>

namespace {

bool hasTiles(const engine::TmxMap& map) {
    return !map.empty() && map.width() > 0 && map.height() > 0 && map.tileWidth() > 0 && map.tileHeight() > 0;
}

bool isWallGid(const engine::TmxMap& map, std::uint32_t gid) {
    if (gid == 0) return false;
    const engine::TmxProperties* properties = map.propertiesForGid(gid);
    return properties && engine::tmxValue(*properties, "isPeng") == "true";
}

// The grids alive now, by map stamp. Holding only weak references, the registry never keeps a
// grid of a level that has ended.
struct Registry {
    std::mutex lock;
    std::unordered_map<std::uint64_t, std::weak_ptr<const WalkGrid>> grids;

    void dropExpired() {
        for (auto it = grids.begin(); it != grids.end();) {
            if (it->second.expired())
                it = grids.erase(it);
            else
                ++it;
        }
    }
};

Registry& registry() {
    static Registry instance;
    return instance;
}

}  // namespace

std::shared_ptr<const WalkGrid> WalkGrid::forMap(const engine::TmxMap& map) {
    if (!hasTiles(map) || static_cast<long>(map.width()) * map.height() > kMaxTiles) return nullptr;
    // A stamp of 0 would be a map that was not read from bytes: give it a grid of its own.
    if (map.stamp() == 0) return std::make_shared<const WalkGrid>(map);
    Registry& r = registry();
    const std::lock_guard<std::mutex> hold(r.lock);
    std::weak_ptr<const WalkGrid>& slot = r.grids[map.stamp()];
    if (std::shared_ptr<const WalkGrid> grid = slot.lock()) return grid;
    auto grid = std::make_shared<const WalkGrid>(map);
    slot = grid;
    r.dropExpired();
    return grid;
}

WalkGrid::WalkGrid(const engine::TmxMap& map) : stamp_(map.stamp()) {
    if (!hasTiles(map)) return;
    width_ = map.width();
    height_ = map.height();
    open_.assign(static_cast<std::size_t>(width_ + 2) * static_cast<std::size_t>(height_ + 2), 0);
    const engine::TmxLayer* layer = map.layer("luoji");
    // Few distinct GIDs, many tiles: each GID's properties are read once.
    std::unordered_map<std::uint32_t, bool> walls;
    for (int row = 0; row < height_; ++row)
        for (int column = 0; column < width_; ++column) {
            const std::uint32_t gid = layer ? layer->gidAt(column, row) : 0;
            bool wall = false;
            if (gid != 0) {
                const auto [it, added] = walls.try_emplace(gid, false);
                if (added) it->second = isWallGid(map, gid);
                wall = it->second;
            }
            open_[static_cast<std::size_t>(at(column, row))] = wall ? 0 : column + 1;
        }
    numberAreas();
}

// A flood fill from every open cell not numbered yet.
void WalkGrid::numberAreas() {
    area_.assign(open_.size(), 0);
    std::vector<std::int32_t> pending;
    std::int32_t areas = 0;
    const std::int32_t steps[4] = {-pitch(), -1, pitch(), 1};
    for (std::size_t first = 0; first < open_.size(); ++first) {
        if (!open_[first] || area_[first]) continue;
        ++areas;
        area_[first] = areas;
        pending.assign(1, static_cast<std::int32_t>(first));
        while (!pending.empty()) {
            const std::int32_t index = pending.back();
            pending.pop_back();
            for (const std::int32_t step : steps) {
                const auto next = static_cast<std::size_t>(index + step);
                if (!open_[next] || area_[next]) continue;
                area_[next] = areas;
                pending.push_back(static_cast<std::int32_t>(next));
            }
        }
    }
}
