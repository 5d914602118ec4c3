/*
 * Shows a tile map as nodes. The map node keeps one shared read-only map, looks up the picture of
 * every tileset once into a table that runs parallel to the map's tilesets, and makes one child
 * node per tile layer. Each layer node shares that map and table, and on drawing submits just the
 * cells that may reach the design rectangle. A layer node must go through initWithLayer before its
 * other methods, since they follow layer_ unchecked.
 */
#include "engine/tmx_node.h"

#include <algorithm>
#include <cmath>

#include "engine/log.h"
#include "node_space.h"

namespace engine {
namespace {

constexpr Rect kDesignRect(0, 0, kDesignWidth, kDesignHeight);

// Columns of a tileset's picture: as the file says, else as many as fit.
int tilesetColumns(const TmxTileset& tileset, const Texture* texture) {
    if (tileset.columns > 0) return tileset.columns;
    const int imageWidth = texture ? texture->width() : tileset.imageWidth;
    const int step = tileset.tileWidth + tileset.spacing;
    if (step <= 0) return 0;
    // The last tile needs no gap after it, so one spacing is added back before dividing: a width
    // of 70 with margin 1, spacing 2 and 32-wide tiles gives (70 - 2 + 2) / 34 = 2.
    return std::max(0, (imageWidth - 2 * tileset.margin + tileset.spacing) / step);
}

}  // namespace

// --- TmxLayerNode -------------------------------------------------------------------------------

bool TmxLayerNode::initWithLayer(std::shared_ptr<const TmxMap> map, std::size_t index, std::shared_ptr<const Art> art) {
    map_ = std::move(map);
    art_ = std::move(art);
    // Points into the map's own storage, which map_ keeps alive; index must be below the number of
    // layers.
    layer_ = &map_->layers()[index];
    const Size tile = map_->tileSize();
    setContentSize(Size(static_cast<float>(layer_->width) * tile.width, static_cast<float>(layer_->height) * tile.height));
    setVisible(layer_->visible);
    setOpacity(static_cast<int>(std::lround(std::clamp(layer_->opacity, 0.0f, 1.0f) * 255.0f)));
    // How far the largest tiles stick out of a cell, to the right and upwards. Tiles of 32 x 64 on
    // a 32 x 32 grid give (0, 32); starting at 0 keeps smaller tiles from narrowing the drawn
    // range.
    float overhangX = 0, overhangY = 0;
    for (const TmxTileset& tileset : map_->tilesets()) {
        overhangX = std::max(overhangX, static_cast<float>(tileset.tileWidth) - tile.width);
        overhangY = std::max(overhangY, static_cast<float>(tileset.tileHeight) - tile.height);
    }
    overhang_ = Size(overhangX, overhangY);
    return true;
}

Size TmxLayerNode::layerSize() const {
    return Size(static_cast<float>(layer_->width), static_cast<float>(layer_->height));
}

std::uint32_t TmxLayerNode::tileGidAt(const Point& tile) const {
    // Converting NaN or infinity to int is undefined, so both answer 0, an empty cell. floor sends
    // -0.5 to -1, where a plain cast would give cell 0.
    if (!std::isfinite(tile.x) || !std::isfinite(tile.y)) return 0;
    return layer_->gidAt(static_cast<int>(std::floor(tile.x)), static_cast<int>(std::floor(tile.y)));
}

void TmxLayerNode::draw(Renderer& renderer, const Affine& toDesign) {
    lastDrawn_ = 0;
    if (layer_->gids.empty() || opacity() == 0) return;
    const float tw = map_->tileSize().width, th = map_->tileSize().height;
    // Written as negations so that NaN is turned away too.
    if (!(tw > 0) || !(th > 0)) return;

    // The screen in the layer's space decides which cells can show.
    Affine toLocal;
    if (!invertAffine(toDesign, toLocal)) return;
    const Rect seen = transformedBounds(toLocal, kDesignRect);
    const int width = layer_->width, height = layer_->height;
    // The result lies in 0..limit, fit for either end of a half-open range; comparing before the
    // cast keeps oversized floats away from int.
    auto clampIndex = [](float v, int limit) {
        if (!(v > 0)) return 0;  // NaN too
        return v >= static_cast<float>(limit) ? limit : static_cast<int>(v);
    };
    // The left edge is widened by the overhang: with 32-wide cells, an overhang of 32 and a view
    // starting at x 100, drawing starts at column 2 instead of 3.
    const int firstColumn = clampIndex(std::floor((seen.minX() - overhang_.width) / tw), width);
    const int lastColumn = clampIndex(std::floor(seen.maxX() / tw) + 1, width);
    // Rows count from the top; local y from the bottom.
    const int firstRow = clampIndex(static_cast<float>(height) - std::floor(seen.maxY() / th) - 1, height);
    // With 10 rows of height 32, a view from y 100 up ends before row 7; an overhang of 32 also
    // takes in row 7, whose tall tiles reach up into view.
    const int lastRow = clampIndex(static_cast<float>(height) - std::floor((seen.minY() - overhang_.height) / th), height);

    const auto alpha = static_cast<std::uint8_t>(opacity());
    const Color3B tint = color();
    const auto& tilesets = map_->tilesets();
    const Art& art = *art_;
    for (int row = firstRow; row < lastRow; ++row) {
        const float y = static_cast<float>(height - 1 - row) * th;
        const std::size_t rowStart = static_cast<std::size_t>(row) * static_cast<std::size_t>(width);
        for (int column = firstColumn; column < lastColumn; ++column) {
            const std::size_t index = rowStart + static_cast<std::size_t>(column);
            const std::uint32_t gid = index < layer_->gids.size() ? layer_->gids[index] : 0;
            if (gid == 0) continue;
            const TmxTileset* tileset = map_->tilesetForGid(gid);
            if (!tileset) continue;
            // The table has one entry per tileset in the same order, so the tileset's position in
            // the vector is its index here.
            const TilesetArt& picture = art[static_cast<std::size_t>(tileset - tilesets.data())];
            const auto local = static_cast<int>(gid - tileset->firstGid);
            if (!picture.texture || picture.columns <= 0 || (tileset->tileCount > 0 && local >= tileset->tileCount)) continue;
            // In 64 bits: a huge GID in a tileset of tall tiles and wide spacing overflows an int.
            const long long stepX = static_cast<long long>(tileset->tileWidth) + tileset->spacing;
            const long long stepY = static_cast<long long>(tileset->tileHeight) + tileset->spacing;
            // Tile 5 of a 4-column picture with margin 1, spacing 2 and 32 x 32 tiles starts at (1
            // + 34, 1 + 34) = (35, 35).
            const Rect source(static_cast<float>(tileset->margin + (local % picture.columns) * stepX),
                              static_cast<float>(tileset->margin + (local / picture.columns) * stepY),
                              static_cast<float>(tileset->tileWidth), static_cast<float>(tileset->tileHeight));

            const float x = static_cast<float>(column) * tw;
            Affine at = toDesign;
            at.tx += toDesign.a * x + toDesign.c * y;
            at.ty += toDesign.b * x + toDesign.d * y;
            const std::uint8_t flips = index < layer_->flips.size() ? layer_->flips[index] : 0;
            // The parser stores the flip bits shifted down by 28, so the constants are shifted to
            // match.
            const bool h = (flips & (TmxFlip::Horizontal >> 28)) != 0;
            const bool v = (flips & (TmxFlip::Vertical >> 28)) != 0;
            bool flipX = h, flipY = v;
            if (flips & (TmxFlip::Diagonal >> 28)) {
                // The diagonal flip comes first: transpose the tile, then the other two flips,
                // which after a transpose act on the swapped axes.
                at = at * Affine{0, -1, -1, 0, source.size.height, source.size.width};
                // The matrix above keeps the top left corner in place: in a tile 32 wide and 48
                // tall, (0, 48) goes to (0, 32), the top left of the 48 x 32 result.
                flipX = v;
                flipY = h;
            }
            renderer.drawTexture(*picture.texture, source, source.size, at, alpha, tint, flipX, flipY);
            ++lastDrawn_;
        }
    }
}

// --- TmxMapNode ---------------------------------------------------------------------------------

TmxMapNode* TmxMapNode::create(const std::string& mapName) { return createNode<TmxMapNode>(mapName); }

TmxMapNode* TmxMapNode::createWithMap(TmxMap map) {
    return createNodeWith<TmxMapNode>([&](TmxMapNode& n) { return n.initWithMap(std::move(map)); });
}

// A map that fails to load arrives empty, so the node is still created, without layers.
bool TmxMapNode::init(const std::string& mapName) { return initWithMap(TmxMap::load(mapName)); }

bool TmxMapNode::initWithMap(TmxMap map) {
    removeAllChildren();
    layers_.clear();
    map_ = std::make_shared<const TmxMap>(std::move(map));
    setAnchor(Point(0, 0));
    setContentSize(map_->contentSize());

    auto art = std::make_shared<TmxLayerNode::Art>();
    for (const TmxTileset& tileset : map_->tilesets()) {
        Texture* texture = tileset.imageName.empty() ? nullptr : TextureCache::load(tileset.imageName);
        if (!texture)
            logWarning("tile map \"%s\": tileset \"%s\" has no picture; its tiles are not drawn", map_->name().c_str(),
                tileset.name.c_str());
        // Added even without a texture, to keep the table in step with the tilesets.
        art->push_back(TmxLayerNode::TilesetArt{texture, tilesetColumns(tileset, texture)});
    }
    art_ = art;

    const auto& layers = map_->layers();
    for (std::size_t i = 0; i < layers.size(); ++i) {
        auto* node = new TmxLayerNode();
        node->initWithLayer(map_, i, art_);
        addChild(node, static_cast<int>(i));
        layers_.pushBack(node);
        // Let go only after the child list and layers_ have received the node.
        node->release();
    }
    return true;
}

// The first match in file order wins; layers since taken out of this node are passed over.
TmxLayerNode* TmxMapNode::layerNamed(std::string_view name) const {
    for (TmxLayerNode* layer : layers_)
        if (layer->layerName() == name && layer->parent() == this) return layer;
    return nullptr;
}

TmxProperties TmxMapNode::objectNamed(std::string_view group, std::string_view name) const {
    const TmxObjectGroup* objects = map_->objectGroup(group);
    return objects ? objects->object(name) : TmxProperties{};
}

}  // namespace engine
