// Draws a node tree once through the offscreen SDL renderer and reads pixels back at design points.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/node.h"
#include "engine/render_backends.h"
#include "engine/texture.h"

namespace nodetest {

using Rgb = std::array<int, 3>;
inline constexpr Rgb kBlack{0, 0, 0}, kWhite{255, 255, 255};

struct Frame {
    std::vector<std::uint8_t> rgba;
    int width = 0;
    int height = 0;

    // The pixel covering design point (x, y) of the 800 x 480 output (origin bottom-left).
    Rgb at(float x, float y) const {
        const auto column = static_cast<std::size_t>(x);
        const auto row = static_cast<std::size_t>(static_cast<float>(height) - y);
        const std::size_t i = (row * static_cast<std::size_t>(width) + column) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2]};
    }
    // How many pixels of the design rectangle are not black.
    int litIn(float x0, float y0, float x1, float y1) const {
        int lit = 0;
        for (float y = y0 + 0.5f; y < y1; y += 1)
            for (float x = x0 + 0.5f; x < x1; x += 1)
                if (at(x, y) != kBlack) ++lit;
        return lit;
    }
    int litTotal() const { return litIn(0, 0, static_cast<float>(width), static_cast<float>(height)); }
};

// One frame with only `root` drawn (it need not be in a scene).
inline Frame drawOffscreen(engine::Node& root) {
    Frame frame;
    std::unique_ptr<engine::OutputRenderer> renderer = engine::createOffscreenRenderer(800, 480);
    if (!renderer) return frame;
    renderer->beginFrame();
    root.visit(*renderer, engine::Affine());
    renderer->endFrame();
    renderer->readPixels(frame.rgba, frame.width, frame.height);
    return frame;
}

// A solid opaque texture (autoreleased).
inline engine::Texture* solidTexture(const char* name, int width, int height, Rgb colour = kWhite) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = static_cast<std::uint8_t>(colour[0]);
        rgba[i + 1] = static_cast<std::uint8_t>(colour[1]);
        rgba[i + 2] = static_cast<std::uint8_t>(colour[2]);
        rgba[i + 3] = 255;
    }
    return engine::Texture::createWithPixels(name, width, height, std::move(rgba));
}

}  // namespace nodetest
