// Sprites: show a texture, or a rectangle of it, or nothing.
//
// The texture rectangle is in image pixels (origin at the image's top-left, y down); the content
// size is always the rectangle's size, also for zero sizes and for rectangles reaching beyond the
// image (what lies beyond the image is not drawn). A sprite without a texture draws nothing itself,
// has content size (0, 0) and still draws its children. Anchor (0.5, 0.5).
#pragma once

#include <string>

#include "engine/node.h"
#include "engine/texture.h"

namespace engine {

class Sprite : public Node {
public:
    ENGINE_CREATE(Sprite)
    // The whole texture (null: an empty sprite).
    static Sprite* createWithTexture(Texture* texture);
    static Sprite* createWithTexture(Texture* texture, const Rect& rect);
    // From a picture in the texture cache (sprite_file.cpp); a missing picture gives an empty
    // sprite and a log line.
    static Sprite* createWithFile(const std::string& file);
    static Sprite* createWithFile(const std::string& file, const Rect& rect);

    Sprite();
    ~Sprite() override;
    bool init() override;
    bool initWithTexture(Texture* texture);
    bool initWithTexture(Texture* texture, const Rect& rect);

    Texture* texture() const { return texture_; }
    // Shows the whole of another picture; the content size follows it.
    void setTexture(Texture* texture);
    // From the texture cache, like createWithFile.
    void setTextureFile(const std::string& file);
    const Rect& textureRect() const { return rect_; }
    void setTextureRect(const Rect& rect);

    bool flipX() const { return flipX_; }
    bool flipY() const { return flipY_; }
    void setFlipX(bool flip) { flipX_ = flip; }
    void setFlipY(bool flip) { flipY_ = flip; }

    void draw(Renderer& renderer, const Affine& toDesign) override;

private:
    Texture* texture_ = nullptr;  // retained
    Rect rect_;
    bool flipX_ = false;
    bool flipY_ = false;
};

}  // namespace engine
