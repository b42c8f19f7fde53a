/*
 * Checks lines built from points: the curve maths alone, then the mesh and pixels of a drawn line,
 * then its scene object's lifetime. Changes to a line's colour, offset or points are followed by
 * draw(), which rebuilds the graphic that the next capture shows.
 */
#include "presentation_fixture.hpp"
#include "services/lines.hpp"

#include <gtest/gtest.h>

using namespace engine;
using presentation_test::pixelAt;
using presentation_test::Scene;
using services::VectorLine;

namespace {

TEST(Lines, CubicCurvesStartAndEndOnTheAnchors) {
    VectorLine line("Line", {}, nullptr, 16);
    // Arguments run anchor, control, anchor, control; 19 segments need 20 points.
    line.makeCurve({0, 0}, {0, 100}, {200, 0}, {200, 100}, 19);
    ASSERT_EQ(line.points().size(), 20u);
    EXPECT_EQ(line.points().front(), (Vec2{0, 0}));
    EXPECT_EQ(line.points().back(), (Vec2{200, 0}));
    // Both controls have y 100 and both anchors 0, so y = 300 * t * (1 - t); point 10 has t =
    // 10/19, giving about 74.8.
    EXPECT_NEAR(line.points()[10].y, 300 * (9.0f / 19) * (10.0f / 19), 1e-3f)
        << "pulled towards the control points";
}

TEST(Lines, ADrawnLineCoversItsPathWithTheColourAndScrollsItsTexture) {
    Scene s(540, 960);
    auto& path = s.rect(s.canvas(), "Path", {0, 0}, {800, 800});
    VectorLine line("Line", {{-300, 0}, {0, 0}, {300, 200}}, Assets::builtin("white"), 40);
    line.color = {0.345f, 0.502f, 0.475f, 1};
    line.setParent(path);
    line.draw();
    auto* graphic = line.object()->getComponent<services::LineGraphic>();
    ASSERT_TRUE(graphic);
    EXPECT_FALSE(graphic->indices.empty());
    for (const Vec2& uv : graphic->uvs) {
        EXPECT_GE(uv.x, -1e-4f);
        EXPECT_LE(uv.x, 1 + 1e-4f) << "pieces are cut where the texture repeats";
    }
    const Vec2 onLine = s.centreOf(path) + Vec2{-75, 0}; // canvas x -150 at scale 0.5
    auto shot = s.shot();
    EXPECT_EQ(pixelAt(*shot, onLine), (Color32{88, 128, 121, 255}));
    // 40 pixels are 80 canvas units, well past the line's half width of 20.
    EXPECT_EQ(pixelAt(*shot, onLine + Vec2{0, 40}), (Color32{13, 15, 20, 255}))
        << "the clear colour off the line";

    line.color.a = 0;
    line.draw();
    EXPECT_EQ(pixelAt(*s.shot(), onLine), (Color32{13, 15, 20, 255})) << "a transparent line shows nothing";

    line.color.a = 1;
    const auto before = graphic->uvs.front().x;
    line.textureOffset = 0.25f;
    line.draw();
    EXPECT_NEAR(graphic->uvs.front().x, before + 0.25f, 1e-4);
    line.points().clear();
    line.draw();
    // Clearing the points must also clear the old triangles, or the last line would stay on
    // screen.
    EXPECT_TRUE(graphic->indices.empty());
}

TEST(Lines, TheLineObjectGoesWithTheLine) {
    Scene s;
    Handle<SceneObject> object;
    {
        VectorLine line("Line", {{0, 0}, {10, 0}}, nullptr, 4);
        object = Handle<SceneObject>(line.setParent(s.canvas()));
    }
    // The handle is checked a frame later, so the object need not vanish in the destructor itself.
    s.harness.frame();
    EXPECT_FALSE(object);
}

} // namespace
