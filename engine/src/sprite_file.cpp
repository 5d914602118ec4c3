// Sprites from pictures in the texture cache (kept apart so the node core links without the cache).
#include "engine/log.h"
#include "engine/sprite.h"

namespace engine {

Sprite* Sprite::createWithFile(const std::string& file) {
    Texture* texture = TextureCache::load(file);
    if (!texture) log("Sprite: picture \"%s\" not loaded; the sprite stays empty", file.c_str());
    return createWithTexture(texture);
}

Sprite* Sprite::createWithFile(const std::string& file, const Rect& rect) {
    Texture* texture = TextureCache::load(file);
    if (!texture) log("Sprite: picture \"%s\" not loaded; the sprite stays empty", file.c_str());
    return createWithTexture(texture, rect);
}

void Sprite::setTextureFile(const std::string& file) {
    Texture* texture = TextureCache::load(file);
    if (!texture) log("Sprite: picture \"%s\" not loaded", file.c_str());
    setTexture(texture);
}

}  // namespace engine
