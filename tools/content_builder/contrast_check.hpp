#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace content_builder {

// Legibility of the text drawn in the art: the WCAG contrast ratio of each text's colour against
// what lies under its glyphs, which must be at least 4.5:1.
inline constexpr double kMinimumContrast = 4.5;

struct Rgb {
    double r = 0, g = 0, b = 0; // 0 to 1
};

// "#RRGGBB" (or "#RGB"); false when it is not a colour of that form.
bool parseColour(const std::string& text, Rgb& out);
double contrastRatio(const Rgb& a, const Rgb& b);

// The <text> elements of an SVG: their fill and fill opacity, and the SVG with all text taken out.
struct SvgText {
    std::string fill;
    double opacity = 1.0;
};
std::vector<SvgText> svgTexts(const std::string& svg, std::string& withoutText);

// Measures one text against its background from two renders of the same picture, one with the text
// and one without: the pixels that differ are its glyphs, the render without it gives the colour
// under each. The ratio is the one that 95 % of those pixels reach (a few edge pixels on a busier
// part of the background do not decide); 0 when no pixel differs (nothing is drawn).
bool textContrast(const std::filesystem::path& withText, const std::filesystem::path& withoutText,
                  const SvgText& text, double& ratio, std::string& error);

} // namespace content_builder
