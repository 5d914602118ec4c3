// Tile-map nodes: a TMX map (tmx.h) as a node tree.
//
// The map node has anchor (0, 0), so its position is where the map's bottom-left corner is on the
// screen (the camera moves it); content size = map size x tile size in points. Every tile layer is a
// child TmxLayerNode at z = its index in file order (0, 1, 2, ...), so figures added to the map at
// other z values interleave with the layers by z. Hidden layers (visible="0" in the file, or
// setVisible(false)) are not drawn; every query keeps working.
//
// Queries use tile coordinates (column from the left, row from the top, both from 0) and return
// GIDs without flip flags; outside the layer they return 0 silently (cone probes do that in normal
// play). A map that cannot be loaded gives an empty map node (the loader logs why).
//
// A layer draws only the tiles inside the design rectangle 0..800 x 0..480 as its transform maps it,
// so the cost of a frame follows the screen, not the map. Tiles come from the tilesets' pictures
// (the texture cache), cut with their margin, spacing and columns, and honour the flip flags.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/node.h"
#include "engine/ref.h"
#include "engine/texture.h"
#include "engine/tmx.h"

namespace engine {

class TmxLayerNode : public Node {
public:
    // The layer model this node shows.
    const TmxLayer& layer() const { return *layer_; }
    const std::string& layerName() const { return layer_->name; }
    // Layer size in tiles.
    Size layerSize() const;
    std::uint32_t tileGidAt(int column, int row) const { return layer_->gidAt(column, row); }
    std::uint32_t tileGidAt(const Point& tile) const;
    const TmxProperties& properties() const { return layer_->properties; }

    // How many tiles the last draw handed to the renderer (tests check the culling).
    std::size_t lastDrawnTiles() const { return lastDrawn_; }

    void draw(Renderer& renderer, const Affine& toDesign) override;

private:
    friend class TmxMapNode;
    // What drawing needs of a tileset, aligned with the map's tilesets.
    struct TilesetArt {
        RefPtr<Texture> texture;  // null when the picture is missing
        int columns = 0;
    };
    using Art = std::vector<TilesetArt>;
    bool initWithLayer(std::shared_ptr<const TmxMap> map, std::size_t index, std::shared_ptr<const Art> art);

    // Tiles are looked up while drawing rather than cached per cell, so a huge (hostile) map costs
    // no more memory than its model.
    std::shared_ptr<const TmxMap> map_;
    const TmxLayer* layer_ = nullptr;  // inside *map_
    std::shared_ptr<const Art> art_;
    Size overhang_;  // how far the largest tileset tile reaches beyond its cell, up and right
    std::size_t lastDrawn_ = 0;
};

class TmxMapNode : public Node {
public:
    ENGINE_CREATE(TmxMapNode)
    // Loads a map resource ("map_1.tmx"); an unreadable map gives an empty map node.
    static TmxMapNode* create(const std::string& mapName);
    // From a map already in memory (generated maps, tests).
    static TmxMapNode* createWithMap(TmxMap map);

    bool init() override { return initWithMap(TmxMap{}); }
    bool init(const std::string& mapName);
    bool initWithMap(TmxMap map);

    // The model (the path-finder reads it). Stays valid as long as the node lives.
    const TmxMap& map() const { return *map_; }
    bool isEmpty() const { return map_->empty(); }
    Size mapSize() const { return map_->mapSize(); }    // tiles
    Size tileSize() const { return map_->tileSize(); }  // points

    // The layer node of that name (the first when several share it), or null.
    TmxLayerNode* layerNamed(std::string_view name) const;
    // Every layer node in file order (kept even if the game removes one from the map).
    const RefVector<TmxLayerNode>& layerNodes() const { return layers_; }
    // The GID's properties, or null when it has none ("no properties" differs from an absent key).
    const TmxProperties* propertiesForGid(std::uint32_t gid) const { return map_->propertiesForGid(gid); }
    // The object group of that name, or null.
    const TmxObjectGroup* objectGroupNamed(std::string_view name) const { return map_->objectGroup(name); }
    // The object's dictionary ("name", "x", "y", ... and its properties; y from the bottom-left), or
    // an empty dictionary when the group or the object is missing.
    TmxProperties objectNamed(std::string_view group, std::string_view name) const;
    const TmxProperties& properties() const { return map_->properties(); }

private:
    std::shared_ptr<const TmxMap> map_;
    std::shared_ptr<const TmxLayerNode::Art> art_;
    RefVector<TmxLayerNode> layers_;  // file order
};

}  // namespace engine
