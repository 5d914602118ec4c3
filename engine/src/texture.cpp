/*
 * Holds RGBA pixel buffers that several textures can share, and gives each created texture its own
 * id. Both factories and replacePixels end in setPixels, which keeps size and buffer in step: four
 * bytes per pixel, or 0 x 0 with an empty buffer when the data does not fit. The factories return
 * autoreleased objects, so a caller that keeps one must retain it.
 */
#include "engine/texture.h"

#include <atomic>

namespace engine {
namespace {
std::atomic<std::uint64_t> nextTextureId{1};

const SharedPixels& noPixels() {
    static const SharedPixels* empty = new SharedPixels(std::make_shared<const std::vector<std::uint8_t>>());
    return *empty;
}

bool fits(int width, int height, std::size_t bytes) {
    // Widened before multiplying, so that 30000 x 30000 x 4 = 3.6 billion does not overflow int.
    return width >= 0 && height >= 0 && bytes == static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
}
}  // namespace

Texture* Texture::createWithPixels(std::string name, int width, int height, std::vector<std::uint8_t> rgba) {
    auto* texture = new Texture();
    texture->name_ = std::move(name);
    texture->id_ = nextTextureId++;
    texture->replacePixels(width, height, std::move(rgba));
    texture->autorelease();
    return texture;
}

Texture* Texture::createWithSharedPixels(std::string name, int width, int height, SharedPixels rgba) {
    auto* texture = new Texture();
    texture->name_ = std::move(name);
    texture->id_ = nextTextureId++;
    texture->setPixels(width, height, std::move(rgba));
    texture->autorelease();
    return texture;
}

void Texture::replacePixels(int width, int height, std::vector<std::uint8_t> rgba) {
    if (!fits(width, height, rgba.size())) {
        setPixels(0, 0, nullptr);
        return;
    }
    // Always a new buffer: pixels shared with other textures are never written.
    setPixels(width, height, std::make_shared<const std::vector<std::uint8_t>>(std::move(rgba)));
}

void Texture::setPixels(int width, int height, SharedPixels rgba) {
    if (!rgba || !fits(width, height, rgba->size())) {
        width = height = 0;
        rgba = noPixels();
    }
    width_ = width;
    height_ = height;
    pixels_ = std::move(rgba);
    // Goes up for rejected data too, because the old pixels are gone then as well.
    ++revision_;
}

Texture::~Texture() = default;

}  // namespace engine
