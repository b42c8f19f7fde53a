#pragma once
// Placement of a scene object: position, rotation (Euler degrees), scale relative to its parent,
// and for user-interface objects the anchored rectangle laid out inside the parent's rectangle.

#include "engine/math.hpp"

namespace engine {

struct Transform {
    Vec3 localPosition{};
    Vec3 localEulerAngles{}; // degrees; applied z, then x, then y
    Vec3 localScale = Vec3::one();
};

// The anchored rectangle of a user-interface object. Anchors and pivot are fractions of the parent
// rectangle (0,0 = bottom left); the anchored position is the pivot's offset from the anchor point.
struct RectData {
    bool isRect = false;
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{};
    Vec2 sizeDelta{100, 100};
};

// Column-major affine matrix, enough for composing object placements.
struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static Mat4 trs(Vec3 position, Vec3 eulerDegrees, Vec3 scale);
    Mat4 operator*(const Mat4& o) const;
    Vec3 transformPoint(Vec3 p) const;
    Vec3 transformVector(Vec3 v) const;
    Mat4 inverseAffine() const;
    Vec3 translation() const { return {m[12], m[13], m[14]}; }
};

} // namespace engine
