#include "sdl/sdl_renderer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "engine/log.h"
#include "engine/texture.h"

namespace engine {
namespace {

// An uploaded copy unused for this many frames is dropped (its texture has probably died).
constexpr std::uint64_t kUploadIdleFrames = 600;
// Surface and upload format: the software blitters' fast paths work on this one.
constexpr Uint32 kPixelFormat = SDL_PIXELFORMAT_ARGB8888;

SDL_Rect intersect(const SDL_Rect& a, const SDL_Rect& b) {
    SDL_Rect out{};
    if (!SDL_IntersectRect(&a, &b, &out)) out = SDL_Rect{a.x, a.y, 0, 0};
    return out;
}

// Output-space cross product of the image's x and y directions: negative when the quad is mirrored.
float crossOf(const SDL_Vertex* v) {
    const float ax = v[1].position.x - v[0].position.x, ay = v[1].position.y - v[0].position.y;
    const float bx = v[2].position.x - v[0].position.x, by = v[2].position.y - v[0].position.y;
    return ax * by - ay * bx;
}

// The clockwise angle in degrees of the image's rows on the output, when the quad (image
// top-left, top-right, bottom-left, bottom-right) is a rotated rectangle; NaN for a sheared one.
float rotationOf(const SDL_Vertex* v) {
    const float ax = v[1].position.x - v[0].position.x, ay = v[1].position.y - v[0].position.y;
    const float bx = v[2].position.x - v[0].position.x, by = v[2].position.y - v[0].position.y;
    const float lengths = std::hypot(ax, ay) * std::hypot(bx, by);
    if (!(lengths > 0) || std::fabs(ax * bx + ay * by) > 1e-3f * lengths) return std::numeric_limits<float>::quiet_NaN();
    return std::atan2(ay, ax) * 180.0f / std::numbers::pi_v<float>;
}

// SDL's software renderer makes a copy through a scratch picture as big as the destination, so a
// quad far larger than the output (a particle of 185000 points) would take gigabytes and minutes;
// such quads go to the triangles, which only visit pixels inside the clip.
bool fitsCopy(const SDL_Vertex* v, int outputWidth, int outputHeight) {
    const float limit = 2.0f * static_cast<float>(std::max(outputWidth, outputHeight));
    return std::hypot(v[1].position.x - v[0].position.x, v[1].position.y - v[0].position.y) <= limit &&
           std::hypot(v[2].position.x - v[0].position.x, v[2].position.y - v[0].position.y) <= limit;
}

// SDL's software triangles read texels outside the picture when a textured triangle reaches far
// past the target (a particle of 185000 points on an 80-pixel target crashed), and cutting the
// triangle does not help: SDL rounds texture coordinates to whole texels. Nothing the game draws
// reaches a whole output size beyond the output (its sprites scale 2x at most), so such triangles
// are not drawn.
bool reachesFar(const SDL_Vertex* v, int count, int outputWidth, int outputHeight) {
    const float margin = static_cast<float>(std::max(outputWidth, outputHeight));
    for (int i = 0; i < count; ++i) {
        const SDL_FPoint& p = v[i].position;
        if (!(p.x >= -margin && p.x <= static_cast<float>(outputWidth) + margin && p.y >= -margin &&
              p.y <= static_cast<float>(outputHeight) + margin))
            return true;
    }
    return false;
}

// Copies take tint and opacity from the texture, geometry from its vertices; a copy's settings
// must not leak into a later triangle draw.
void resetModulation(SDL_Texture* texture) {
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
}

}  // namespace

std::unique_ptr<SdlRenderer> SdlRenderer::forWindow(SDL_Window* window) {
    if (!window) {
        logWarning("window renderer: no window");
        return nullptr;
    }
    // Nearest sampling everywhere: tile sheets and sprite sheets would bleed with filtering.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) {
        logWarning("window renderer: SDL_CreateRenderer failed: %s", SDL_GetError());
        return nullptr;
    }
    std::unique_ptr<SdlRenderer> self(new SdlRenderer());
    self->window_ = window;
    self->renderer_ = renderer;
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    self->refreshOutputSize();
    self->viewport_ = computeViewport(self->outputWidth_, self->outputHeight_, ResolutionPolicy::LetterBox);
    return self;
}

std::unique_ptr<SdlRenderer> SdlRenderer::offscreen(int width, int height) {
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
        logWarning("offscreen renderer: bad size %d x %d", width, height);
        return nullptr;
    }
    std::unique_ptr<SdlRenderer> self(new SdlRenderer());
    if (!self->createSoftware(width, height)) return nullptr;
    self->viewport_ = computeViewport(width, height, ResolutionPolicy::LetterBox);
    return self;
}

