// The art's contrast check: WCAG ratios, the texts of an SVG, and a text measured on its renders.
#include "contrast_check.hpp"
#include "engine/render/texture.hpp"

#include <gtest/gtest.h>

namespace tools_test {

namespace cb = content_builder;

TEST(ContrastCheck, RatiosFollowWcag) {
    cb::Rgb black, white, grey, a, b;
    ASSERT_TRUE(cb::parseColour("#000000", black));
    // The three-digit form has to read as full white, or the ratio of 21 below would not come out.
    ASSERT_TRUE(cb::parseColour("#FFF", white));
    ASSERT_TRUE(cb::parseColour("#777777", grey));
    // The largest ratio there is: (1 + 0.05) / (0 + 0.05) = 21.
    EXPECT_NEAR(cb::contrastRatio(black, white), 21.0, 0.01);
    // The grey has a luminance of about 0.184, so the ratio is 1.05 / 0.234, close to 4.48.
    EXPECT_NEAR(cb::contrastRatio(grey, white), 4.48, 0.02);
    // The faint title that once went unnoticed: light ink on light paper.
    ASSERT_TRUE(cb::parseColour("#E9E6FA", a));
    ASSERT_TRUE(cb::parseColour("#F1EEFA", b));
    EXPECT_LT(cb::contrastRatio(a, b), 1.1);
    // A gradient reference and a five-digit number are no plain colours and must be refused.
    EXPECT_FALSE(cb::parseColour("url(#g)", a));
    EXPECT_FALSE(cb::parseColour("#12345", a));
}

TEST(ContrastCheck, TextsAreFoundAndTakenOut) {
    std::string bare;
    const auto texts = cb::svgTexts(
        R"(<svg><rect/><text x="1" fill="#223344" fill-opacity="0.5">Hi</text><circle/><text fill="#fff">Yo</text></svg>)",
        bare);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].fill, "#223344");
    EXPECT_DOUBLE_EQ(texts[0].opacity, 0.5);
    EXPECT_EQ(texts[1].fill, "#fff");
    EXPECT_EQ(bare, "<svg><rect/><circle/></svg>");
}

TEST(ContrastCheck, ATextIsMeasuredAgainstWhatLiesUnderItsGlyphs) {
    const auto dir = std::filesystem::temp_directory_path();
    const auto with = dir / "ulo_contrast_with.png";
    const auto without = dir / "ulo_contrast_without.png";
    // Half the picture light, half dark; the "glyph" sits on the light half only.
    auto bare = engine::Texture::create(40, 20, {240, 240, 240, 255});
    for (int y = 0; y < 20; ++y) {
        for (int x = 20; x < 40; ++x) {
            bare->setPixel(x, y, {30, 30, 30, 255});
        }
    }
    // The second render starts as an exact copy of the first, so the glyph's pixels are the only
    // ones that differ.
    auto drawn = engine::Texture::create(40, 20);
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 40; ++x) {
            drawn->setPixel(x, y, bare->pixel(x, y));
        }
    }
    for (int y = 5; y < 15; ++y) {
        for (int x = 4; x < 16; ++x) {
            // 40 is hexadecimal 28, the fill passed below. Against the light 240 it gives a ratio
            // of about 12.9, against the dark 30 only about 1.1, so counting the dark half would
            // spoil the result.
            drawn->setPixel(x, y, {40, 40, 40, 255});
        }
    }
    ASSERT_TRUE(bare->savePNG(without));
    ASSERT_TRUE(drawn->savePNG(with));
    double ratio = 0;
    std::string error;
    ASSERT_TRUE(cb::textContrast(with, without, {"#282828", 1.0}, ratio, error)) << error;
    EXPECT_GT(ratio, 10.0) << "dark text on the light half";
    // The renders are unchanged, so the lower ratio can only come from the opacity passed in. Ink
    // of 40 at 0.2 over 240 comes to 200, a ratio of roughly 1.5.
    ASSERT_TRUE(cb::textContrast(with, without, {"#282828", 0.2}, ratio, error)) << error;
    EXPECT_LT(ratio, cb::kMinimumContrast) << "the same text, faded";
    std::filesystem::remove(with);
    std::filesystem::remove(without);
}

} // namespace tools_test
