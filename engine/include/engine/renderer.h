// The drawing interface the node tree is drawn through.
//
// Node drawing computes a 2D affine transform from a node's local space (its content box, origin
// at the bottom-left, y up) to design space (800 x 480, origin bottom-left, y up). Backends map
// design space to their output through the viewport of the resolution policy.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/geometry.h"

namespace engine {

class Texture;

// One corner of a textured triangle: a point in local space and the texture pixel shown there
// (texture pixels, origin top-left, y down).
struct TexturedVertex {
    Point local;
    Point texel;
};

// x' = a*x + c*y + tx ; y' = b*x + d*y + ty
struct Affine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static Affine translation(float x, float y) { return {1, 0, 0, 1, x, y}; }
    Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // this * other: apply `other` first, then this.
    Affine operator*(const Affine& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d,
                a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
};

// Where design space lands in the output, in output pixels (origin top-left).
struct Viewport {
    float x = 0, y = 0;          // offset of the design area's top-left corner
    float scaleX = 1, scaleY = 1; // output pixels per design point
    int outputWidth = 800, outputHeight = 480;
};

enum class ResolutionPolicy { LetterBox, Stretch };

// Viewport of the design area (designWidth x designHeight) on a frame of pixels: letter-box (one
// uniform scale, centred, bars outside) or stretch (separate scales filling the frame).
Viewport computeViewport(int frameWidth, int frameHeight, ResolutionPolicy policy,
                         float designWidth = kDesignWidth, float designHeight = kDesignHeight);

class Renderer {
public:
    virtual ~Renderer() = default;

    virtual void setViewport(const Viewport& viewport) = 0;
    virtual const Viewport& viewport() const = 0;

    // Starts a frame: clears the output (letter-box bars included) to black.
    virtual void beginFrame() = 0;
    virtual void endFrame() = 0;

    // Draws `source` (texture pixels, origin top-left, y down) stretched over the local rectangle
    // (0, 0, size.width, size.height) under `toDesign`.
    virtual void drawTexture(const Texture& texture, const Rect& source, Size size, const Affine& toDesign,
                             std::uint8_t opacity, Color3B tint, bool flipX, bool flipY) = 0;
    // Fills the local rectangle (0, 0, size) under `toDesign`.
    virtual void fillRect(Size size, const Affine& toDesign, Color4B color) = 0;
    // Draws `count` / 3 textured triangles (three vertices each) under `toDesign`; the radial
    // progress node's pie. Backends that keep no pixels may leave it empty.
    virtual void drawTriangles(const Texture& texture, const TexturedVertex* vertices, std::size_t count,
                               const Affine& toDesign, std::uint8_t opacity, Color3B tint) {
        (void)texture, (void)vertices, (void)count, (void)toDesign, (void)opacity, (void)tint;
    }

    // Clipping in design space; nested clips intersect.
    virtual void pushClip(const Rect& designRect) = 0;
    virtual void popClip() = 0;

    // Offscreen capture for transitions: draws between begin/end go to slot 0 or 1 (cleared to
    // transparent), then drawCapture copies a design-space part of the slot back to the output.
    virtual void beginCapture(int slot) = 0;
    virtual void endCapture() = 0;
    virtual void drawCapture(int slot, const Rect& designRect, std::uint8_t opacity) = 0;

    // Between frames: the last finished frame as RGBA rows (top first); false when the backend
    // keeps no pixels.
    virtual bool readPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) = 0;
};

}  // namespace engine
