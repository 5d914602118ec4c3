// Text labels: UTF-8 text in a font, size, colour and horizontal alignment, possibly several lines.
//
// The text is rendered (font.h) into the label's own texture whenever the text, font, size or
// alignment change; the content size is the rendered extent, so it is right as soon as a setter
// returns (the loading label centres itself on its own width). The colour is the node colour: the
// glyphs are rendered white and tinted when drawn, so a colour change costs no re-render.
// Anchor (0.5, 0.5). Opacity fades the whole label.
#pragma once

#include <string>

#include "engine/font.h"
#include "engine/node.h"
#include "engine/ref.h"

namespace engine {

class Texture;

class Label : public Node {
public:
    ENGINE_CREATE(Label)
    static Label* create(const std::string& text, const std::string& fontName, int fontSize,
                         TextAlignment alignment = TextAlignment::Center);

    Label();
    bool init() override;
    bool init(const std::string& text, const std::string& fontName, int fontSize,
              TextAlignment alignment = TextAlignment::Center);

    const std::string& text() const { return text_; }
    void setText(const std::string& text);
    // An empty name is the default font; a name without a file falls back to it (font.h).
    const std::string& fontName() const { return style_.fontName; }
    void setFontName(const std::string& fontName);
    int fontSize() const { return style_.fontSize; }
    // Sizes below 1 become 1.
    void setFontSize(int size);
    TextAlignment alignment() const { return style_.alignment; }
    void setAlignment(TextAlignment alignment);
    // The node colour under its text name.
    const Color3B& textColor() const { return color(); }
    void setTextColor(const Color3B& color) { setColor(color); }

    // The rendered text (null before the first render); for tests and screenshots.
    Texture* texture() const { return texture_.get(); }

    void draw(Renderer& renderer, const Affine& toDesign) override;

private:
    void rerender();

    std::string text_;
    TextStyle style_;
    RefPtr<Texture> texture_;
};

}  // namespace engine
