#pragma once
// InputField: one line of typed text. A press gives it the keyboard focus (the platform's text
// input turns on), typed characters are added at the end, Backspace removes the last one (held:
// repeats), Return or Escape or a press elsewhere ends the editing. A blinking caret shows the
// focus; the placeholder shows while the text is empty. Its background is its target graphic.

#include "engine/event.hpp"
#include "engine/reflection.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/graphic.hpp"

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
    ScriptEvent onValueChanged; // with the text
    ScriptEvent onEndEdit;      // with the text, when the focus leaves

    const std::string& text() const { return text_; }
    void setText(const std::string& text);
    bool isFocused() const { return focused_; }
    void Focus();
    void Blur();

    Color backgroundColor() const;
    void setBackgroundColor(Color c);

    void update() override;
    bool wantsFocus() const override { return interactable; }
    void onFocus() override;
    void onBlur() override;

    static void reflect(TypeBuilder<InputField>& t) {
        t.field("text", &InputField::text_)
            .field("textComponent", &InputField::textComponent)
            .field("placeholder", &InputField::placeholder)
            .field("targetGraphic", &InputField::targetGraphic)
            .field("characterLimit", &InputField::characterLimit)
            .field("interactable", &InputField::interactable)
            .field("caretColor", &InputField::caretColor)
            .field("onValueChanged", &InputField::onValueChanged)
            .field("onEndEdit", &InputField::onEndEdit)
            .operation("Focus", &InputField::Focus)
            .operation("SetText", &InputField::setText);
    }

protected:
    void start() override;
    void onDisable() override;

private:
    void applyTyping();
    void show();
    bool removeLast();

    std::string text_;
    bool focused_ = false;
    double focusedAt_ = 0;
    double backspaceSince_ = -1;
    double lastRepeat_ = 0;
};

// UTF-8 helpers shared by text entry.
std::size_t utf8Length(const std::string& s);
void appendUtf8(std::string& s, std::int32_t codepoint);

} // namespace engine
