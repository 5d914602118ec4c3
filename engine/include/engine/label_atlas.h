// Digit labels cut from a glyph sheet: "25.png" with 26 x 32 glyphs from '0', "shuzi_3.png" with
// 21 x 25 glyphs from '0'.
//
// The glyph of a character c is cell (c - first character); cells run left to right, then top to
// bottom across the sheet. A character whose cell lies outside the sheet (or before the first
// character) draws nothing. Content size = characters x glyph width by glyph height. Anchor (0, 0):
// the HUD counts sit with their bottom-left corner at their position; the clock digits set (0.5, 0.5).
#pragma once

#include <string>

#include "engine/node.h"
#include "engine/ref.h"
#include "engine/texture.h"

namespace engine {

class LabelAtlas : public Node {
public:
    ENGINE_CREATE(LabelAtlas)
    // The sheet comes from the texture cache; a missing sheet draws nothing (the cache logs it).
    static LabelAtlas* create(const std::string& text, const std::string& sheetName, int glyphWidth,
                              int glyphHeight, char firstCharacter);

    bool init() override { return true; }
    bool init(const std::string& text, const std::string& sheetName, int glyphWidth, int glyphHeight,
              char firstCharacter);

    const std::string& text() const { return text_; }
    void setString(const std::string& text);
    Texture* sheet() const { return sheet_.get(); }
    Size glyphSize() const { return Size(static_cast<float>(glyphWidth_), static_cast<float>(glyphHeight_)); }
    char firstCharacter() const { return first_; }

    // The sheet cell a character shows, in image pixels; false when it shows nothing.
    bool glyphRect(char character, Rect& out) const;

    void draw(Renderer& renderer, const Affine& toDesign) override;

private:
    std::string text_;
    RefPtr<Texture> sheet_;
    int glyphWidth_ = 0;
    int glyphHeight_ = 0;
    char first_ = '0';
};

}  // namespace engine