bool SdlRenderer::createSoftware(int width, int height) {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, kPixelFormat);
    if (!surface_) {
        logWarning("offscreen renderer: cannot create a %d x %d surface: %s", width, height, SDL_GetError());
        return false;
    }
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (!renderer_) {
        logWarning("offscreen renderer: SDL_CreateSoftwareRenderer failed: %s", SDL_GetError());
        SDL_FreeSurface(surface_);
        surface_ = nullptr;
        return false;
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    outputWidth_ = width;
    outputHeight_ = height;
    return true;
}

SdlRenderer::~SdlRenderer() { destroyDeviceObjects(); }

void SdlRenderer::destroyDeviceObjects() {
    for (auto& entry : uploads_) SDL_DestroyTexture(entry.second.texture);
    uploads_.clear();
    for (SDL_Texture*& capture : captures_) {
        if (capture) SDL_DestroyTexture(capture);
        capture = nullptr;
    }
    if (renderer_) SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    if (surface_) SDL_FreeSurface(surface_);
    surface_ = nullptr;
    frameOnSurface_ = false;
}

void SdlRenderer::refreshOutputSize() {
    if (window_) SDL_GetRendererOutputSize(renderer_, &outputWidth_, &outputHeight_);
}

void SdlRenderer::setViewport(const Viewport& viewport) {
    viewport_ = viewport;
    viewportSet_ = true;
    // The offscreen surface follows the frame size the director asks for.
    if (surface_ && viewport.outputWidth > 0 && viewport.outputHeight > 0 &&
        (viewport.outputWidth != outputWidth_ || viewport.outputHeight != outputHeight_)) {
        destroyDeviceObjects();
        if (!createSoftware(viewport.outputWidth, viewport.outputHeight)) {
            logWarning("offscreen renderer: keeping no output after a failed resize");
            outputWidth_ = outputHeight_ = 0;
        }
    }
}

// ---- coordinates -------------------------------------------------------------------------------

SDL_FPoint SdlRenderer::toOutput(Point design) const {
    return SDL_FPoint{viewport_.x + design.x * viewport_.scaleX,
                      viewport_.y + (kDesignHeight - design.y) * viewport_.scaleY};
}

SDL_Rect SdlRenderer::designRectToOutput(const Rect& rect) const {
    const SDL_FPoint topLeft = toOutput(Point(rect.minX(), rect.maxY()));
    const SDL_FPoint bottomRight = toOutput(Point(rect.maxX(), rect.minY()));
    const int x0 = static_cast<int>(std::lround(std::min(topLeft.x, bottomRight.x)));
    const int x1 = static_cast<int>(std::lround(std::max(topLeft.x, bottomRight.x)));
    const int y0 = static_cast<int>(std::lround(std::min(topLeft.y, bottomRight.y)));
    const int y1 = static_cast<int>(std::lround(std::max(topLeft.y, bottomRight.y)));
    return SDL_Rect{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

SDL_Rect SdlRenderer::designArea() const {
    const SDL_Rect area = designRectToOutput(Rect(0, 0, kDesignWidth, kDesignHeight));
    return intersect(area, SDL_Rect{0, 0, outputWidth_, outputHeight_});
}

// ---- frames ------------------------------------------------------------------------------------

void SdlRenderer::beginFrame() {
    if (!renderer_) return;
    ++frame_;
    frameOnSurface_ = false;
    refreshOutputSize();
    if (!viewportSet_) viewport_ = computeViewport(outputWidth_, outputHeight_, ResolutionPolicy::LetterBox);
    evictStaleUploads();
    capturing_ = -1;
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    // Everything is drawn inside the design area, so the letter-box bars stay black.
    clips_.assign(1, designArea());
    applyClip();
}

void SdlRenderer::endFrame() {
    if (!renderer_) return;
    if (capturing_ >= 0) endCapture();
    if (surface_) {
        // The finished frame stays on the surface until the next one begins, and readPixels
        // converts it only when asked: frames nobody reads cost no read-back.
        SDL_RenderFlush(renderer_);
        frameOnSurface_ = true;
        return;
    }
    if (keepLastFrame_) readBackWindow();
    SDL_RenderPresent(renderer_);
}

void SdlRenderer::setKeepLastFrame(bool keep) {
    keepLastFrame_ = keep;
    if (!keep) lastFrame_.clear();  // never hand out a frame older than the last one drawn
}

namespace {
// The output is opaque; whatever alpha the device left there does not belong in a screenshot.
void makeOpaque(std::vector<std::uint8_t>& rgba) {
    for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
}
}  // namespace

void SdlRenderer::readBackWindow() {
    lastFrameWidth_ = outputWidth_;
    lastFrameHeight_ = outputHeight_;
    lastFrame_.resize(static_cast<std::size_t>(outputWidth_) * static_cast<std::size_t>(outputHeight_) * 4);
    if (lastFrame_.empty()) return;
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, lastFrame_.data(), outputWidth_ * 4) != 0) {
        logWarning("window renderer: cannot read the frame back: %s", SDL_GetError());
        lastFrame_.clear();
        return;
    }
    makeOpaque(lastFrame_);
}

