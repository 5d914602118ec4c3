// Small collision maps for the path-finder tests and benchmark, written as text rows:
//   '.' no tile   '#' "isPeng" "true"   'Z' "isPeng" and "isZhedang" "true"   'c' "isZhedang" only
//   'p' a tile without properties   'f' "isPeng" "false"   'T' "isPeng" "TRUE"
// Header-only so the benchmark program can use it too.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/tmx.h"

namespace astar_maps {

using Rows = std::vector<std::string>;

inline int gidFor(char c) {
    switch (c) {
        case 'p': return 1;
        case '#': return 2;
        case 'Z': return 3;
        case 'c': return 4;
        case 'f': return 5;
        case 'T': return 6;
        default: return 0;
    }
}

// A map of rows.size() rows of rows[0].size() columns (row 0 at the top) with the collision layer
// under `layerName` and a decorative floor layer in front of it.
inline std::string gridTmx(const Rows& rows, int tileWidth = 32, int tileHeight = 32, const std::string& layerName = "luoji") {
    const int h = static_cast<int>(rows.size());
    const int w = h ? static_cast<int>(rows[0].size()) : 0;
    std::string csv, floor;
    for (int r = 0; r < h; ++r) {
        for (int c = 0; c < w; ++c) {
            const char cell = c < static_cast<int>(rows[static_cast<std::size_t>(r)].size()) ? rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] : '.';
            csv += std::to_string(gidFor(cell));
            floor += "1";
            if (r != h - 1 || c != w - 1) {
                csv += ',';
                floor += ',';
            }
        }
        csv += '\n';
        floor += '\n';
    }
    const std::string tw = std::to_string(tileWidth), th = std::to_string(tileHeight);
    std::string t = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    t += "<map version=\"1.10\" orientation=\"orthogonal\" renderorder=\"right-down\" width=\"" + std::to_string(w) +
         "\" height=\"" + std::to_string(h) + "\" tilewidth=\"" + tw + "\" tileheight=\"" + th + "\" infinite=\"0\">\n";
    t += " <tileset firstgid=\"1\" name=\"collision\" tilewidth=\"" + tw + "\" tileheight=\"" + th +
         "\" tilecount=\"8\" columns=\"4\">\n  <image source=\"collision.png\" width=\"128\" height=\"64\"/>\n";
    auto tile = [&](int id, const std::vector<std::pair<const char*, const char*>>& props) {
        t += "  <tile id=\"" + std::to_string(id) + "\"><properties>";
        for (const auto& [k, v] : props) t += std::string("<property name=\"") + k + "\" value=\"" + v + "\"/>";
        t += "</properties></tile>\n";
    };
    tile(1, {{"isPeng", "true"}});
    tile(2, {{"isPeng", "true"}, {"isZhedang", "true"}});
    tile(3, {{"isZhedang", "true"}});
    tile(4, {{"isPeng", "false"}});
    tile(5, {{"isPeng", "TRUE"}});
    t += " </tileset>\n";
    t += " <layer id=\"1\" name=\"floor\" width=\"" + std::to_string(w) + "\" height=\"" + std::to_string(h) +
         "\">\n  <data encoding=\"csv\">\n" + floor + "</data>\n </layer>\n";
    t += " <layer id=\"2\" name=\"" + layerName + "\" width=\"" + std::to_string(w) + "\" height=\"" + std::to_string(h) +
         "\" visible=\"0\">\n  <data encoding=\"csv\">\n" + csv + "</data>\n </layer>\n";
    t += "</map>\n";
    return t;
}

inline engine::TmxMap gridMap(const Rows& rows, int tileWidth = 32, int tileHeight = 32, const std::string& layerName = "luoji") {
    return engine::TmxMap::parse(gridTmx(rows, tileWidth, tileHeight, layerName), "grid.tmx");
}

// Walls ('#') with the given chance in percent, the other collision kinds sprinkled in rarely.
inline Rows randomRows(std::mt19937& rng, int w, int h, int wallPercent) {
    static const char kRare[] = {'Z', 'c', 'p', 'f', 'T'};
    Rows rows(static_cast<std::size_t>(h), std::string(static_cast<std::size_t>(w), '.'));
    for (auto& row : rows)
        for (char& cell : row) {
            const unsigned roll = rng() % 100u;
            if (roll < static_cast<unsigned>(wallPercent))
                cell = '#';
            else if (roll >= 97u)
                cell = kRare[rng() % 5u];
        }
    return rows;
}

}  // namespace astar_maps
