/*
 * Draws on the sand tray by touch and checks the depth of single vertices and the number of stamps
 * in a frame. pixelsOf() aims a touch at a chosen vertex, so that depth() can then be read at the
 * same row and column; a touch needs a frame to take effect.
 */
#include "journal_fixture.hpp"

namespace journal_test {
namespace {

// Window pixels of a tray vertex (540 x 960 window, 96 pixels a world unit, tray 0.3 above the centre).
engine::Vec2 pixelsOf(const mechanisms::SandDrawingEffect& tray, int row, int column) {
    // Vertices are stored row by row, so row 1, column 0 comes right after the first Columns
    // entries.
    const auto& v =
        tray.vertices()[static_cast<std::size_t>(row * mechanisms::SandDrawingEffect::Columns + column)];
    return {270 + v.x * 96, 480 + (v.y + 0.3f) * 96};
}

using SandTray = JournalTest;

TEST_F(SandTray, ARestingFingerStampsOnceAndOnceMoreWhenLifted) {
    open("TestActivity");
    auto* sand = tray();
    ASSERT_TRUE(sand);
    // 191 rows of 111 columns, so row 95, column 55 is the exact centre; 190 x 110 cells of two
    // triangles give the 125400 indices.
    EXPECT_EQ(sand->vertices().size(), 21201u);
    EXPECT_EQ(sand->mesh()->triangles.size(), 125400u);
    harness().touchDown(pixelsOf(*sand, 95, 55));
    harness().frame();
    EXPECT_NEAR(sand->depth(95, 55), 0.18f, 1e-4f) << "the first stamp presses the centre to 0.18";
    harness().frames(30);
    EXPECT_NEAR(sand->depth(95, 55), 0.18f, 1e-4f) << "a resting finger does not dig";
    harness().touchUp(pixelsOf(*sand, 95, 55));
    harness().frame();
    // The lift adds 4/60 of a stamp, which makes 0.192.
    EXPECT_NEAR(sand->depth(95, 55), 0.18f + 0.18f * 4 / 60, 1e-4f);
    EXPECT_TRUE(sand->hasDrawing());
    sand->Reset();
    EXPECT_FALSE(sand->hasDrawing());
    EXPECT_EQ(sand->depth(95, 55), 0);
}

TEST_F(SandTray, StampsFollowTheStrokeAndAJumpDrawsNothing) {
    open("TestActivity");
    auto* sand = tray();
    ASSERT_TRUE(sand);
    const engine::Vec2 start = pixelsOf(*sand, 60, 20);
    harness().touchDown(start);
    harness().frame();
    harness().touchMove(start + engine::Vec2{0.55f * 96, 0});
    harness().frame();
    EXPECT_EQ(sand->lastStamps(), 5) << "one stamp per tenth of a world unit";
    harness().touchMove(start + engine::Vec2{0.55f * 96 + 0.05f * 96, 0});
    harness().frame();
    EXPECT_EQ(sand->lastStamps(), 1) << "a slow stroke stamps once a frame";
    // Two world units in one frame: nothing between the two points.
    const engine::Vec2 far = pixelsOf(*sand, 60, 90);
    harness().touchMove(far);
    harness().frame();
    EXPECT_EQ(sand->lastStamps(), 0);
    // Column 55 lies midway between the two touched columns, 20 and 90, and stays flat.
    EXPECT_EQ(sand->depth(60, 55), 0);
    harness().touchUp(far);
    harness().frame();
}

TEST_F(SandTray, DrawingOverTheSamePlaceDeepensIt) {
    open("TestActivity");
    auto* sand = tray();
    ASSERT_TRUE(sand);
    // Column 55 is the middle of the stroke from 40 to 70, so each pass crosses the vertex
    // measured.
    const engine::Vec2 a = pixelsOf(*sand, 100, 40), b = pixelsOf(*sand, 100, 70);
    float last = 0;
    for (int pass = 0; pass < 4; ++pass) {
        stroke(a, b, 20);
        const float now = sand->depth(100, 55);
        EXPECT_GT(now, last);
        last = now;
    }
    EXPECT_GT(last, 0.18f);
}

} // namespace
} // namespace journal_test
