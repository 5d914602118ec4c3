/*
 * Draws a rectangle of a texture as a node whose content size is that rectangle's size. Creating a
 * sprite and changing its texture both run through the two-argument initWithTexture, which swaps
 * the retained texture and then sets the rectangle. At draw time the rectangle is clipped to the
 * image, mirrored if flipped, and passed on with an offset.
 */
#include "engine/sprite.h"

#include <algorithm>

namespace engine {

Sprite* Sprite::createWithTexture(Texture* texture) {
    return createNodeWith<Sprite>([texture](Sprite& s) { return s.initWithTexture(texture); });
}

Sprite* Sprite::createWithTexture(Texture* texture, const Rect& rect) {
    return createNodeWith<Sprite>([texture, &rect](Sprite& s) { return s.initWithTexture(texture, rect); });
}

Sprite::Sprite() { setAnchor(Point(0.5f, 0.5f)); }

Sprite::~Sprite() {
    if (texture_) texture_->release();
}

bool Sprite::init() { return initWithTexture(nullptr, Rect()); }

bool Sprite::initWithTexture(Texture* texture) {
    return initWithTexture(texture, texture ? Rect(Point(), texture->size()) : Rect());
}

bool Sprite::initWithTexture(Texture* texture, const Rect& rect) {
    // Retained before the old one is released, so passing the texture already held cannot drop its
    // last reference in between.
    if (texture) texture->retain();
    if (texture_) texture_->release();
    texture_ = texture;
    setTextureRect(rect);
    return true;
}

// Also resets the rectangle, and so the content size, to the whole image, or to nothing for null.
void Sprite::setTexture(Texture* texture) {
    initWithTexture(texture);
}

void Sprite::setTextureRect(const Rect& rect) {
    rect_ = Rect(rect.origin, Size(std::max(0.0f, rect.size.width), std::max(0.0f, rect.size.height)));
    setContentSize(rect_.size);
}

void Sprite::draw(Renderer& renderer, const Affine& toDesign) {
    if (!texture_ || rect_.isEmpty() || opacity() == 0) return;
    // Only the part of the rectangle that lies on the image is drawn, in its place in the box.
    const float imageW = static_cast<float>(texture_->width());
    const float imageH = static_cast<float>(texture_->height());
    const float sx0 = std::clamp(rect_.minX(), 0.0f, imageW), sx1 = std::clamp(rect_.maxX(), 0.0f, imageW);
    const float sy0 = std::clamp(rect_.minY(), 0.0f, imageH), sy1 = std::clamp(rect_.maxY(), 0.0f, imageH);
    if (sx1 <= sx0 || sy1 <= sy0) return;
    const float w = rect_.size.width, h = rect_.size.height;
    // Image rows run downwards, local y upwards.
    float lx0 = sx0 - rect_.minX(), lx1 = sx1 - rect_.minX();
    // With h = 10 and only rows 0 to 4 on the image, ly0 = 10 - 4 = 6 and ly1 = 10: the visible
    // part sits at the top.
    float ly0 = h - (sy1 - rect_.minY()), ly1 = h - (sy0 - rect_.minY());
    // Mirroring swaps the ends so that lx0 stays the smaller: with w = 10, a part from 0 to 4
    // moves to 6 to 10.
    if (flipX_) {
        const float a = w - lx1, b = w - lx0;
        lx0 = a;
        lx1 = b;
    }
    if (flipY_) {
        const float a = h - ly1, b = h - ly0;
        ly0 = a;
        ly1 = b;
    }
    const Affine placed = toDesign * Affine::translation(lx0, ly0);
    renderer.drawTexture(*texture_, Rect(sx0, sy0, sx1 - sx0, sy1 - sy0), Size(lx1 - lx0, ly1 - ly0), placed,
                         static_cast<std::uint8_t>(opacity()), color(), flipX_, flipY_);
}

}  // namespace engine
