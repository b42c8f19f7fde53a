#pragma once
// Text: a UTF-8 string drawn with SDL2_ttf, sized in canvas units and rendered at the window's pixel
// size so it stays sharp; alignment within the rectangle and word wrapping at its width. Fonts come
// with the content, never from the system: a family name is looked up in the content folder's
// fonts/fonts.json (the built content has "Sans", "Sans Light", "Sans Bold", "Serif",
// "Serif Italic" and "Mono"), or the font is a .ttf / .otf path inside the content folder. A family
// the content lacks is logged once and drawn in the default family.

#include "engine/render/texture.hpp"
#include "engine/ui/graphic.hpp"

#include <string>

struct _TTF_Font;

namespace engine {

enum class TextAnchor {
    UpperLeft = 0,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

class Text : public Graphic {
public:
    Text() = default;
    ~Text() override;

    const std::string& text() const { return text_; }
    void setText(std::string text) { text_ = std::move(text); }

    std::string font = "Sans";
    float fontSize = 48; // canvas units
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool wrap = true;

    // Input fields: a caret after the last character, and the end kept in view on one line.
    void setCaret(bool visible, Color color = {0.2f, 0.2f, 0.2f, 1}) {
        caretVisible_ = visible;
        caretColor_ = color;
    }
    void setKeepEndVisible(bool on) { keepEndVisible_ = on; }

    // Size in canvas units of the text as last rendered (0 before the first draw).
    Vec2 renderedSize() const { return renderedSize_; }

    void draw(UiPainter& painter) override;

    static void reflect(TypeBuilder<Text>& t) {
        reflectGraphic(t);
        t.field("text", &Text::text_)
            .field("font", &Text::font)
            .field("fontSize", &Text::fontSize)
            .field("alignment", &Text::alignment)
            .field("wrap", &Text::wrap);
    }

private:
    bool render(float canvasScale, int wrapPixels);

    std::string text_;
    TexturePtr texture_;
    std::string renderedText_;
    std::string renderedFont_;
    int renderedPixelSize_ = 0;
    int renderedWrap_ = -1;
    TextAnchor renderedAlignment_ = TextAnchor::MiddleCenter;
    Vec2 renderedSize_{};
    bool caretVisible_ = false;
    Color caretColor_{};
    bool keepEndVisible_ = false;
};

// The font files behind the names above; fonts open once per size and stay open (closeAll also
// forgets the family table, so a new content folder is read afresh).
class Fonts {
public:
    static _TTF_Font* get(const std::string& name, int pixelSize);
    static std::string fileFor(const std::string& name); // empty when unknown
    static bool resolves(const std::string& name);       // a family or file the content has
    static std::string defaultFamily();
    static void closeAll();
};

} // namespace engine
