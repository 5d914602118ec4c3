/*
 * Draws a string by rendering it into a texture and then drawing that texture as one rectangle.
 * The setters return early when a value has not changed; otherwise they store it and call
 * rerender(), which also resets the content size so that the node's box follows the text. Drawing
 * reads only the texture already made, so a new style field needs the same store-then-rerender
 * step to show up.
 */
#include "engine/label.h"

#include <algorithm>

#include "engine/texture.h"

namespace engine {

Label* Label::create(const std::string& text, const std::string& fontName, int fontSize, TextAlignment alignment) {
    return createNode<Label>(text, fontName, fontSize, alignment);
}

Label::Label() { setAnchor(Point(0.5f, 0.5f)); }

bool Label::init() { return init("", "", TextStyle{}.fontSize); }

bool Label::init(const std::string& text, const std::string& fontName, int fontSize, TextAlignment alignment) {
    text_ = text;
    style_.fontName = fontName;
    // A size of 0 or -5 becomes 1. setFontSize() clamps before it compares, so asking for 0 on a
    // label of size 1 does no work.
    style_.fontSize = std::max(fontSize, 1);
    style_.alignment = alignment;
    // White glyphs: the node colour tints them when drawn.
    style_.color = colors::white;
    rerender();
    return true;
}

void Label::setText(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    rerender();
}

void Label::setFontName(const std::string& fontName) {
    if (fontName == style_.fontName) return;
    style_.fontName = fontName;
    rerender();
}

void Label::setFontSize(int size) {
    size = std::max(size, 1);
    if (size == style_.fontSize) return;
    style_.fontSize = size;
    rerender();
}

void Label::setAlignment(TextAlignment alignment) {
    if (alignment == style_.alignment) return;
    style_.alignment = alignment;
    rerender();
}

// An existing texture is redrawn in place rather than replaced, so its size has to be read again
// after each pass.
void Label::rerender() {
    if (texture_)
        Fonts::renderInto(*texture_, text_, style_);
    else
        texture_ = Fonts::renderTexture(text_, style_);
    setContentSize(texture_->size());
}

void Label::draw(Renderer& renderer, const Affine& toDesign) {
    if (!texture_ || texture_->width() == 0 || texture_->height() == 0) return;
    const Size size = texture_->size();
    renderer.drawTexture(*texture_, Rect(Point(), size), size, toDesign, static_cast<std::uint8_t>(opacity()),
                         color(), false, false);
}

}  // namespace engine