bool SdlRenderer::readPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) {
    if (surface_) {
        if (!frameOnSurface_) return false;
        rgba.resize(static_cast<std::size_t>(outputWidth_) * static_cast<std::size_t>(outputHeight_) * 4);
        SDL_LockSurface(surface_);
        const int converted = SDL_ConvertPixels(outputWidth_, outputHeight_, surface_->format->format, surface_->pixels,
                                                surface_->pitch, SDL_PIXELFORMAT_RGBA32, rgba.data(), outputWidth_ * 4);
        SDL_UnlockSurface(surface_);
        if (converted != 0) {
            logWarning("offscreen renderer: cannot read the frame: %s", SDL_GetError());
            return false;
        }
        makeOpaque(rgba);
        width = outputWidth_;
        height = outputHeight_;
        return true;
    }
    if (lastFrame_.empty()) return false;
    rgba = lastFrame_;
    width = lastFrameWidth_;
    height = lastFrameHeight_;
    return true;
}

// ---- textures ----------------------------------------------------------------------------------

SDL_Texture* SdlRenderer::uploadFor(const Texture& texture) {
    Upload& upload = uploads_[texture.id()];
    upload.lastUsedFrame = frame_;
    if (upload.texture && upload.revision == texture.revision()) return upload.texture;
    const int width = texture.width();
    const int height = texture.height();
    if (upload.texture && (upload.width != width || upload.height != height)) {
        SDL_DestroyTexture(upload.texture);
        upload.texture = nullptr;
    }
    if (!upload.texture) {
        upload.texture = SDL_CreateTexture(renderer_, kPixelFormat, SDL_TEXTUREACCESS_STATIC, width, height);
        if (!upload.texture) {
            logWarning("renderer: cannot upload texture \"%s\" (%d x %d): %s", texture.name().c_str(), width, height,
                SDL_GetError());
            uploads_.erase(texture.id());
            return nullptr;
        }
        SDL_SetTextureBlendMode(upload.texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(upload.texture, SDL_ScaleModeNearest);
        upload.width = width;
        upload.height = height;
    }
    convertBuffer_.resize(texture.pixels().size());
    SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_RGBA32, texture.pixels().data(), width * 4, kPixelFormat,
                      convertBuffer_.data(), width * 4);
    SDL_UpdateTexture(upload.texture, nullptr, convertBuffer_.data(), width * 4);
    upload.revision = texture.revision();
    return upload.texture;
}

void SdlRenderer::evictStaleUploads() {
    for (auto it = uploads_.begin(); it != uploads_.end();) {
        if (frame_ - it->second.lastUsedFrame > kUploadIdleFrames) {
            SDL_DestroyTexture(it->second.texture);
            it = uploads_.erase(it);
        } else {
            ++it;
        }
    }
}

// ---- drawing -----------------------------------------------------------------------------------

