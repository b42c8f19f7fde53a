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
    const int base = static_cast<int>(vertices_.size());
    vertices_.push_back(vertex(m, lo, uvLo, c));
    vertices_.push_back(vertex(m, {lo.x, hi.y}, {uvLo.x, uvHi.y}, c));
    vertices_.push_back(vertex(m, hi, uvHi, c));
    vertices_.push_back(vertex(m, {hi.x, lo.y}, {uvHi.x, uvLo.y}, c));
    for (int i : {0, 1, 2, 0, 2, 3}) {
        indices_.push_back(base + i);
    }
}

void UiPainter::triangles(const Texture* texture, const Affine2& m, std::span<const Vec2> points,
                          std::span<const Vec2> uvs, std::span<const int> indices, Color color,
                          std::span<const Color> colors) {
    if (points.empty() || (color.a <= 0 && colors.empty())) {
        return;
    }
    use(texture);
    const int base = static_cast<int>(vertices_.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        Color k = color;
        if (i < colors.size()) {
            k = {colors[i].r * color.r, colors[i].g * color.g, colors[i].b * color.b, colors[i].a * color.a};
        }
        vertices_.push_back(vertex(m, points[i], i < uvs.size() ? uvs[i] : Vec2{}, toColor32(k)));
    }
    for (int i : indices) {
        indices_.push_back(base + i);
    }
}

void UiPainter::setClip(std::optional<std::pair<Vec2, Vec2>> bounds) {
    flush();
    if (!renderer_) {
        return;
    }
    if (!bounds) {
        renderer_->setClip(std::nullopt);
        return;
    }
    const auto [lo, hi] = *bounds;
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
    setClip(std::nullopt);
    flush();
    renderer_ = nullptr;
}

} // namespace engine
