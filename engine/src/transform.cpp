/*
 * Builds, combines, applies and inverts 4x4 transforms stored column by column, so row r of column
 * c is m[c * 4 + r] and the translation sits in m[12] to m[14]. Points and vectors are columns on
 * the right, so in a product the right-hand matrix acts first.
 */
#include "engine/transform.hpp"

#include <cmath>
#include <numbers>

namespace engine {

// Angles are in degrees. Scale acts first, then rotation, then translation: with e.z = 90 and s =
// (2, 1, 1), the point (1, 0, 0) goes to (0, 2, 0) plus p.
Mat4 Mat4::trs(Vec3 p, Vec3 e, Vec3 s) {
    constexpr float toRad = std::numbers::pi_v<float> / 180.0f;
    const float cx = std::cos(e.x * toRad), sx = std::sin(e.x * toRad);
    const float cy = std::cos(e.y * toRad), sy = std::sin(e.y * toRad);
    const float cz = std::cos(e.z * toRad), sz = std::sin(e.z * toRad);
    // R = Ry * Rx * Rz (z applied first).
    const float r00 = cy * cz + sy * sx * sz, r01 = -cy * sz + sy * sx * cz, r02 = sy * cx;
    const float r10 = cx * sz, r11 = cx * cz, r12 = -sx;
    const float r20 = -sy * cz + cy * sx * sz, r21 = sy * sz + cy * sx * cz, r22 = cy * cx;
    Mat4 r;
    r.m[0] = r00 * s.x, r.m[1] = r10 * s.x, r.m[2] = r20 * s.x, r.m[3] = 0;
    r.m[4] = r01 * s.y, r.m[5] = r11 * s.y, r.m[6] = r21 * s.y, r.m[7] = 0;
    r.m[8] = r02 * s.z, r.m[9] = r12 * s.z, r.m[10] = r22 * s.z, r.m[11] = 0;
    r.m[12] = p.x, r.m[13] = p.y, r.m[14] = p.z, r.m[15] = 1;
    return r;
}

Mat4 Mat4::operator*(const Mat4& o) const {
    Mat4 r;
    for (int c = 0; c < 4; ++c) {
        for (int row = 0; row < 4; ++row) {
            float v = 0;
            for (int k = 0; k < 4; ++k) {
                v += m[k * 4 + row] * o.m[c * 4 + k];
            }
            r.m[c * 4 + row] = v;
        }
    }
    return r;
}

// Takes w as 1 and ignores the bottom row, with no divide, so it suits affine matrices only.
Vec3 Mat4::transformPoint(Vec3 p) const {
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

// Leaves out m[12] to m[14], so directions and offsets turn and scale but don't shift.
Vec3 Mat4::transformVector(Vec3 v) const {
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
            m[2] * v.x + m[6] * v.y + m[10] * v.z};
}

Mat4 Mat4::inverseAffine() const {
    // Inverse of the 3x3 part by cofactors, then the translation.
    const float a = m[0], b = m[4], c = m[8], d = m[1], e = m[5], f = m[9], g = m[2], h = m[6], i = m[10];
    const float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
    const float det = a * A + b * B + c * C;
    Mat4 r;
    // A nearly flat matrix gives back a default-constructed Mat4; uniform scale s has determinant
    // s cubed, so 0.00001 (1e-15) ends here.
    if (std::fabs(det) < 1e-12f) {
        return r;
    }
    const float inv = 1.0f / det;
    r.m[0] = A * inv, r.m[4] = -(b * i - c * h) * inv, r.m[8] = (b * f - c * e) * inv;
    r.m[1] = B * inv, r.m[5] = (a * i - c * g) * inv, r.m[9] = -(a * f - c * d) * inv;
    r.m[2] = C * inv, r.m[6] = -(a * h - b * g) * inv, r.m[10] = (a * e - b * d) * inv;
    // The inverse translation is the old one passed through the inverted 3x3 part, then negated,
    // so that part must be filled first.
    const Vec3 t = r.transformVector({m[12], m[13], m[14]});
    r.m[12] = -t.x, r.m[13] = -t.y, r.m[14] = -t.z;
    return r;
}

} // namespace engine