void SdlRenderer::drawTexture(const Texture& texture, const Rect& source, Size size, const Affine& toDesign,
                              std::uint8_t opacity, Color3B tint, bool flipX, bool flipY) {
    if (!renderer_ || opacity == 0 || clipIsEmpty()) return;
    const float imageWidth = static_cast<float>(texture.width());
    const float imageHeight = static_cast<float>(texture.height());
    if (imageWidth <= 0 || imageHeight <= 0 || source.size.width <= 0 || source.size.height <= 0) return;
    if (!(size.width > 0) || !(size.height > 0)) return;

    // Only the part of the source inside the image is drawn (a rectangle may run past the image's
    // edge); the local quad shrinks with it so the image keeps its place and scale.
    const float x0 = std::max(source.origin.x, 0.0f);
    const float y0 = std::max(source.origin.y, 0.0f);
    const float x1 = std::min(source.origin.x + source.size.width, imageWidth);
    const float y1 = std::min(source.origin.y + source.size.height, imageHeight);
    if (!(x1 > x0) || !(y1 > y0)) return;
    const float perPixelX = size.width / source.size.width;
    const float perPixelY = size.height / source.size.height;
    // Image columns run with local x; image rows run against local y (rows go down, y goes up).
    // A flip mirrors which part of the source lands where.
    auto localX = [&](float imageX) {
        const float fromLeft = (imageX - source.origin.x) * perPixelX;
        return flipX ? size.width - fromLeft : fromLeft;
    };
    auto localY = [&](float imageY) {
        const float fromTop = (imageY - source.origin.y) * perPixelY;
        return flipY ? fromTop : size.height - fromTop;
    };

    const float u0 = std::clamp(x0 / imageWidth, 0.0f, 1.0f);
    const float u1 = std::clamp(x1 / imageWidth, 0.0f, 1.0f);
    const float v0 = std::clamp(y0 / imageHeight, 0.0f, 1.0f);
    const float v1 = std::clamp(y1 / imageHeight, 0.0f, 1.0f);
    const SDL_Color color{tint.r, tint.g, tint.b, opacity};
    auto vertex = [&](float imageX, float imageY, float u, float v) {
        return SDL_Vertex{toOutput(toDesign.apply(Point(localX(imageX), localY(imageY)))), color, SDL_FPoint{u, v}};
    };
    const SDL_Vertex vertices[4] = {
        vertex(x0, y0, u0, v0),  // image top-left
        vertex(x1, y0, u1, v0),  // image top-right
        vertex(x0, y1, u0, v1),  // image bottom-left
        vertex(x1, y1, u1, v1),  // image bottom-right
    };
    // Most of a big tile map lies outside the view; skipping it early saves the upload and SDL's work.
    if (outsideClip(vertices, 4)) return;
    SDL_Texture* uploaded = uploadFor(texture);
    if (!uploaded) return;
    // Upright quads (image rows stay horizontal: tiles, most sprites) go through SDL's copy, which is
    // many times faster than its software triangles; flips become copy flips. Whole-pixel source
    // rectangles only, since the copy takes integer ones.
    const bool upright = std::fabs(vertices[1].position.y - vertices[0].position.y) < 0.5f &&
                         std::fabs(vertices[2].position.x - vertices[0].position.x) < 0.5f;
    const bool wholePixels = x0 == std::floor(x0) && y0 == std::floor(y0) && x1 == std::floor(x1) && y1 == std::floor(y1);
    bool ok = true;
    const bool copyFits = fitsCopy(vertices, outputWidth_, outputHeight_);
    if (upright && wholePixels && copyFits) {
        const float left = std::min(vertices[0].position.x, vertices[1].position.x);
        const float right = std::max(vertices[0].position.x, vertices[1].position.x);
        const float top = std::min(vertices[0].position.y, vertices[2].position.y);
        const float bottom = std::max(vertices[0].position.y, vertices[2].position.y);
        int flip = SDL_FLIP_NONE;
        if (vertices[1].position.x < vertices[0].position.x) flip |= SDL_FLIP_HORIZONTAL;
        if (vertices[2].position.y < vertices[0].position.y) flip |= SDL_FLIP_VERTICAL;
        const SDL_Rect from{static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0), static_cast<int>(y1 - y0)};
        const SDL_FRect to{left, top, right - left, bottom - top};
        SDL_SetTextureColorMod(uploaded, tint.r, tint.g, tint.b);
        SDL_SetTextureAlphaMod(uploaded, opacity);
        ok = SDL_RenderCopyExF(renderer_, uploaded, &from, &to, 0.0, nullptr, static_cast<SDL_RendererFlip>(flip)) == 0;
    } else if (const float angle = rotationOf(vertices); wholePixels && !std::isnan(angle) && copyFits) {
        // Rotation with scale and mirroring but no shear: SDL's rotated copy, about the quad's centre.
        // It is several times faster than software triangles.
        const float width = std::hypot(vertices[1].position.x - vertices[0].position.x,
                                       vertices[1].position.y - vertices[0].position.y);
        const float height = std::hypot(vertices[2].position.x - vertices[0].position.x,
                                        vertices[2].position.y - vertices[0].position.y);
        const float centreX = (vertices[0].position.x + vertices[3].position.x) / 2;
        const float centreY = (vertices[0].position.y + vertices[3].position.y) / 2;
        const SDL_Rect from{static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0), static_cast<int>(y1 - y0)};
        const SDL_FRect to{centreX - width / 2, centreY - height / 2, width, height};
        const bool mirrored = crossOf(vertices) < 0;
        SDL_SetTextureColorMod(uploaded, tint.r, tint.g, tint.b);
        SDL_SetTextureAlphaMod(uploaded, opacity);
        ok = SDL_RenderCopyExF(renderer_, uploaded, &from, &to, angle, nullptr,
                               mirrored ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE) == 0;
    } else if (reachesFar(vertices, 4, outputWidth_, outputHeight_)) {
        // Not drawn: see reachesFar.
    } else {
        // One call per triangle: SDL's software path takes a pair that happens to form an upright
        // rectangle for a plain copy and misreads a quarter turn as a flip.
        static constexpr int indices[6] = {0, 1, 2, 1, 3, 2};
        resetModulation(uploaded);  // the vertex colours carry tint and opacity here
        ok = SDL_RenderGeometry(renderer_, uploaded, vertices, 4, indices, 3) == 0 &&
             SDL_RenderGeometry(renderer_, uploaded, vertices, 4, indices + 3, 3) == 0;
    }
    if (!ok) logWarning("renderer: drawing \"%s\" failed: %s", texture.name().c_str(), SDL_GetError());
}

