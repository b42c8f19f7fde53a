// The icons (pictures/icon_*.png) carry their own disc and a light glyph on it. An image tints a
// picture by multiplying it, so a dark tint darkens glyph and disc alike until the glyph is lost:
// the map's invitations once showed their close control as a plain dark dot this way.
#include "engine/render/texture.hpp"
#include "tools_fixture.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace {

struct Rgb {
    double r = 1, g = 1, b = 1;
};

double channel(double v) {
    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

double luminance(Rgb c) {
    return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
}

double contrast(Rgb a, Rgb b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Rgb times(Rgb a, Rgb b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b};
}

// "#RRGGBB" or "#RRGGBBAA"; alpha in `alpha`.
bool parseColour(const std::string& text, Rgb& out, double& alpha) {
    if (text.size() != 7 && text.size() != 9) {
        return false;
    }
    const auto byte = [&](std::size_t at) {
        return std::stoi(text.substr(at, 2), nullptr, 16) / 255.0;
    };
    out = {byte(1), byte(3), byte(5)};
    alpha = text.size() == 9 ? byte(7) : 1.0;
    return true;
}

// The disc (the most common opaque colour) and the glyph (the most common clearly lighter one).
struct IconColours {
    Rgb disc, glyph;
};

IconColours iconColours(const engine::Texture& picture) {
    std::map<std::uint32_t, int> counts;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const auto c = picture.pixel(x, y);
            if (c.a > 200) {
                ++counts[(std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b];
            }
        }
    }
    const auto rgb = [](std::uint32_t key) {
        return Rgb{(key >> 16 & 255) / 255.0, (key >> 8 & 255) / 255.0, (key & 255) / 255.0};
    };
    std::uint32_t disc = 0;
    for (const auto& [key, n] : counts) {
        if (n > counts[disc]) {
            disc = key;
        }
    }
    std::uint32_t glyph = disc;
    int glyphCount = 0;
    for (const auto& [key, n] : counts) {
        if (luminance(rgb(key)) > luminance(rgb(disc)) + 0.2 && n > glyphCount) {
            glyph = key;
            glyphCount = n;
        }
    }
    return {rgb(disc), rgb(glyph)};
}

std::string textOf(const nlohmann::json& j, const char* key, const std::string& fallback = "") {
    return j.contains(key) && j[key].is_string() ? j[key].get<std::string>() : fallback;
}

void collectIconTints(const nlohmann::json& j, std::vector<std::pair<std::string, std::string>>& out) {
    if (j.is_object()) {
        if (textOf(j, "type") == "Image" && j.contains("fields") && j["fields"].is_object()) {
            const auto& f = j["fields"];
            const std::string sprite = textOf(f, "sprite");
            if (sprite.starts_with("pictures/icon_")) {
                out.emplace_back(sprite, textOf(f, "color", "#FFFFFF"));
            }
        }
        for (const auto& [key, value] : j.items()) {
            collectIconTints(value, out);
        }
    } else if (j.is_array()) {
        for (const auto& item : j) {
            collectIconTints(item, out);
        }
    }
}

// Below this the glyph no longer reads against its disc (the lost close cross measured 1.35; the
// icons as drawn measure about 2.8).
constexpr double kLeastGlyphContrast = 1.5;

} // namespace

TEST(IconTints, EveryIconKeepsItsGlyphLegible) {
    std::map<std::string, IconColours> icons;
    std::size_t checked = 0;
    for (const auto& [where, text] : tools_test::sceneFiles()) {
        const auto doc = nlohmann::json::parse(text, nullptr, false);
        ASSERT_FALSE(doc.is_discarded()) << where;
        std::vector<std::pair<std::string, std::string>> tints;
        collectIconTints(doc, tints);
        for (const auto& [sprite, colour] : tints) {
            Rgb tint;
            double alpha = 1;
            if (!parseColour(colour, tint, alpha)) {
                ADD_FAILURE() << where << ": " << sprite << " has a colour we cannot read: " << colour;
                continue;
            }
            if (alpha == 0) {
                continue; // hidden on purpose
            }
            if (!icons.contains(sprite)) {
                std::string error;
                const auto picture =
                    engine::Texture::loadFile(tools_test::builtRoot() / "content" / sprite, &error);
                ASSERT_TRUE(picture) << sprite << ": " << error;
                icons[sprite] = iconColours(*picture);
            }
            const auto& icon = icons[sprite];
            EXPECT_GE(contrast(times(icon.glyph, tint), times(icon.disc, tint)), kLeastGlyphContrast)
                << where << ": " << sprite << " tinted " << colour;
            ++checked;
        }
    }
    EXPECT_GT(checked, 100u); // the walk reached the travels' scenes
}
