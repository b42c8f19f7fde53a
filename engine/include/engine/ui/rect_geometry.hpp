#pragma once
// Where a user-interface rectangle lies on its canvas. A rectangle is laid out inside its parent's:
// anchors pick a sub-rectangle of the parent, the size adds to it, the pivot sits at the anchored
// position (plus the transform's local x, y), and rotation about z and scale turn and grow it about
// the pivot. Canvas units: 0,0 at the bottom left of the canvas.

#include "engine/math.hpp"

#include <array>

namespace engine {

class SceneObject;
class Canvas;

// 2D affine map: (x, y) -> (a x + c y + tx, b x + d y + ty).
struct Affine2 {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Affine2 operator*(const Affine2& o) const;
    Affine2 inverse() const;
};

struct RectGeometry {
    Affine2 toCanvas;  // from the rectangle's own frame (origin at its pivot)
    Vec2 min{}, max{}; // the rectangle in its own frame
    Vec2 size() const { return max - min; }
    // Bottom left, top left, top right, bottom right, in canvas units.
    std::array<Vec2, 4> corners() const;
    Vec2 toLocal(Vec2 canvasPoint) const { return toCanvas.inverse().apply(canvasPoint); }
    bool contains(Vec2 canvasPoint) const;
    // Axis-aligned bounds on the canvas (for clipping).
    void canvasBounds(Vec2& lo, Vec2& hi) const;
};

// The child's rectangle inside its parent's. Objects that are not rectangles fill their parent.
RectGeometry layoutChild(const RectGeometry& parent, const SceneObject& child);
// The rectangle of an object on the canvas above it; canvas is set to that canvas (null if none,
// and the geometry is then laid out as if the root were a canvas of the window).
RectGeometry rectGeometryOf(const SceneObject& object, const Canvas** canvas = nullptr);
// Window pixels (from the bottom left) of the centre of a rectangle under a canvas, where a person
// would touch it; false when the object is not a rectangle under a canvas.
bool screenCentreOf(const SceneObject& object, Vec2& pixels);

} // namespace engine
