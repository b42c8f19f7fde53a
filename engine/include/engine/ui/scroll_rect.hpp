#pragma once
// ScrollRect: a vertically scrolling list. Its own rectangle is the viewport (children are clipped
// to it); content is a child rectangle, usually anchored at the top, taller than the viewport. A
// drag moves the content, a flick keeps it moving and slowing down, and pulled past either end it
// springs back. A mouse wheel scrolls it too.

#include "engine/reflection.hpp"
#include "engine/ui/event_system.hpp"

namespace engine {

class ScrollRect : public Component, public PointerHandler, public ClipsChildren {
public:
    Handle<SceneObject> content;
    bool inertia = true;
    float decelerationRate = 0.135f; // share of the speed left after one second
    float elasticity = 0.1f;         // seconds to spring back
    float wheelStep = 60;            // canvas units per wheel notch

    // 0 at the top, 1 at the bottom of the content.
    float verticalPosition() const;
    void setVerticalPosition(float position);
    float velocity() const { return velocity_; }

    void update() override;
    bool handlesPress() const override { return false; }
    bool handlesDrag() const override { return true; }
    void onBeginDrag(const PointerEvent& e) override;
    void onDrag(const PointerEvent& e) override;
    void onEndDrag(const PointerEvent& e) override;
    void onScroll(const PointerEvent& e, float amount) override;

    static void reflect(TypeBuilder<ScrollRect>& t) {
        t.field("content", &ScrollRect::content)
            .field("inertia", &ScrollRect::inertia)
            .field("decelerationRate", &ScrollRect::decelerationRate)
            .field("elasticity", &ScrollRect::elasticity)
            .field("wheelStep", &ScrollRect::wheelStep);
    }

private:
    // How far the content's top is from where it may rest (0 inside the allowed range), and the range.
    float overshoot(float& range) const;
    float canvasScale() const;
    float dragStartY_ = 0;
    float contentStartY_ = 0;
    float velocity_ = 0; // canvas units per second
    float lastDragY_ = 0;
    bool dragging_ = false;
};

} // namespace engine
