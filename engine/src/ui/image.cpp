/*
 * Draws the picture widgets as textured quads in canvas space. A texture set directly wins over
 * one named by a path, which is loaded on first need and then kept, so even the const texture
 * methods update the cached pair of texture and path. Sliced images take nine quads, the others
 * one.
 */
#include "engine/ui/image.hpp"

#include "engine/render/assets.hpp"

#include <algorithm>

namespace engine {

namespace {
// The path is stored before the load, so a path that yields no texture is not asked for again
// until it changes.
TexturePtr resolve(const AssetRef& ref, TexturePtr& loaded, std::string& loadedPath) {
    if (ref.path != loadedPath) {
        loadedPath = ref.path;
        loaded = Assets::texture(ref);
    }
    return loaded;
}
} // namespace

TexturePtr Image::texture() const {
    return override_ ? override_ : resolve(sprite, loaded_, loadedPath_);
}

void Image::draw(UiPainter& painter) {
    const Color c = drawColor();
    if (c.a <= 0) {
        return;
    }
    const TexturePtr t = texture();
    Vec2 lo = geometry_.min, hi = geometry_.max;
    if (t && type == ImageType::Sliced) {
        drawSliced(painter, *t, c);
        return;
    }
    if (t && preserveAspect) {
        const float aspect = static_cast<float>(t->width()) / static_cast<float>(t->height());
        const Vec2 size = hi - lo;
        Vec2 fit = size;
        // The side that is too long shrinks. A square texture in a 200 by 100 rectangle has 2 > 1,
        // so the width becomes 100.
        if (size.x / std::max(size.y, 1e-6f) > aspect) {
            fit.x = size.y * aspect;
        } else {
            fit.y = size.x / aspect;
        }
        const Vec2 centre = (lo + hi) * 0.5f;
        lo = centre - fit * 0.5f;
        hi = centre + fit * 0.5f;
    }
    painter.quad(t.get(), geometry_.toCanvas, lo, hi, {0, 0}, {1, 1}, c);
}

void Image::drawSliced(UiPainter& painter, const Texture& t, Color color) {
    const Vec2 lo = geometry_.min, hi = geometry_.max;
    const Vec2 size = hi - lo;
    // Corners keep their size until the rectangle is too small for them.
    float border = sliceBorder * borderScale;
    // A border of 20 in a rectangle 30 wide becomes 15: the middle column is then empty instead of
    // inverted.
    border = std::min({border, size.x * 0.5f, size.y * 0.5f});
    // Measured on the texture without borderScale, so resizing the corners never cuts a different
    // part of it. A border of 8 on a width of 32 gives 0.25.
    const float bu = sliceBorder / static_cast<float>(t.width());
    const float bv = sliceBorder / static_cast<float>(t.height());
    const float xs[4] = {lo.x, lo.x + border, hi.x - border, hi.x};
    const float ys[4] = {lo.y, lo.y + border, hi.y - border, hi.y};
    const float us[4] = {0, bu, 1 - bu, 1};
    const float vs[4] = {0, bv, 1 - bv, 1};
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            painter.quad(&t, geometry_.toCanvas, {xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}, {us[i], vs[j]},
                         {us[i + 1], vs[j + 1]}, color);
        }
    }
}

TexturePtr RawImage::texture() const {
    return texture_ ? texture_ : resolve(texturePath, loaded_, loadedPath_);
}

void RawImage::draw(UiPainter& painter) {
    const Color c = drawColor();
    const TexturePtr t = texture();
    if (c.a <= 0) {
        return;
    }
    painter.quad(t.get(), geometry_.toCanvas, geometry_.min, geometry_.max, uvOffset, uvOffset + uvSize, c);
}

} // namespace engine
