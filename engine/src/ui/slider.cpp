/*
 * Keeps a number between two bounds and shows it through the anchors of a fill and a handle. A
 * press or drag becomes a fraction of the width and then a value; setValue clamps it, places the
 * parts and tells listeners only if it changed. update places them every frame, so changed bounds
 * show without a call.
 */
#include "engine/ui/slider.hpp"

#include "engine/scene_object.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

// The bounds may come in either order. NaN and infinities become the lower one.
float Slider::clampValue(float v) const {
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(std::isfinite(v) ? v : lo, lo, hi);
    return wholeNumbers ? std::round(v) : v;
}

void Slider::setValue(float v) {
    const float c = clampValue(v);
    if (c == value_) {
        return;
    }
    value_ = c;
    place();
    onValueChanged.invoke(Value{value_});
}

void Slider::setValueWithoutNotify(float v) {
    value_ = clampValue(v);
    place();
}

float Slider::normalizedValue() const {
    // Reversed bounds work too: from 10 down to 0, a value of 8 gives -2 / -10 = 0.2.
    return maxValue == minValue ? 0.0f : (value_ - minValue) / (maxValue - minValue);
}

void Slider::place() {
    const float t = std::clamp(normalizedValue(), 0.0f, 1.0f);
    if (SceneObject* fill = fillRect.get()) {
        fill->rect().anchorMin.x = 0;
        fill->rect().anchorMax.x = t;
    }
    if (SceneObject* handle = handleRect.get()) {
        handle->rect().anchorMin.x = t;
        handle->rect().anchorMax.x = t;
    }
}

void Slider::update() {
    place();
    if (Graphic* g = targetGraphic.get()) {
        g->setTint(!interactable ? Color{0.8f, 0.8f, 0.8f, 0.5f} : dragging_ ? pressedColor : Color{});
    }
}

void Slider::setFromPointer(const PointerEvent& e) {
    const Canvas* canvas = nullptr;
    const RectGeometry g = rectGeometryOf(object(), &canvas);
    const Vec2 local = e.localPosition(object());
    const float width = g.max.x - g.min.x;
    // An empty rectangle gives no fraction, so the value stays.
    if (width <= 0) {
        return;
    }
    const float t = std::clamp((local.x - g.min.x) / width, 0.0f, 1.0f);
    setValue(lerp(minValue, maxValue, t));
}

void Slider::onPointerDown(const PointerEvent& e) {
    if (!interactable) {
        return;
    }
    dragging_ = true;
    setFromPointer(e);
}

void Slider::onPointerUp(const PointerEvent&) {
    dragging_ = false;
}

void Slider::onDrag(const PointerEvent& e) {
    // Follows only drags that began with an accepted press.
    if (interactable && dragging_) {
        setFromPointer(e);
    }
}

} // namespace engine
