/*
 * Works out where an object's rectangle lies on its canvas. A RectGeometry pairs a rectangle in
 * the object's own frame with the transform from there to the canvas. rectGeometryOf climbs to the
 * nearest canvas, or to the topmost object if there is none, and layoutChild adds one level at a
 * time on the way back. Nothing is cached, so each query walks the chain again.
 */
#include "engine/ui/rect_geometry.hpp"

#include "engine/render/screen.hpp"
#include "engine/scene_object.hpp"
#include "engine/ui/canvas.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

// The product applies o first and then this, which is why layoutChild puts the parent on the left.
Affine2 Affine2::operator*(const Affine2& o) const {
    return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
            b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
}

Affine2 Affine2::inverse() const {
    const float det = a * d - b * c;
    // A transform with a zero scale has no inverse; the zero result sends every point to the
    // origin.
    if (std::fabs(det) < 1e-12f) {
        return {0, 0, 0, 0, 0, 0};
    }
    const float inv = 1.0f / det;
    Affine2 r{d * inv, -b * inv, -c * inv, a * inv, 0, 0};
    // Undoes the move after the turn and scale are undone: a pure move by (5, 0) becomes one by
    // (-5, 0).
    r.tx = -(r.a * tx + r.c * ty);
    r.ty = -(r.b * tx + r.d * ty);
    return r;
}

std::array<Vec2, 4> RectGeometry::corners() const {
    return {toCanvas.apply(min), toCanvas.apply({min.x, max.y}), toCanvas.apply(max),
            toCanvas.apply({max.x, min.y})};
}

// Testing in the rectangle's own frame makes this hold for rotated ones too. The edges count as
// inside.
bool RectGeometry::contains(Vec2 canvasPoint) const {
    const Vec2 p = toLocal(canvasPoint);
    return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
}

void RectGeometry::canvasBounds(Vec2& lo, Vec2& hi) const {
    const auto c = corners();
    lo = hi = c[0];
    // Under rotation any corner can be the outermost, so all four are compared.
    for (const Vec2& p : c) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
}

RectGeometry layoutChild(const RectGeometry& parent, const SceneObject& child) {
    const Transform& t = child.transform();
    RectGeometry g;
    Vec2 pivotAt{};
    if (child.rect().isRect) {
        const RectData& r = child.rect();
        const Vec2 psize = parent.size();
        const Vec2 anchorLo{parent.min.x + r.anchorMin.x * psize.x, parent.min.y + r.anchorMin.y * psize.y};
        const Vec2 anchorHi{parent.min.x + r.anchorMax.x * psize.x, parent.min.y + r.anchorMax.y * psize.y};
        // Spread anchors stretch with the parent: from 0 to 1 across a width of 200 with a
        // sizeDelta of -20 gives 180. Anchors at one point leave sizeDelta alone as the size.
        const Vec2 size = (anchorHi - anchorLo) + r.sizeDelta;
        pivotAt = Vec2{lerp(anchorLo.x, anchorHi.x, r.pivot.x), lerp(anchorLo.y, anchorHi.y, r.pivot.y)} +
                  r.anchoredPosition;
        // The pivot becomes the origin, so rotation and scale turn about it. A width of 180 with
        // the pivot at 0.5 runs from -90 to 90.
        g.min = {-r.pivot.x * size.x, -r.pivot.y * size.y};
        g.max = {(1 - r.pivot.x) * size.x, (1 - r.pivot.y) * size.y};
    } else {
        // A plain object keeps its parent's rectangle, placed at its position.
        g.min = parent.min;
        g.max = parent.max;
    }
    constexpr float toRad = std::numbers::pi_v<float> / 180.0f;
    const float angle = t.localEulerAngles.z * toRad;
    const float cs = std::cos(angle), sn = std::sin(angle);
    // Scales first, then rotates, then moves the origin to its place in the parent.
    const Affine2 local{cs * t.localScale.x, sn * t.localScale.x,           -sn * t.localScale.y,
                        cs * t.localScale.y, pivotAt.x + t.localPosition.x, pivotAt.y + t.localPosition.y};
    g.toCanvas = parent.toCanvas * local;
    return g;
}

RectGeometry rectGeometryOf(const SceneObject& object, const Canvas** canvasOut) {
    if (const auto* canvas = object.getComponent<Canvas>()) {
        if (canvasOut) {
            *canvasOut = canvas;
        }
        return canvas->rootGeometry();
    }
    if (!object.parent()) {
        if (canvasOut) {
            *canvasOut = nullptr;
        }
        RectGeometry root;
        root.max = {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
        return layoutChild(root, object);
    }
    return layoutChild(rectGeometryOf(*object.parent(), canvasOut), object);
}

bool screenCentreOf(const SceneObject& object, Vec2& pixels) {
    if (!object.rect().isRect) {
        return false;
    }
    const Canvas* canvas = nullptr;
    const auto g = rectGeometryOf(object, &canvas);
    // On failure pixels is left as it was.
    if (!canvas) {
        return false;
    }
    pixels = canvas->canvasToScreen(g.toCanvas.apply((g.min + g.max) * 0.5f));
    return true;
}

} // namespace engine
