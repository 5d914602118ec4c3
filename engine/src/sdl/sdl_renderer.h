// SDL2 renderer backend: one class for the window and the offscreen surface.
//
// A textured quad is mapped to the output by its four transformed corners, then drawn by the
// cheapest SDL call that shows it exactly: a copy (with copy flips) when it stays upright, a rotated
// copy when it is a rotated rectangle, two textured triangles when it is sheared (or far larger
// than the output, which SDL's copies would stage in a huge scratch picture). Uploaded copies
// of textures are keyed by Texture::id() and refreshed when the revision changes; copies unused for
// a while are dropped, since a texture's id is never reused.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/render_backends.h"

namespace engine {

class SdlRenderer final : public OutputRenderer {
public:
    static std::unique_ptr<SdlRenderer> forWindow(SDL_Window* window);
    static std::unique_ptr<SdlRenderer> offscreen(int width, int height);
    ~SdlRenderer() override;

    void setViewport(const Viewport& viewport) override;
    const Viewport& viewport() const override { return viewport_; }

    void beginFrame() override;
    void endFrame() override;

    void drawTexture(const Texture& texture, const Rect& source, Size size, const Affine& toDesign,
                     std::uint8_t opacity, Color3B tint, bool flipX, bool flipY) override;
    void fillRect(Size size, const Affine& toDesign, Color4B color) override;
    void drawTriangles(const Texture& texture, const TexturedVertex* vertices, std::size_t count,
                       const Affine& toDesign, std::uint8_t opacity, Color3B tint) override;

    void pushClip(const Rect& designRect) override;
    void popClip() override;

    void beginCapture(int slot) override;
    void endCapture() override;
    void drawCapture(int slot, const Rect& designRect, std::uint8_t opacity) override;

    bool readPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) override;

    int outputWidth() const override { return outputWidth_; }
    int outputHeight() const override { return outputHeight_; }
    bool isOffscreen() const override { return surface_ != nullptr; }
    void setKeepLastFrame(bool keep) override;

    // Uploaded texture copies currently held (tests check that they are reused and dropped).
    std::size_t uploadCount() const { return uploads_.size(); }

private:
    struct Upload {
        SDL_Texture* texture = nullptr;
        std::uint64_t revision = 0;
        int width = 0;
        int height = 0;
        std::uint64_t lastUsedFrame = 0;
    };

    SdlRenderer() = default;
    bool createSoftware(int width, int height);
    void destroyDeviceObjects();
    void refreshOutputSize();
    SDL_Texture* uploadFor(const Texture& texture);
    void evictStaleUploads();
    SDL_Texture* captureTexture(int slot);

    SDL_FPoint toOutput(Point design) const;
    SDL_Rect designRectToOutput(const Rect& rect) const;
    SDL_Rect designArea() const;
    void applyClip();
    bool clipIsEmpty() const;
    // True when the vertices' bounding box misses the current clip (nothing would be drawn).
    bool outsideClip(const SDL_Vertex* vertices, int count) const;
    void readBackWindow();

    SDL_Window* window_ = nullptr;
    SDL_Surface* surface_ = nullptr;  // offscreen only
    SDL_Renderer* renderer_ = nullptr;
    int outputWidth_ = 0;
    int outputHeight_ = 0;
    Viewport viewport_;
    bool viewportSet_ = false;

    std::unordered_map<std::uint64_t, Upload> uploads_;
    std::vector<std::uint8_t> convertBuffer_;
    std::uint64_t frame_ = 0;

    std::vector<SDL_Rect> clips_;  // output pixels, each already intersected with the one below
    SDL_Texture* captures_[2] = {nullptr, nullptr};
    int captureWidth_ = 0;
    int captureHeight_ = 0;
    int capturing_ = -1;

    // Window: the last frame is read back (lastFrame_) only while keeping is on. Offscreen: the
    // surface itself holds it between endFrame and the next beginFrame.
    bool keepLastFrame_ = false;
    bool frameOnSurface_ = false;
    std::vector<std::uint8_t> lastFrame_;
    int lastFrameWidth_ = 0;
    int lastFrameHeight_ = 0;
};

}  // namespace engine
