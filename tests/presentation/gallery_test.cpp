/*
 * Opens the gallery scene on a 540 x 960 display and tests it by picture and by touch. The first
 * test averages the frame and a stored picture into blocks and compares these, the second sends
 * taps, a drag and keys and reads the texts that result. Both need the built content, and the
 * first also needs the stored picture.
 */
#include "gallery/gallery.hpp"
#include "presentation_fixture.hpp"

#include <SDL_keycode.h>
#include <cstdlib>
#include <gtest/gtest.h>

using namespace engine;
using presentation_test::Scene;

namespace {

const std::filesystem::path kContent = ULO_BUILT_CONTENT_DIR;
const std::filesystem::path kGolden = std::filesystem::path(ULO_GOLDEN_DIR) / "gallery.png";

struct Gallery : Scene {
    Gallery() : Scene(540, 960, {.contentFolder = kContent}) {
        app::gallery::registerGalleryTypes();
        // A constructor cannot use ASSERT, so a failed load is recorded and the test goes on.
        EXPECT_TRUE(harness.loadScene("Gallery"));
    }
    // Dereferences without a check: the name must exist in the scene and carry a Text.
    Text& text(const char* name) { return *harness.find(name)->getComponent<Text>(); }
};

// Mean colour of 12 x 12 pixel blocks: small shifts of glyph edges average out, missing
// surfaces do not.
std::vector<float> blocks(const Texture& t, int& columns, int& rows) {
    // 540 x 960 gives 45 x 80 blocks; pixels beyond the last whole block are ignored.
    constexpr int b = 12;
    columns = t.width() / b;
    rows = t.height() / b;
    std::vector<float> out(static_cast<std::size_t>(columns * rows * 3), 0);
    for (int y = 0; y < rows * b; ++y) {
        for (int x = 0; x < columns * b; ++x) {
            const Color32 c = t.pixel(x, y);
            // Three floats per block, row by row: pixel (13, 25) is in column 1, row 2, so it
            // starts at (2 * 45 + 1) * 3 = 273.
            float* o = &out[static_cast<std::size_t>(((y / b) * columns + x / b) * 3)];
            o[0] += c.r / float(b * b);
            o[1] += c.g / float(b * b);
            o[2] += c.b / float(b * b);
        }
    }
    return out;
}

TEST(Gallery, LooksAsStoredWithinATolerance) {
    Gallery g;
    g.harness.advance(2);
    const auto shot = g.shot();
    if (std::getenv("ULO_UPDATE_GOLDEN")) {
        ASSERT_TRUE(shot->savePNG(kGolden));
        GTEST_SKIP() << "stored " << kGolden;
    }
    const auto golden = Texture::loadFile(kGolden);
    ASSERT_TRUE(golden) << "missing " << kGolden << " (run with ULO_UPDATE_GOLDEN=1 to make it)";
    // Equal sizes make both block lists equally long, which the loop below relies on when it
    // indexes b by a's size.
    ASSERT_EQ(golden->width(), shot->width());
    ASSERT_EQ(golden->height(), shot->height());
    int cols = 0, rows = 0;
    const auto a = blocks(*shot, cols, rows);
    const auto b = blocks(*golden, cols, rows);
    float sum = 0, worst = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const float d = std::fabs(a[i] - b[i]);
        sum += d;
        worst = std::max(worst, d);
    }
    const float mean = sum / static_cast<float>(a.size());
    if (mean >= 2.5f || worst >= 40) {
        shot->savePNG(g.harness.dataFolder().parent_path() / "gallery-actual.png");
    }
    // One block wrong by 255 in one channel moves the mean of 10800 values by only 0.024, hence
    // the separate limit on the worst.
    EXPECT_LT(mean, 2.5f) << "the picture differs overall";
    EXPECT_LT(worst, 40) << "one part of the picture differs a lot";
}

TEST(Gallery, APersonCanClickDragAndType) {
    Gallery g;
    g.harness.frame();
    EXPECT_TRUE(g.harness.tap("Begin"));
    EXPECT_TRUE(g.harness.tap("Begin"));
    EXPECT_FALSE(g.harness.tap("NoSuchButton"));
    EXPECT_EQ(g.text("Clicks").text(), "Pressed 2 times");

    auto& slider = *g.harness.find("Slider");
    const auto geometry = rectGeometryOf(slider);
    const Vec2 left = g.toScreen(geometry.toCanvas.apply({geometry.min.x, 0}));
    const Vec2 right = g.toScreen(geometry.toCanvas.apply({geometry.max.x, 0}));
    g.harness.touchDown(g.centreOf(*g.harness.find("Handle")));
    g.harness.frame();
    // 0.3 of the way between the slider's ends must read as 30 %.
    g.harness.touchMove(lerp(left, right, 0.3f));
    g.harness.frame();
    g.harness.touchUp(lerp(left, right, 0.3f));
    g.harness.frame();
    EXPECT_EQ(g.text("VolumeValue").text(), "30 %");

    // The tap gives the field the focus, so it must come before the typing.
    g.harness.tap(g.centreOf(*g.harness.find("NameField")));
    for (char c : std::string("Ana")) {
        Input::typeText(c);
    }
    g.harness.frame();
    g.harness.pressKey(SDLK_RETURN);
    EXPECT_EQ(g.text("Greeting").text(), "Welcome, Ana");
}

} // namespace
