/*
 * Fades a graphic's tint toward a colour chosen from the button's state and invokes onClick on a
 * click or submit. The pointer events only set pressed_; update() reads it and moves the tint one
 * step, keeping the tinted graphic in tinted_ so that a replaced one can be reset.
 */
#include "engine/ui/button.hpp"

#include "engine/scene_object.hpp"
#include "engine/time.hpp"

#include <algorithm>

namespace engine {

Graphic* Button::graphic() const {
    if (Graphic* g = targetGraphic.get()) {
        return g;
    }
    return object().getComponent<Graphic>();
}

void Button::setTargetGraphic(Graphic* g) {
    targetGraphic = Handle<Graphic>(g);
}

void Button::Click() {
    onClick.invoke();
}

Color Button::wantedTint() const {
    if (!interactable) {
        return disabledColor;
    }
    // Pressed wins over focused, and the interactable test above wins over both.
    return pressed_ ? pressedColor : focused_ ? focusedColor : normalColor;
}

void Button::update() {
    Graphic* g = graphic();
    if (Graphic* old = tinted_.get(); old && old != g) {
        old->setTint({1, 1, 1, 1}); // a swapped-out graphic loses the button's look
    }
    tinted_ = Handle<Graphic>(g);
    if (!g) {
        return;
    }
    const Color want = wantedTint();
    // Linear steps: the tint settles exactly within the fade duration.
    const float step = fadeDuration > 0 ? Time::deltaTime() / fadeDuration : 1.0f;
    // With a fadeDuration of 0.1 and a frame of 0.02 the step is 0.2: a channel going from 1 to
    // 0.5 passes 0.8 and 0.6, then stops at 0.5 because min and max forbid overshoot.
    auto toward = [step](float from, float to) {
        return from < to ? std::min(to, from + step) : std::max(to, from - step);
    };
    const Color now = g->tint();
    g->setTint({toward(now.r, want.r), toward(now.g, want.g), toward(now.b, want.b), toward(now.a, want.a)});
}

void Button::onDisable() {
    pressed_ = false;
    if (Graphic* g = graphic()) {
        // The resting colour is set at once, without a fade.
        g->setTint(interactable ? normalColor : disabledColor);
    }
}

void Button::onPointerDown(const PointerEvent&) {
    pressed_ = interactable;
}

void Button::onPointerUp(const PointerEvent&) {
    pressed_ = false;
}

void Button::onSubmit() {
    if (interactable && isActiveAndEnabled()) {
        onClick.invoke();
    }
}

void Button::onPointerClick(const PointerEvent&) {
    if (interactable && isActiveAndEnabled()) {
        onClick.invoke();
    }
}

} // namespace engine
