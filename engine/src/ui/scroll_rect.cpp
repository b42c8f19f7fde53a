/*
 * Scrolls a content object vertically by moving its anchoredPosition.y. overshoot measures how far
 * the content's top edge is outside its permitted range, and the drag, wheel and frame code use
 * that to dampen, stop or pull back. Dragging keeps a running velocity; update stays out of the
 * way until onEndDrag, then springs the content back or lets it coast.
 */
#include "engine/ui/scroll_rect.hpp"

#include "engine/scene_object.hpp"
#include "engine/time.hpp"
#include "engine/ui/canvas.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

// Dividing pointer positions by this turns them into canvas units, so the content keeps pace with
// the pointer at any scale.
float ScrollRect::canvasScale() const {
    const Canvas* canvas = nullptr;
    rectGeometryOf(object(), &canvas);
    return canvas ? canvas->scaleFactor() : 1.0f;
}

// Zero inside the range, negative when the content hangs below the top of the view, positive when
// it is past the end. For a view from 0 to 100 and content 300 high, range is 200 and the top may
// lie between 100 and 300: 320 gives 20, 90 gives -10.
float ScrollRect::overshoot(float& range) const {
    range = 0;
    SceneObject* c = content.get();
    if (!c) {
        return 0;
    }
    RectGeometry view;
    const RectGeometry own = rectGeometryOf(object());
    // Only the bounds are taken over, so the content is measured in the view's own frame and not
    // on the canvas.
    view.min = own.min;
    view.max = own.max;
    const RectGeometry g = layoutChild(view, *c);
    // The content's top edge in the viewport's frame (ignoring the content's own rotation).
    const float top = g.toCanvas.ty + g.max.y * g.toCanvas.d;
    const float height = (g.max.y - g.min.y) * g.toCanvas.d;
    range = std::max(0.0f, height - (view.max.y - view.min.y));
    const float lo = view.max.y, hi = view.max.y + range;
    if (top < lo) {
        return top - lo;
    }
    if (top > hi) {
        return top - hi;
    }
    return 0;
}

float ScrollRect::verticalPosition() const {
    float range = 0;
    const float over = overshoot(range);
    SceneObject* c = content.get();
    if (!c || range <= 0) {
        return 0;
    }
    // Distance scrolled from the top resting place.
    const RectGeometry own = rectGeometryOf(object());
    RectGeometry view;
    view.min = own.min;
    view.max = own.max;
    const RectGeometry g = layoutChild(view, *c);
    const float top = g.toCanvas.ty + g.max.y * g.toCanvas.d;
    (void)over;
    return std::clamp((top - view.max.y) / range, 0.0f, 1.0f);
}

void ScrollRect::setVerticalPosition(float position) {
    float range = 0;
    overshoot(range);
    SceneObject* c = content.get();
    if (!c) {
        return;
    }
    const float now = verticalPosition();
    // Adds the difference from the current position, so the content's anchors do not matter. With
    // a range of 200, going from 0.25 to 0.5 adds 50.
    c->rect().anchoredPosition.y += (std::clamp(position, 0.0f, 1.0f) - now) * range;
    velocity_ = 0;
}

void ScrollRect::onBeginDrag(const PointerEvent& e) {
    SceneObject* c = content.get();
    if (!c) {
        return;
    }
    dragging_ = true;
    velocity_ = 0;
    dragStartY_ = lastDragY_ = e.position.y / canvasScale();
    contentStartY_ = c->rect().anchoredPosition.y;
}

void ScrollRect::onDrag(const PointerEvent& e) {
    SceneObject* c = content.get();
    if (!c || !dragging_) {
        return;
    }
    const float y = e.position.y / canvasScale();
    // Taken from the start of the drag, not from the last event, so the damping below does not
    // build up.
    float wanted = contentStartY_ + (y - dragStartY_);
    c->rect().anchoredPosition.y = wanted;
    float range = 0;
    const float over = overshoot(range);
    if (over != 0) {
        // Past an end the list follows the finger less and less.
        const float viewHeight = std::max(1.0f, rectGeometryOf(object()).size().y);
        // Grows ever more slowly and stays below the view height: with a view 110 high, 200 past
        // the end shows as 55.
        const float damped = (1 - 1 / (std::fabs(over) * 0.55f / viewHeight + 1)) * viewHeight;
        c->rect().anchoredPosition.y = wanted - over + std::copysign(damped, over);
    }
    const float dt = std::max(Time::deltaTime(), 1e-4f);
    // Half old and half new speed, to smooth uneven events. The floor on dt avoids dividing by
    // zero.
    velocity_ = lerp(velocity_, (y - lastDragY_) / dt, 0.5f);
    lastDragY_ = y;
}

void ScrollRect::onEndDrag(const PointerEvent&) {
    dragging_ = false;
    if (!inertia) {
        velocity_ = 0;
    }
}

void ScrollRect::onScroll(const PointerEvent&, float amount) {
    SceneObject* c = content.get();
    if (!c) {
        return;
    }
    c->rect().anchoredPosition.y -= amount * wheelStep;
    float range = 0;
    const float over = overshoot(range);
    c->rect().anchoredPosition.y -= over; // the wheel stops at the ends
    velocity_ = 0;
}

void ScrollRect::update() {
    SceneObject* c = content.get();
    if (!c || dragging_) {
        return;
    }
    const float dt = Time::deltaTime();
    float range = 0;
    const float over = overshoot(range);
    if (over != 0) {
        // Spring back: most of the way in `elasticity` seconds, without overshooting.
        const float k = elasticity > 0 ? std::min(1.0f, dt / elasticity) : 1.0f;
        float step = over * k;
        // Shares of the rest alone would never quite arrive, so the last half unit is taken at
        // once.
        if (std::fabs(over) < 0.5f) {
            step = over;
        }
        c->rect().anchoredPosition.y -= step;
        velocity_ = 0;
        return;
    }
    if (std::fabs(velocity_) > 1) {
        c->rect().anchoredPosition.y += velocity_ * dt;
        // The rate is what remains of the speed after one second, whatever the frame rate: with
        // 0.25, half a second leaves half.
        velocity_ *= std::pow(decelerationRate, dt);
    } else {
        velocity_ = 0;
    }
}

} // namespace engine
