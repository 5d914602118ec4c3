// Sprites from pictures in the texture cache (kept apart so the node core links without the cache).
// A picture that fails to load leaves the sprite empty; the cache has already logged why.
#include "engine/sprite.h"

namespace engine {

Sprite* Sprite::createWithFile(const std::string& file) { return createWithTexture(TextureCache::load(file)); }

Sprite* Sprite::createWithFile(const std::string& file, const Rect& rect) {
    return createWithTexture(TextureCache::load(file), rect);
}

void Sprite::setTextureFile(const std::string& file) { setTexture(TextureCache::load(file)); }

}  // namespace engine
