#include "engine/screenshot.h"

#include <SDL.h>
#include <SDL_image.h>

#include "engine/log.h"
#include "engine/renderer.h"

namespace engine::Screenshot {

bool writePng(const std::string& path, const std::vector<std::uint8_t>& rgba, int width, int height) {
    if (width <= 0 || height <= 0 ||
        rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
        logWarning("screenshot \"%s\": bad pixel buffer (%d x %d, %zu bytes)", path.c_str(), width, height, rgba.size());
        return false;
    }
    // SDL only reads through this pointer while saving.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(rgba.data()), width, height,
                                                              32, width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        logWarning("screenshot \"%s\": %s", path.c_str(), SDL_GetError());
        return false;
    }
    const bool ok = IMG_SavePNG(surface, path.c_str()) == 0;
    if (!ok) logWarning("screenshot \"%s\": cannot write: %s", path.c_str(), IMG_GetError());
    SDL_FreeSurface(surface);
    return ok;
}

bool saveFrame(Renderer& renderer, const std::string& path) {
    std::vector<std::uint8_t> rgba;
    int width = 0;
    int height = 0;
    if (!renderer.readPixels(rgba, width, height)) {
        logWarning("screenshot \"%s\": the renderer keeps no pixels", path.c_str());
        return false;
    }
    return writePng(path, rgba, width, height);
}

}  // namespace engine::Screenshot
