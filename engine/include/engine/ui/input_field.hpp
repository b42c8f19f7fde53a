#pragma once
// InputField: one line of typed text a person can edit. A press gives it the keyboard focus (the
// platform's text input turns on) and puts the caret where it landed; a drag or Shift+press selects.
// Keys: Left/Right move by a character (Ctrl: by a word), Home/End to the ends, Shift with any of
// them selects, Backspace/Delete remove the selection or the character before/after the caret
// (held: they repeat, as arrows do), Ctrl+A selects all, Ctrl+X/C/V cut, copy and paste through
// the system clipboard. Typing replaces the selection. Return or Escape or a press elsewhere ends the
// editing; Tab moves on to the next field or button. A blinking caret shows the focus; the
// placeholder shows while the text is empty. Its background is its target graphic.

#include "engine/event.hpp"
#include "engine/reflection.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/graphic.hpp"

#include <map>
#include <string>

namespace engine {

class Text;

class InputField : public Component, public PointerHandler {
public:
    Handle<Text> textComponent;
    Handle<Graphic> placeholder;
    Handle<Graphic> targetGraphic; // the background
    int characterLimit = 0;        // characters (not bytes); 0: no limit
    bool interactable = true;
    Color caretColor{0.25f, 0.3f, 0.32f, 1};
    Color selectionColor{0.55f, 0.72f, 0.86f, 0.5f};
    ScriptEvent onValueChanged; // with the text
    ScriptEvent onEndEdit;      // with the text, when the focus leaves

    const std::string& text() const { return text_; }
    void setText(const std::string& text); // the caret goes to the end
    bool isFocused() const { return focused_; }
    void Focus();
    void Blur();

    // Bytes of the text: the caret and the other end of the selection (equal: none).
    std::size_t caret() const { return caret_; }
    std::size_t selectionAnchor() const { return anchor_; }
    std::string selectedText() const;
    void select(std::size_t anchor, std::size_t caret);

    Color backgroundColor() const;
    void setBackgroundColor(Color c);

    void update() override;
    bool wantsFocus() const override { return interactable; }
    bool handlesDrag() const override { return interactable; }
    void onFocus() override;
    void onBlur() override;
    void onPointerDown(const PointerEvent& e) override;
    void onBeginDrag(const PointerEvent& e) override { onDrag(e); }
    void onDrag(const PointerEvent& e) override;

    static void reflect(TypeBuilder<InputField>& t) {
        t.field("text", &InputField::text_)
            .field("textComponent", &InputField::textComponent)
            .field("placeholder", &InputField::placeholder)
            .field("targetGraphic", &InputField::targetGraphic)
            .field("characterLimit", &InputField::characterLimit)
            .field("interactable", &InputField::interactable)
            .field("caretColor", &InputField::caretColor)
            .field("selectionColor", &InputField::selectionColor)
            .field("onValueChanged", &InputField::onValueChanged)
            .field("onEndEdit", &InputField::onEndEdit)
            .operation("Focus", &InputField::Focus)
            .operation("SetText", &InputField::setText);
    }

protected:
    void start() override;
    void onDisable() override;

private:
    void applyKeys();
    void applyTyping();
    bool fires(std::int32_t key); // pressed now, or held long enough to repeat
    void replaceSelection(const std::string& with);
    void moveCaret(std::size_t to, bool extend);
    void changed(std::string text, std::size_t caret);
    std::size_t byteUnder(const PointerEvent& e);
    void show();

    std::string text_;
    std::size_t caret_ = 0;
    std::size_t anchor_ = 0;
    bool focused_ = false;
    double focusedAt_ = 0;
    std::map<std::int32_t, double> heldSince_, lastRepeat_;
};

// UTF-8 helpers shared by text entry.
std::size_t utf8Length(const std::string& s);
void appendUtf8(std::string& s, std::int32_t codepoint);
// The byte boundary before or after a position (a whole character away).
std::size_t utf8Previous(const std::string& s, std::size_t at);
std::size_t utf8Next(const std::string& s, std::size_t at);

} // namespace engine
