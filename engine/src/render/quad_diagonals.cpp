/*
 * Reorders the indices of plain rectangles so that both triangles share the diagonal starting at
 * the corner with the smallest x + y. Indices are taken six at a time and must follow the pattern
 * a, b, c, a, c, d; groups that don't, or whose quad is not an axis-aligned rectangle of one
 * colour, stay as they were.
 */
#include "engine/render/quad_diagonals.hpp"

#include <cstring>

namespace engine {

namespace {

bool isPlainRectangle(const RenderVertex* const (&q)[4]) {
    for (int i = 0; i < 4; ++i) {
        const RenderVertex& p = *q[i];
        const RenderVertex& n = *q[(i + 1) % 4];
        // Texture coordinates must follow the same axes as the positions, so a picture turned by
        // 90 degrees does not qualify.
        const bool alongX = p.y == n.y && p.v == n.v && p.x != n.x;
        const bool alongY = p.x == n.x && p.u == n.u && p.y != n.y;
        if (!(alongX || alongY) || std::memcmp(&p.color, &q[0]->color, sizeof p.color) != 0) {
            return false;
        }
    }
    return true;
}

} // namespace

void turnQuadDiagonalsDown(std::span<const RenderVertex> vertices, std::span<int> indices) {
    const auto valid = [&](int i) {
        return i >= 0 && static_cast<std::size_t>(i) < vertices.size();
    };
    for (std::size_t k = 0; k + 5 < indices.size(); k += 6) {
        const int a = indices[k], b = indices[k + 1], c = indices[k + 2], d = indices[k + 5];
        if (indices[k + 3] != a || indices[k + 4] != c || !valid(a) || !valid(b) || !valid(c) || !valid(d)) {
            continue;
        }
        const int corner[4] = {a, b, c, d};
        const RenderVertex* const q[4] = {
            &vertices[static_cast<std::size_t>(a)], &vertices[static_cast<std::size_t>(b)],
            &vertices[static_cast<std::size_t>(c)], &vertices[static_cast<std::size_t>(d)]};
        if (!isPlainRectangle(q)) {
            continue;
        }
        int first = 0;
        for (int i = 1; i < 4; ++i) {
            // With corners (0,10), (0,0), (10,0), (10,10), first becomes 1 and the output is b, c,
            // d, b, d, a: the winding is unchanged.
            if (q[i]->x + q[i]->y < q[first]->x + q[first]->y) {
                first = i;
            }
        }
        constexpr int kOrder[6] = {0, 1, 2, 0, 2, 3};
        for (std::size_t i = 0; i < 6; ++i) {
            indices[k + i] = corner[(first + kOrder[i]) % 4];
        }
    }
}

} // namespace engine
