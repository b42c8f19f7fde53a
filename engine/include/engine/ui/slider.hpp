#pragma once
// Slider: a value between min and max (0 and 1 by default) set by pressing or dragging along its
// rectangle. The fill rectangle stretches from the left to the value and the handle sits at it.
// Changing the value calls the value-changed bindings with the new value; setting the same value
// again calls nothing.

#include "engine/event.hpp"
#include "engine/reflection.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/graphic.hpp"

namespace engine {

class Slider : public Component, public PointerHandler {
public:
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    bool interactable = true;
    Handle<SceneObject> fillRect;
    Handle<SceneObject> handleRect;
    Handle<Graphic> targetGraphic; // tinted while dragged (usually the handle)
    Color pressedColor{0.85f, 0.85f, 0.85f, 1};
    ScriptEvent onValueChanged;

    float value() const { return value_; }
    void setValue(float v);
    void setValueWithoutNotify(float v);
    float normalizedValue() const;

    void update() override;
    bool handlesDrag() const override { return true; }
    void onPointerDown(const PointerEvent& e) override;
    void onPointerUp(const PointerEvent& e) override;
    void onDrag(const PointerEvent& e) override;

    static void reflect(TypeBuilder<Slider>& t) {
        t.field("value", &Slider::value_)
            .field("minValue", &Slider::minValue)
            .field("maxValue", &Slider::maxValue)
            .field("wholeNumbers", &Slider::wholeNumbers)
            .field("interactable", &Slider::interactable)
            .field("fillRect", &Slider::fillRect)
            .field("handleRect", &Slider::handleRect)
            .field("targetGraphic", &Slider::targetGraphic)
            .field("pressedColor", &Slider::pressedColor)
            .field("onValueChanged", &Slider::onValueChanged)
            .operation("SetValue", &Slider::setValue);
    }

private:
    float clampValue(float v) const;
    void setFromPointer(const PointerEvent& e);
    void place();
    float value_ = 0;
    bool dragging_ = false;
};

} // namespace engine
