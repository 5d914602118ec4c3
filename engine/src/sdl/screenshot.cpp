/*
 * Saves a picture as a PNG in stages: pixels are read back from the renderer, encoded in memory
 * through a write-only SDL stream, then stored with stdio. Each stage runs only if the one before
 * it succeeded. A failure logs a warning with the path and returns false.
 */
#include "engine/screenshot.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/log.h"
#include "engine/renderer.h"

namespace engine::Screenshot {
namespace {

// SDL_image reports no error when the file cannot be finished (a full disk shows up only when the
// file is closed, and SDL ignores that), so the PNG is encoded into memory first and written here,
// where every step is checked.
size_t writeToVector(SDL_RWops* context, const void* data, size_t size, size_t count) {
    // encodePng stores the address of its output vector here; the stream only borrows it.
    auto* bytes = static_cast<std::vector<std::uint8_t>*>(context->hidden.unknown.data1);
    const auto* first = static_cast<const std::uint8_t*>(data);
    bytes->insert(bytes->end(), first, first + size * count);
    // SDL counts objects, not bytes, so returning count reports that everything was written.
    return count;
}
size_t noRead(SDL_RWops*, void*, size_t, size_t) { return 0; }
// The sink can only append, so seeking and asking for its size report failure.
Sint64 noSeek(SDL_RWops*, Sint64, int) { return -1; }
Sint64 noSize(SDL_RWops*) { return -1; }
// Frees the stream object alone; the vector belongs to the caller of encodePng.
int freeRw(SDL_RWops* context) {
    SDL_FreeRW(context);
    return 0;
}

bool encodePng(SDL_Surface* surface, std::vector<std::uint8_t>& png) {
    SDL_RWops* sink = SDL_AllocRW();
    if (!sink) return false;
    sink->size = noSize;
    sink->seek = noSeek;
    sink->read = noRead;
    sink->write = writeToVector;
    sink->close = freeRw;
    sink->type = SDL_RWOPS_UNKNOWN;
    sink->hidden.unknown.data1 = &png;
    // The 1 makes SDL_image close the sink, which runs freeRw, so it must not be freed again here.
    return IMG_SavePNG_RW(surface, sink, 1) == 0;
}

bool writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        logWarning("screenshot \"%s\": cannot create the file: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Saved right after each step because later calls, fclose among them, may overwrite errno; the
    // warning then names the first step that failed.
    const int writeError = errno;
    const bool flushed = written && std::fflush(file) == 0;
    const int flushError = errno;
    // Closed even after a failed write, so the handle is not leaked.
    const bool closed = std::fclose(file) == 0;
    if (written && flushed && closed) return true;
    const int error = !written ? writeError : !flushed ? flushError : errno;
    logWarning("screenshot \"%s\": cannot write the file: %s", path.c_str(), std::strerror(error));
    return false;
}

}  // namespace

bool writePng(const std::string& path, const std::vector<std::uint8_t>& rgba, int width, int height) {
    // Four bytes per pixel, so 2 x 3 pixels need exactly 24. The sides are widened before
    // multiplying so that the product does not overflow an int.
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
    std::vector<std::uint8_t> png;
    const bool encoded = encodePng(surface, png);
    // Frees only the surface; the pixels still belong to rgba.
    SDL_FreeSurface(surface);
    if (!encoded) {
        logWarning("screenshot \"%s\": cannot encode: %s", path.c_str(), IMG_GetError());
        return false;
    }
    return writeBytes(path, png);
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
