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

    // Input fields: one line with a caret at a byte of the text and a selection behind the glyphs;
    // the text scrolls so the caret stays in view.
    struct EditView {
        bool active = false;
        bool caretOn = false;
        std::size_t caret = 0;                          // byte index
        std::size_t selectionFrom = 0, selectionTo = 0; // bytes; none when equal
        Color caretColor{0.2f, 0.2f, 0.2f, 1};
        Color selectionColor{0.55f, 0.72f, 0.86f, 0.5f};
    };
    void setEditView(const EditView& view) { edit_ = view; }
    // The byte boundary nearest to a point in the rectangle's own frame, where it is drawn.
    std::size_t byteAt(Vec2 local);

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
    void drawEditing(UiPainter& painter, Color color);
    bool layoutEditing(float canvasScale, Vec2& at); // where the visible line starts; false: no text
    float advanceTo(std::size_t byte) const;         // canvas units from the start of the text

    EditView edit_;
    float scroll_ = 0;     // canvas units of the line scrolled out on the left
    float textOrigin_ = 0; // where byte 0 was drawn, in the rectangle's frame
    float drawnScale_ = 1;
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
