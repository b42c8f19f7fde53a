/*
 * Measures how well text in an SVG picture stands out from what lies behind it. svgTexts lists the
 * text elements and returns the SVG without them; once both versions have been rendered elsewhere,
 * textContrast compares the two images pixel by pixel. Where they differ, it mixes the text's
 * colour over the background and takes the contrast ratio of the two. The result is a low
 * percentile of those ratios, not their average.
 */
#include "contrast_check.hpp"

#include "engine/render/texture.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <regex>

namespace content_builder {

namespace {

// Undoes the sRGB curve, because luminance has to be summed in linear light; the curve is a
// straight line near black.
double linear(double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const Rgb& c) {
    // The weights add up to 1, so white gives 1 and black 0, and the highest contrast ratio is
    // 1.05 / 0.05 = 21.
    return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

std::string attribute(const std::string& tag, const std::string& name) {
    // The whitespace in front keeps "fill" from matching the end of a longer attribute name, and
    // the "=" keeps it from matching "fill-opacity". Only double-quoted values are found; a
    // missing attribute gives an empty string.
    const std::regex re("\\s" + name + "\\s*=\\s*\"([^\"]*)\"");
    std::smatch m;
    return std::regex_search(tag, m, re) ? m[1].str() : std::string();
}

} // namespace

bool parseColour(const std::string& text, Rgb& out) {
    std::string hex = text.size() > 1 && text[0] == '#' ? text.substr(1) : std::string();
    if (hex.size() == 3) {
        // Each digit is doubled, so "#1af" reads as "11aaff".
        hex = {hex[0], hex[0], hex[1], hex[1], hex[2], hex[2]};
    }
    if (hex.size() != 6 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
        return false;
    }
    const int v = static_cast<int>(std::strtol(hex.c_str(), nullptr, 16));
    out = {((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0};
    return true;
}

double contrastRatio(const Rgb& a, const Rgb& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    // Lighter over darker, so the argument order does not matter and equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

std::vector<SvgText> svgTexts(const std::string& svg, std::string& withoutText) {
    std::vector<SvgText> out;
    withoutText.clear();
    std::size_t from = 0;
    for (std::size_t open = svg.find("<text"); open != std::string::npos; open = svg.find("<text", from)) {
        const std::size_t close = svg.find("</text>", open);
        const std::size_t tagEnd = svg.find('>', open);
        // An element that is not closed ends the search, and the rest of the SVG is then copied
        // unchanged below.
        if (close == std::string::npos || tagEnd == std::string::npos) {
            break;
        }
        const std::string tag = svg.substr(open, tagEnd - open + 1);
        SvgText t;
        // Only the opening tag is read. A fill inherited from a group or set in a style stays
        // empty here, and textContrast then reports an error for it.
        t.fill = attribute(tag, "fill");
        const std::string opacity = attribute(tag, "fill-opacity");
        t.opacity = opacity.empty() ? 1.0 : std::stod(opacity);
        out.push_back(t);
        withoutText += svg.substr(from, open - from);
        // Skips the 7 characters of "</text>", so the next copied piece starts right after the
        // element.
        from = close + 7;
    }
    withoutText += svg.substr(from);
    return out;
}

bool textContrast(const std::filesystem::path& withText, const std::filesystem::path& withoutText,
                  const SvgText& text, double& ratio, std::string& error) {
    Rgb ink;
    if (!parseColour(text.fill, ink)) {
        error = "a text has no plain colour (fill=\"" + text.fill + "\")";
        return false;
    }
    const auto a = engine::Texture::loadFile(withText, &error);
    const auto b = engine::Texture::loadFile(withoutText, &error);
    // Pixels are compared at equal coordinates, which only makes sense for renders of the same
    // size.
    if (!a || !b || a->width() != b->width() || a->height() != b->height()) {
        error = "cannot compare the renders of " + withText.string() + ": " + error;
        return false;
    }
    std::vector<double> ratios;
    for (int y = 0; y < a->height(); ++y) {
        for (int x = 0; x < a->width(); ++x) {
            const engine::Color32 p = a->pixel(x, y);
            const engine::Color32 q = b->pixel(x, y);
            const int diff =
                std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) + std::abs(p.a - q.a);
            // Small differences, summed over the four channels, do not count as glyph pixels.
            if (diff < 24) {
                continue;
            }
            // What shows under the glyph: the picture over black where it is transparent.
            const double alpha = q.a / 255.0;
            const Rgb under{q.r / 255.0 * alpha, q.g / 255.0 * alpha, q.b / 255.0 * alpha};
            // The colour is computed from the fill and its opacity, not read from the render, so a
            // softened glyph edge counts with the full ink. Black at opacity 0.5 over white gives
            // 0.5 per channel.
            const Rgb seen{under.r + (ink.r - under.r) * text.opacity,
                           under.g + (ink.g - under.g) * text.opacity,
                           under.b + (ink.b - under.b) * text.opacity};
            ratios.push_back(contrastRatio(seen, under));
        }
    }
    if (ratios.empty()) {
        ratio = 0.0;
        return true;
    }
    // With 200 pixels this is index 10, so 190 ratios are at least as high as the result; below 20
    // pixels it is the lowest ratio. nth_element puts that one value in place without a full sort.
    const std::size_t at = ratios.size() / 20;
    std::nth_element(ratios.begin(), ratios.begin() + static_cast<std::ptrdiff_t>(at), ratios.end());
    ratio = ratios[at];
    return true;
}

} // namespace content_builder
