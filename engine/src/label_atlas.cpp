/*
 * Draws a string from a texture cut into equal cells, one byte of text per cell. init() stores the
 * cell size, first character and sheet, then hands the text to setString(), which also sizes the
 * node. While drawing, glyphRect() turns each byte into a source rectangle, and bytes without one
 * are skipped.
 */
#include "engine/label_atlas.h"

#include <algorithm>

#include "engine/log.h"

namespace engine {

LabelAtlas* LabelAtlas::create(const std::string& text, const std::string& sheetName, int glyphWidth,
                               int glyphHeight, char firstCharacter) {
    return createNode<LabelAtlas>(text, sheetName, glyphWidth, glyphHeight, firstCharacter);
}

bool LabelAtlas::init(const std::string& text, const std::string& sheetName, int glyphWidth, int glyphHeight,
                      char firstCharacter) {
    if (glyphWidth <= 0 || glyphHeight <= 0) {
        logWarning("digit label: glyph size %d x %d of \"%s\" is not positive; it draws nothing", glyphWidth, glyphHeight,
            sheetName.c_str());
        // A bad size is clamped, not refused: init() still returns true, and glyphRect() then
        // finds no cell for any character.
        glyphWidth = std::max(glyphWidth, 0);
        glyphHeight = std::max(glyphHeight, 0);
    }
    sheet_ = TextureCache::load(sheetName);
    glyphWidth_ = glyphWidth;
    glyphHeight_ = glyphHeight;
    first_ = firstCharacter;
    text_.clear();
    // Must follow the glyph size fields, because the content size is computed from them.
    setString(text);
    return true;
}

void LabelAtlas::setString(const std::string& text) {
    text_ = text;
    setContentSize(Size(static_cast<float>(text_.size()) * static_cast<float>(glyphWidth_),
                        static_cast<float>(glyphHeight_)));
}

bool LabelAtlas::glyphRect(char character, Rect& out) const {
    if (!sheet_ || glyphWidth_ <= 0 || glyphHeight_ <= 0) return false;
    const int columns = sheet_->width() / glyphWidth_;
    const int rows = sheet_->height() / glyphHeight_;
    // Characters compare as bytes, so a UTF-8 byte above 127 is simply outside the sheet.
    const int cell = static_cast<int>(static_cast<unsigned char>(character)) -
                     static_cast<int>(static_cast<unsigned char>(first_));
    if (cell < 0 || columns <= 0 || cell >= columns * rows) return false;
    // With 16 x 32 cells on a 160 x 64 sheet and '0' first, 'A' is cell 65 - 48 = 17: column 7,
    // row 1, starting at (112, 32).
    out = Rect(static_cast<float>((cell % columns) * glyphWidth_), static_cast<float>((cell / columns) * glyphHeight_),
               static_cast<float>(glyphWidth_), static_cast<float>(glyphHeight_));
    return true;
}

void LabelAtlas::draw(Renderer& renderer, const Affine& toDesign) {
    if (!sheet_ || text_.empty()) return;
    const Size glyph = glyphSize();
    const auto alpha = static_cast<std::uint8_t>(opacity());
    for (std::size_t i = 0; i < text_.size(); ++i) {
        Rect source;
        // The offset comes from the index, so a skipped character still leaves a gap one glyph
        // wide.
        if (!glyphRect(text_[i], source)) continue;
        const Affine at = toDesign * Affine::translation(static_cast<float>(i) * glyph.width, 0);
        renderer.drawTexture(*sheet_, source, glyph, at, alpha, color(), false, false);
    }
}

}  // namespace engine
