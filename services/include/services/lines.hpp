#pragma once
// Textured lines in the user interface: a named line through a list of points (in the frame of
// the rectangle it is placed under), drawn as a strip of the given width. Continuous lines join
// their points; with welded joins the corners are mitred so the strip has no gaps. The texture
// repeats along the line, one repeat every width x (texture width / height) x textureScale units,
// shifted by textureOffset (scroll it for a moving path). Cubic curves fill the points from two
// anchors and two control points.
//
//   services::VectorLine line("Line", {}, texture, 16);
//   line.setParent(pathRect);              // an object under a canvas
//   line.makeCurve(a1, c1, a2, c2, 19);    // 20 points
//   line.textureOffset -= 0.25f * dt;  line.draw();

#include "engine/render/texture.hpp"
#include "engine/scene_object.hpp"
#include "engine/ui/graphic.hpp"

#include <string>
#include <vector>

namespace services {

enum class LineType { Continuous, Discrete };
enum class Joins { Weld, None };

class VectorLine {
public:
    VectorLine(std::string name, std::vector<engine::Vec2> points, engine::TexturePtr texture, float width,
               LineType type = LineType::Continuous, Joins joins = Joins::Weld);
    ~VectorLine(); // the line's object goes with it
    VectorLine(const VectorLine&) = delete;
    VectorLine& operator=(const VectorLine&) = delete;

    const std::string& name() const { return name_; }
    std::vector<engine::Vec2>& points() { return points_; }
    float width() const { return width_; }
    void setWidth(float w) { width_ = w; }

    float textureScale = 1;
    float capLength = 0;
    float textureOffset = 0;
    engine::Color color{};

    // Places the line under a user-interface rectangle (made on first call); its own rectangle
    // can then be set through object().
    engine::SceneObject& setParent(engine::SceneObject& uiParent);
    engine::SceneObject* object() const { return object_.get(); }

    // segments + 1 points along the cubic curve from anchor1 (leaving towards control1) to
    // anchor2 (arriving from control2).
    void makeCurve(engine::Vec2 anchor1, engine::Vec2 control1, engine::Vec2 anchor2, engine::Vec2 control2,
                   int segments);
    // Rebuilds the strip from the points and settings; it shows every frame until the next draw.
    void draw();

private:
    std::string name_;
    std::vector<engine::Vec2> points_;
    engine::TexturePtr texture_;
    float width_;
    LineType type_;
    Joins joins_;
    engine::Handle<engine::SceneObject> object_;
};

// The graphic a line draws with (on the line's object).
class LineGraphic : public engine::Graphic {
public:
    LineGraphic() { raycastTarget_ = false; }
    engine::TexturePtr texture;
    std::vector<engine::Vec2> vertices;
    std::vector<engine::Vec2> uvs;
    std::vector<int> indices;
    void draw(engine::UiPainter& painter) override;
};

} // namespace services