void SdlRenderer::fillRect(Size size, const Affine& toDesign, Color4B color) {
    if (!renderer_ || color.a == 0 || clipIsEmpty()) return;
    if (!(size.width > 0) || !(size.height > 0)) return;
    const SDL_Color c{color.r, color.g, color.b, color.a};
    auto vertex = [&](float x, float y) { return SDL_Vertex{toOutput(toDesign.apply(Point(x, y))), c, SDL_FPoint{0, 0}}; };
    const SDL_Vertex vertices[4] = {vertex(0, size.height), vertex(size.width, size.height), vertex(0, 0),
                                    vertex(size.width, 0)};
    if (outsideClip(vertices, 4)) return;
    static constexpr int indices[6] = {0, 1, 2, 1, 3, 2};
    if (SDL_RenderGeometry(renderer_, nullptr, vertices, 4, indices, 6) != 0)
        logWarning("renderer: filling a rectangle failed: %s", SDL_GetError());
}

// Textured triangles (the radial progress pie). One call per triangle: SDL's software path would
// take a pair that happens to form an upright rectangle for a plain copy (see drawTexture).
void SdlRenderer::drawTriangles(const Texture& texture, const TexturedVertex* vertices, std::size_t count,
                                const Affine& toDesign, std::uint8_t opacity, Color3B tint) {
    if (!renderer_ || opacity == 0 || clipIsEmpty() || !vertices || count < 3) return;
    const float imageWidth = static_cast<float>(texture.width());
    const float imageHeight = static_cast<float>(texture.height());
    if (imageWidth <= 0 || imageHeight <= 0) return;
    SDL_Texture* uploaded = uploadFor(texture);
    if (!uploaded) return;
    const SDL_Color color{tint.r, tint.g, tint.b, opacity};
    resetModulation(uploaded);
    for (std::size_t first = 0; first + 3 <= count; first += 3) {
        SDL_Vertex triangle[3];
        for (int i = 0; i < 3; ++i) {
            const TexturedVertex& v = vertices[first + static_cast<std::size_t>(i)];
            triangle[i] = SDL_Vertex{toOutput(toDesign.apply(v.local)), color,
                                     SDL_FPoint{std::clamp(v.texel.x / imageWidth, 0.0f, 1.0f),
                                                std::clamp(v.texel.y / imageHeight, 0.0f, 1.0f)}};
        }
        if (reachesFar(triangle, 3, outputWidth_, outputHeight_)) continue;
        if (SDL_RenderGeometry(renderer_, uploaded, triangle, 3, nullptr, 0) != 0) {
            logWarning("renderer: drawing triangles of \"%s\" failed: %s", texture.name().c_str(), SDL_GetError());
            return;
        }
    }
}

// ---- clipping ----------------------------------------------------------------------------------

void SdlRenderer::pushClip(const Rect& designRect) {
    const SDL_Rect below = clips_.empty() ? designArea() : clips_.back();
    clips_.push_back(intersect(below, designRectToOutput(designRect)));
    applyClip();
}

