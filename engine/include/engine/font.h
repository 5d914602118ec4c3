// Text rasterisation with SDL2_ttf: UTF-8 text in a font, size, colour and alignment, into pixels.
//
// The game's texts are Chinese, so every font name resolves to a CJK-capable file: "arial", the
// default font (an empty name) and any name without a file of its own use WenQuanYi Micro Hei
// (Debian's fonts-wqy-microhei). The resources carry a subset of it, "fonts/wqy-microhei-subset.ttf"
// (the characters the game shows, same glyphs), which comes first; the system file is the fallback.
// Files are searched in the resource root's "fonts/" first, then in the system font directories. Extents depend only on the font file and size (deterministic).
//
// Layout: "\n" starts a new line; "\t" advances to the next multiple of four space widths; lines
// are aligned left, centred or right within the widest line. One line is the font's height tall,
// each further line adds the font's line skip. A text over 4096 pixels on a side is not drawn:
// it measures and renders empty, with a log line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/geometry.h"

namespace engine {

class Texture;

enum class TextAlignment { Left, Center, Right };

struct TextStyle {
    std::string fontName;  // empty: the default font
    int fontSize = 24;     // pixels (= points)
    Color3B color = colors::white;
    TextAlignment alignment = TextAlignment::Center;
};

// Straight-alpha RGBA pixels, rows top first: the colour everywhere, the glyph coverage as alpha.
struct RenderedText {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

namespace Fonts {

inline constexpr const char* kBundledFontFile = "wqy-microhei-subset.ttf";  // under the resource root's fonts/
inline constexpr const char* kDefaultFontFile = "wqy-microhei.ttc";

// The font file a name resolves to; empty when no usable font exists at all (logged once).
// Substituting the default font for a name is logged once per name.
std::string resolve(const std::string& fontName);

Size measure(std::string_view text, const TextStyle& style);
RenderedText render(std::string_view text, const TextStyle& style);

// A new texture (autoreleased) holding the rendered text; never null (empty text: 0 x 0).
Texture* renderTexture(std::string_view text, const TextStyle& style);
// Re-renders into an existing texture (a label whose text changed); bumps its revision.
void renderInto(Texture& texture, std::string_view text, const TextStyle& style);

// System directories searched after the resource root's "fonts/"; tests may replace them.
void setSystemFontDirectories(std::vector<std::string> directories);
const std::vector<std::string>& systemFontDirectories();

// Closes every open font and forgets resolved names (end of the application, tests).
void shutdown();

}  // namespace Fonts
}  // namespace engine
