// A renderer that draws nothing: pure logic tests and headless runs without screenshots.
#pragma once

#include "engine/renderer.h"

namespace engine {

class NullRenderer : public Renderer {
public:
    void setViewport(const Viewport& viewport) override { viewport_ = viewport; }
    const Viewport& viewport() const override { return viewport_; }
    void beginFrame() override { ++frames_; }
    void endFrame() override {}
    void drawTexture(const Texture&, const Rect&, Size, const Affine&, std::uint8_t, Color3B, bool, bool) override {}
    void fillRect(Size, const Affine&, Color4B) override {}
    void pushClip(const Rect&) override {}
    void popClip() override {}
    void beginCapture(int) override {}
    void endCapture() override {}
    void drawCapture(int, const Rect&, std::uint8_t) override {}
    bool readPixels(std::vector<std::uint8_t>&, int&, int&) override { return false; }

    // Frames begun, so tests can tell whether drawing ran.
    unsigned long long framesDrawn() const { return frames_; }

private:
    Viewport viewport_;
    unsigned long long frames_ = 0;
};

}  // namespace engine
