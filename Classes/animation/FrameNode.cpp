/*
 * Draws one animation frame as a group of child sprites, one per usable piece. init just stores
 * the frame data, textures and source rectangles; the sprites are made when the node first enters
 * the scene. ActionManager then shows or hides the whole group through this node.
 */
#include "animation/FrameNode.h"

#include "engine/log.h"

FrameNode* FrameNode::create(FrameData* frameData, int index, const engine::RefVector<engine::Texture>& textures,
                             const std::vector<engine::RefVector<Rectangle>>& clipRects) {
    return engine::createNode<FrameNode>(frameData, index, textures, clipRects);
}

bool FrameNode::init(FrameData* data, int frameIndex, const engine::RefVector<engine::Texture>& frameTextures,
                     const std::vector<engine::RefVector<Rectangle>>& rects) {
    if (!Sprite::init()) return false;
    frameData = data;
    index = frameIndex;
    textures = frameTextures;
    clipRects = rects;
    return true;
}

void FrameNode::onEnter() {
    Sprite::onEnter();
    // Pieces stay attached when the node leaves, so building again on a later entry would double
    // them.
    if (!built_) buildPieces();
}

void FrameNode::buildPieces() {
    built_ = true;
    if (!frameData) return;
    int skipped = 0;
    for (ImageRect* piece : frameData->imageRects) {
        // A damaged file may name textures or rectangles that do not exist: skip those pieces.
        engine::Texture* texture = textures.at(piece->imageIndex);
        const bool haveList = piece->imageIndex < clipRects.size();
        // rectIndex is signed, so negatives are turned away before the cast would make them huge
        // indexes.
        Rectangle* source = (haveList && piece->rectIndex >= 0)
                                ? clipRects[piece->imageIndex].at(static_cast<std::size_t>(piece->rectIndex))
                                : nullptr;
        if (!texture || !source) {
            ++skipped;
            continue;
        }
        engine::Sprite* sprite = engine::Sprite::createWithTexture(
            texture, engine::Rect(static_cast<float>(source->x), static_cast<float>(source->y),
                                  static_cast<float>(source->width), static_cast<float>(source->height)));
        sprite->setScaleX(piece->scaleX);
        sprite->setScaleY(piece->scaleY);
        // The file counts y downward while the scene counts it upward: a piece with y 30 lands at
        // -30, below the reference point.
        sprite->setPosition(static_cast<float>(piece->x), static_cast<float>(-piece->y));
        // This anchor is the sprite's top-left corner, matching how the file places pieces;
        // scaling and rotation also pivot there.
        sprite->setAnchor(engine::Point(0, 1));
        sprite->setRotation(piece->rotation);
        addChild(sprite);
    }
    if (skipped > 0) engine::log("animation frame %d: %d pieces name a missing texture or rectangle", index, skipped);
}
