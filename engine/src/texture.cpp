#include "engine/texture.h"

#include <atomic>

namespace engine {
namespace {
std::atomic<std::uint64_t> nextTextureId{1};
}

Texture* Texture::createWithPixels(std::string name, int width, int height, std::vector<std::uint8_t> rgba) {
    auto* texture = new Texture();
    texture->name_ = std::move(name);
    texture->id_ = nextTextureId++;
    texture->replacePixels(width, height, std::move(rgba));
    texture->autorelease();
    return texture;
}

void Texture::replacePixels(int width, int height, std::vector<std::uint8_t> rgba) {
    if (width < 0 || height < 0 ||
        rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
        width = height = 0;
        rgba.clear();
    }
    width_ = width;
    height_ = height;
    pixels_ = std::move(rgba);
    ++revision_;
}

Texture::~Texture() = default;

}  // namespace engine
