#pragma once
// Button: a click (press and release over it) calls its bound operations. While pressed its target
// graphic is tinted; when not interactable it is tinted and clicks do nothing. The target graphic
// defaults to the graphic on the button's own object and can be swapped. Tab gives it the keyboard
// focus (tinted with focusedColor, a light ring drawn around it), and Enter or Space then presses it.

#include "engine/event.hpp"
#include "engine/reflection.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/graphic.hpp"

namespace engine {

class Button : public Component, public PointerHandler {
public:
    bool interactable = true;
    Handle<Graphic> targetGraphic;
    Color normalColor{1, 1, 1, 1};
    Color pressedColor{0.82f, 0.82f, 0.82f, 1};
    Color focusedColor{0.9f, 0.93f, 0.94f, 1};
    Color disabledColor{0.8f, 0.8f, 0.8f, 0.5f};
    float fadeDuration = 0.08f; // seconds for the tint to settle
    ScriptEvent onClick;

    Graphic* graphic() const;
    void setTargetGraphic(Graphic* graphic);
    bool isPressed() const { return pressed_; }
    // Calls the bindings as a click would (debug panel, tests).
    void Click();

    void update() override;
    void onPointerDown(const PointerEvent& e) override;
    void onPointerUp(const PointerEvent& e) override;
    void onPointerClick(const PointerEvent& e) override;
    bool takesTabFocus() const override { return interactable; }
    void onFocus() override { focused_ = true; }
    void onBlur() override { focused_ = false; }
    void onSubmit() override;
    bool hasFocus() const { return focused_; }

    static void reflect(TypeBuilder<Button>& t) {
        t.field("interactable", &Button::interactable)
            .field("targetGraphic", &Button::targetGraphic)
            .field("normalColor", &Button::normalColor)
            .field("pressedColor", &Button::pressedColor)
            .field("disabledColor", &Button::disabledColor)
            .field("focusedColor", &Button::focusedColor)
            .field("fadeDuration", &Button::fadeDuration)
            .field("onClick", &Button::onClick)
            .operation("Click", &Button::Click);
    }

protected:
    void onDisable() override;

private:
    Color wantedTint() const;
    bool pressed_ = false;
    bool focused_ = false;
    Handle<Graphic> tinted_;
};

} // namespace engine
