/*
 * Collects interface quads and triangles into one batch and hands it to the renderer when the
 * texture or clip changes. Drawing happens between begin() and end(), since begin() sets the
 * renderer, scale and target height that the other steps use. Positions arrive in canvas units
 * with y pointing up, and leave as pixels with y pointing down.
 */
#include "engine/ui/graphic.hpp"

#include "engine/render/screen.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

Color Graphic::drawColor() const {
    return {color_.r * tint_.r, color_.g * tint_.g, color_.b * tint_.b, color_.a * tint_.a};
}

void UiPainter::begin(Renderer& renderer, float canvasScale) {
    vertices_.clear();
    indices_.clear();
    renderer_ = &renderer;
    scale_ = canvasScale;
    // Needed to flip y, in vertex() as well as in setClip().
    screenHeight_ = static_cast<float>(renderer.currentTargetSize().h);
    texture_ = nullptr;
}

RenderVertex UiPainter::vertex(const Affine2& m, Vec2 p, Vec2 uv, Color32 c) const {
    const Vec2 q = m.apply(p);
    // SDL refuses coordinates outside the texture.
    return {q.x * scale_, screenHeight_ - q.y * scale_, c, std::clamp(uv.x, 0.0f, 1.0f),
            std::clamp(1.0f - uv.y, 0.0f, 1.0f)};
}

void UiPainter::use(const Texture* texture) {
    if (texture != texture_) {
        // Queued triangles belong to the old texture, so they must go out before texture_ changes.
        flush();
        texture_ = texture;
    }
}

void UiPainter::quad(const Texture* texture, const Affine2& m, Vec2 lo, Vec2 hi, Vec2 uvLo, Vec2 uvHi,
                     Color color) {
    if (color.a <= 0 || hi.x <= lo.x || hi.y <= lo.y) {
        return;
    }
    use(texture);
    const Color32 c = toColor32(color);
    // SDL's software renderer overflows (and crashes) on textured triangles over a large picture
    // drawn large; tiles of at most kTile texture pixels keep every triangle small.
    constexpr float kTile = 256;
    int columns = 1;
    int rows = 1;
    if (texture) {
        // The count follows the part of the texture shown, not the size on screen: all of a 700
        // texel width gives ceil(700 / 256) = 3 columns.
        columns = std::max(1, static_cast<int>(std::ceil(std::abs(uvHi.x - uvLo.x) *
                                                         static_cast<float>(texture->width()) / kTile)));
        rows = std::max(1, static_cast<int>(std::ceil(std::abs(uvHi.y - uvLo.y) *
                                                      static_cast<float>(texture->height()) / kTile)));
    }
    // Tile edges fall on whole texels: a picture drawn pixel for pixel (a text) then keeps each of
    // its columns whole, where an edge inside a texel made the unfiltered software renderer drop or
    // double the column beside it.
    const auto edge = [](int k, int count, float texels) {
        // The last edge is exactly 1, so the tiles end at hi. Spans under one texel are divided
        // evenly, which also avoids dividing by zero below.
        if (k >= count || texels < 1.0f) {
            return static_cast<float>(k) / static_cast<float>(count);
        }
        // For 700 texels in 3 columns the inner edges round from 233.3 to 233 and from 466.7 to
        // 467.
        return std::round(texels * static_cast<float>(k) / static_cast<float>(count)) / texels;
    };
    const float texelsX = texture ? std::abs(uvHi.x - uvLo.x) * static_cast<float>(texture->width()) : 0.0f;
    const float texelsY = texture ? std::abs(uvHi.y - uvLo.y) * static_cast<float>(texture->height()) : 0.0f;
    for (int row = 0; row < rows; ++row) {
        // Position and texture coordinate are interpolated with the same fraction, and
        // neighbouring tiles compute their shared edge alike, so no gap opens between them.
        const float t0 = edge(row, rows, texelsY);
        const float t1 = edge(row + 1, rows, texelsY);
        const float y0 = lo.y + (hi.y - lo.y) * t0, y1 = lo.y + (hi.y - lo.y) * t1;
        const float v0 = uvLo.y + (uvHi.y - uvLo.y) * t0, v1 = uvLo.y + (uvHi.y - uvLo.y) * t1;
        for (int column = 0; column < columns; ++column) {
            const float s0 = edge(column, columns, texelsX);
            const float s1 = edge(column + 1, columns, texelsX);
            const float x0 = lo.x + (hi.x - lo.x) * s0, x1 = lo.x + (hi.x - lo.x) * s1;
            const float u0 = uvLo.x + (uvHi.x - uvLo.x) * s0, u1 = uvLo.x + (uvHi.x - uvLo.x) * s1;
            const int base = static_cast<int>(vertices_.size());
            vertices_.push_back(vertex(m, {x0, y0}, {u0, v0}, c));
            vertices_.push_back(vertex(m, {x0, y1}, {u0, v1}, c));
            vertices_.push_back(vertex(m, {x1, y1}, {u1, v1}, c));
            vertices_.push_back(vertex(m, {x1, y0}, {u1, v0}, c));
            for (int i : {0, 1, 2, 0, 2, 3}) {
                indices_.push_back(base + i);
            }
        }
    }
}

void UiPainter::triangles(const Texture* texture, const Affine2& m, std::span<const Vec2> points,
                          std::span<const Vec2> uvs, std::span<const int> indices, Color color,
                          std::span<const Color> colors) {
    // A transparent colour alone ends the call only when there are no per-point colours.
    if (points.empty() || (color.a <= 0 && colors.empty())) {
        return;
    }
    use(texture);
    const int base = static_cast<int>(vertices_.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        Color k = color;
        // Per-point colours are multiplied by the common one; points past the end of the span use
        // the common colour alone.
        if (i < colors.size()) {
            k = {colors[i].r * color.r, colors[i].g * color.g, colors[i].b * color.b, colors[i].a * color.a};
        }
        vertices_.push_back(vertex(m, points[i], i < uvs.size() ? uvs[i] : Vec2{}, toColor32(k)));
    }
    for (int i : indices) {
        // Indices count from this call's first point, so they are shifted past the vertices
        // already queued.
        indices_.push_back(base + i);
    }
}

void UiPainter::setClip(std::optional<std::pair<Vec2, Vec2>> bounds) {
    // Anything queued must be drawn under the old clip first.
    flush();
    if (!renderer_) {
        return;
    }
    if (!bounds) {
        renderer_->setClip(std::nullopt);
        return;
    }
    const auto [lo, hi] = *bounds;
    // Rounds outward so partly covered pixels stay visible: at scale 1.5, x from 3 to 5 is 4.5 to
    // 7.5 and becomes 4 to 8. In y, the upper bound gives the top row because of the flip.
    const int x0 = static_cast<int>(std::floor(lo.x * scale_));
    const int x1 = static_cast<int>(std::ceil(hi.x * scale_));
    const int y0 = static_cast<int>(std::floor(screenHeight_ - hi.y * scale_));
    const int y1 = static_cast<int>(std::ceil(screenHeight_ - lo.y * scale_));
    renderer_->setClip(RectI{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)});
}

void UiPainter::flush() {
    if (!vertices_.empty() && renderer_) {
        renderer_->drawTriangles(texture_, vertices_, indices_);
        vertices_.clear();
        indices_.clear();
    }
}

} // namespace engine

namespace engine {

void UiPainter::end() {
    // Draws what is left and lifts the clip, which must happen while renderer_ is still set.
    setClip(std::nullopt);
    flush();
    renderer_ = nullptr;
}

} // namespace engine
