#pragma once
// Graphic: the base of everything the user interface draws (pictures, texts, lines). It has a
// colour with alpha (tweens fade it), a tint that buttons set while pressed, and says whether
// pointer presses stop on it. UiPainter turns what graphics emit into renderer triangles.

#include "engine/component.hpp"
#include "engine/reflection.hpp"
#include "engine/render/renderer.hpp"
#include "engine/ui/rect_geometry.hpp"

#include <optional>
#include <span>
#include <vector>

namespace engine {

class Canvas;

class UiPainter {
public:
    UiPainter() = default;
    UiPainter(Renderer& renderer, float canvasScale) { begin(renderer, canvasScale); }
    // Starts painting a canvas; buffers are kept between uses.
    void begin(Renderer& renderer, float canvasScale);

    float canvasScale() const { return scale_; }
    // A textured quad between two corners of a rectangle's own frame; uv (0,0) is the texture's
    // bottom left.
    void quad(const Texture* texture, const Affine2& toCanvas, Vec2 lo, Vec2 hi, Vec2 uvLo, Vec2 uvHi,
              Color color);
    // Triangles in a rectangle's own frame, one colour or one colour per point.
    void triangles(const Texture* texture, const Affine2& toCanvas, std::span<const Vec2> points,
                   std::span<const Vec2> uvs, std::span<const int> indices, Color color,
                   std::span<const Color> colors = {});
    // Clipping to an axis-aligned canvas rectangle (nested clips intersect); null: none.
    void setClip(std::optional<std::pair<Vec2, Vec2>> canvasBounds);
    void flush();
    // Draws what is left and forgets the renderer.
    void end();

private:
    RenderVertex vertex(const Affine2& m, Vec2 p, Vec2 uv, Color32 c) const;
    void use(const Texture* texture);

    Renderer* renderer_ = nullptr;
    float scale_ = 1;
    float screenHeight_ = 0;
    const Texture* texture_ = nullptr;
    std::vector<RenderVertex> vertices_;
    std::vector<int> indices_;
};

class Graphic : public Component, public ColorTarget {
public:
    Color color() const override { return color_; }
    void setColor(Color c) override { color_ = c; }
    // Multiplies the colour when drawn (a button's pressed or disabled look).
    Color tint() const { return tint_; }
    void setTint(Color c) { tint_ = c; }
    Color drawColor() const;

    bool raycastTarget() const { return raycastTarget_; }
    void setRaycastTarget(bool on) { raycastTarget_ = on; }

    // The rectangle as last laid out (by the event system or the renderer this frame).
    const RectGeometry& geometry() const { return geometry_; }
    void setGeometry(const RectGeometry& g) { geometry_ = g; }

    virtual void draw(UiPainter& painter) = 0;

    template <class T>
    static void reflectGraphic(TypeBuilder<T>& t) {
        t.field("color", &Graphic::color_).field("raycastTarget", &Graphic::raycastTarget_);
    }

protected:
    Color color_{};
    Color tint_{};
    bool raycastTarget_ = true;
    RectGeometry geometry_;
};

} // namespace engine