void SdlRenderer::popClip() {
    // The design-area clip at the bottom is the frame's own and stays.
    if (clips_.size() <= 1) {
        logWarning("renderer: popClip without a matching pushClip");
        return;
    }
    clips_.pop_back();
    applyClip();
}

bool SdlRenderer::outsideClip(const SDL_Vertex* vertices, int count) const {
    if (clips_.empty()) return false;
    float minX = vertices[0].position.x, maxX = minX, minY = vertices[0].position.y, maxY = minY;
    for (int i = 1; i < count; ++i) {
        minX = std::min(minX, vertices[i].position.x);
        maxX = std::max(maxX, vertices[i].position.x);
        minY = std::min(minY, vertices[i].position.y);
        maxY = std::max(maxY, vertices[i].position.y);
    }
    const SDL_Rect& clip = clips_.back();
    return !(maxX > static_cast<float>(clip.x) && minX < static_cast<float>(clip.x + clip.w) &&
             maxY > static_cast<float>(clip.y) && minY < static_cast<float>(clip.y + clip.h));
}

bool SdlRenderer::clipIsEmpty() const { return !clips_.empty() && (clips_.back().w <= 0 || clips_.back().h <= 0); }

void SdlRenderer::applyClip() {
    if (!renderer_) return;
    if (clips_.empty()) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        return;
    }
    // An empty clip is handled by skipping draws; SDL treats a zero-sized clip rectangle unevenly.
    if (!clipIsEmpty()) SDL_RenderSetClipRect(renderer_, &clips_.back());
}

// ---- capture slots -----------------------------------------------------------------------------

SDL_Texture* SdlRenderer::captureTexture(int slot) {
    if (captureWidth_ != outputWidth_ || captureHeight_ != outputHeight_) {
        for (SDL_Texture*& capture : captures_) {
            if (capture) SDL_DestroyTexture(capture);
            capture = nullptr;
        }
        captureWidth_ = outputWidth_;
        captureHeight_ = outputHeight_;
    }
    if (!captures_[slot]) {
        captures_[slot] =
            SDL_CreateTexture(renderer_, kPixelFormat, SDL_TEXTUREACCESS_TARGET, outputWidth_, outputHeight_);
        if (!captures_[slot]) {
            logWarning("renderer: cannot create capture slot %d: %s", slot, SDL_GetError());
            return nullptr;
        }
        SDL_SetTextureBlendMode(captures_[slot], SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(captures_[slot], SDL_ScaleModeNearest);
    }
    return captures_[slot];
}

void SdlRenderer::beginCapture(int slot) {
    if (!renderer_) return;
    if (slot < 0 || slot > 1) {
        logWarning("renderer: no capture slot %d", slot);
        return;
    }
    if (capturing_ >= 0) {
        logWarning("renderer: capture into slot %d while slot %d is open; closing it first", slot, capturing_);
        endCapture();
    }
    SDL_Texture* target = captureTexture(slot);
    if (!target || SDL_SetRenderTarget(renderer_, target) != 0) {
        logWarning("renderer: cannot draw into capture slot %d: %s", slot, SDL_GetError());
        SDL_SetRenderTarget(renderer_, nullptr);
        return;
    }
    capturing_ = slot;
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
    SDL_RenderClear(renderer_);
    applyClip();
}

void SdlRenderer::endCapture() {
    if (!renderer_ || capturing_ < 0) return;
    SDL_SetRenderTarget(renderer_, nullptr);
    capturing_ = -1;
    applyClip();
}

void SdlRenderer::drawCapture(int slot, const Rect& designRect, std::uint8_t opacity) {
    if (!renderer_ || slot < 0 || slot > 1 || !captures_[slot] || opacity == 0 || clipIsEmpty()) return;
    if (slot == capturing_) {
        logWarning("renderer: capture slot %d drawn into itself", slot);
        return;
    }
    const SDL_Rect area = intersect(designRectToOutput(designRect), SDL_Rect{0, 0, captureWidth_, captureHeight_});
    if (area.w <= 0 || area.h <= 0) return;
    SDL_SetTextureAlphaMod(captures_[slot], opacity);
    SDL_RenderCopy(renderer_, captures_[slot], &area, &area);
}

// ---- factories ---------------------------------------------------------------------------------

std::unique_ptr<OutputRenderer> createWindowRenderer(SDL_Window* window) { return SdlRenderer::forWindow(window); }

std::unique_ptr<OutputRenderer> createOffscreenRenderer(int width, int height) {
    return SdlRenderer::offscreen(width, height);
}

}  // namespace engine
