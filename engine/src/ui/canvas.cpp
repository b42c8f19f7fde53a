/*
 * Converts between screen pixels and canvas units through a single scale factor, and keeps the
 * list of enabled canvases. onEnable and onDisable maintain that list, and all() hands out a
 * sorted copy of it.
 */
#include "engine/ui/canvas.hpp"

#include "engine/render/screen.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
std::vector<Canvas*>& registry() {
    static std::vector<Canvas*> canvases;
    return canvases;
}
} // namespace

float Canvas::scaleFactor() const {
    const float sw = static_cast<float>(Screen::width()) / std::max(1.0f, referenceResolution.x);
    const float sh = static_cast<float>(Screen::height()) / std::max(1.0f, referenceResolution.y);
    // A negative match takes the smaller ratio, so the whole reference area fits: 1920x1080
    // against 960x1080 gives 2 and 1, hence 1.
    if (match < 0) {
        return std::min(sw, sh);
    }
    // Between width and height in log space, so halfway is the geometric mean.
    const float m = std::clamp(match, 0.0f, 1.0f);
    // The same ratios with match 0.5 have logarithms 1 and 0, so the result is 2^0.5, about 1.41.
    return std::exp2(lerp(std::log2(sw), std::log2(sh), m));
}

Vec2 Canvas::size() const {
    const float s = scaleFactor();
    return {static_cast<float>(Screen::width()) / s, static_cast<float>(Screen::height()) / s};
}

RectGeometry Canvas::rootGeometry() const {
    RectGeometry g;
    g.max = size();
    return g;
}

Vec2 Canvas::screenToCanvas(Vec2 pixels) const {
    return pixels * (1.0f / scaleFactor());
}

Vec2 Canvas::canvasToScreen(Vec2 canvasPoint) const {
    return canvasPoint * scaleFactor();
}

std::vector<Canvas*> Canvas::all() {
    // This is a copy, so the registry itself stays in enabling order; the stable sort keeps that
    // order among equal sortingOrder values.
    auto list = registry();
    std::stable_sort(list.begin(), list.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return list;
}

void Canvas::onEnable() {
    registry().push_back(this);
}

void Canvas::onDisable() {
    auto& r = registry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

} // namespace engine
