/*
 * Draws the built-in pictures in code, chosen by name, and returns null for a name it does not
 * know. The shapes are white, with alpha worked out per pixel by a function of the position. Noise
 * and sand come from an integer hash with fixed seeds, so they look the same on each run. Nothing
 * is cached here: a repeated call draws the picture again.
 */
#include "builtin_textures.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine::builtin {

namespace {

float smoothstep(float e0, float e1, float x) {
    // The edges must differ, or this divides by zero. Halfway between them t is 0.5 and the result
    // 0.5; outside them it stays at 0 or 1.
    const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

std::uint8_t byte(float v) {
    // Adding 0.5 rounds to nearest: 0.5 becomes 128. Clamping first keeps the cast within a byte.
    return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// White with an alpha shape.
TexturePtr shape(int w, int h, float (*alpha)(float x, float y, float w, float h)) {
    auto t = Texture::create(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Sampling at pixel centres keeps shapes symmetric: across 64 pixels, 0.5 and 63.5 are
            // equally far from the middle.
            t->setPixel(x, y,
                        {255, 255, 255,
                         byte(alpha(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f,
                                    static_cast<float>(w), static_cast<float>(h)))});
        }
    }
    return t;
}

float roundedAlpha(float x, float y, float w, float h) {
    constexpr float radius = 22;
    // Distance past the inner rectangle, zero for x from 22 to 42 in a 64-pixel tile. The corner
    // pixel has dx and dy of 21.5, so d is about 30.4 and the alpha 0.
    const float dx = std::max({radius - x, x - (w - radius), 0.0f});
    const float dy = std::max({radius - y, y - (h - radius), 0.0f});
    const float d = std::sqrt(dx * dx + dy * dy);
    return 1 - smoothstep(radius - 1.2f, radius + 0.2f, d);
}

float circleAlpha(float x, float y, float w, float) {
    const float r = w * 0.5f;
    const float d = std::hypot(x - r, y - r);
    // With a width of 64 the rim fades between 30.5 and 31.8, just inside the tile. The height is
    // ignored, so the tile must be square.
    return 1 - smoothstep(r - 1.5f, r - 0.2f, d);
}

float softAlpha(float x, float y, float w, float) {
    const float r = w * 0.5f;
    const float d = std::hypot(x - r, y - r) / r;
    // Halfway out the alpha is exp(-1), about 0.37. The exponential alone would leave about 0.02
    // at the rim, so the second factor brings it to 0 there.
    return std::exp(-d * d * 4.0f) * (1 - smoothstep(0.85f, 1.0f, d));
}

float dashAlpha(float x, float y, float w, float h) {
    // A capsule in the middle of the tile: dashes with round ends when repeated along a line.
    const float r = h * 0.5f;
    // On a 64 x 16 tile the centre line runs from 20 to 44. The round ends reach less than 8
    // pixels further, which leaves a gap at both sides.
    const float cx = std::clamp(x, w * 0.25f + r * 0.5f, w * 0.75f - r * 0.5f);
    const float d = std::hypot(x - cx, y - r);
    return 1 - smoothstep(r * 0.78f, r * 0.92f, d);
}

// Value noise on a periodic lattice, so the picture tiles.
float lattice(int x, int y, int period, std::uint32_t seed) {
    // The remainder of a negative number is negative in C++, so the period is added: with period
    // 4, -1 becomes 3 and 4 becomes 0.
    x = ((x % period) + period) % period;
    y = ((y % period) + period) % period;
    std::uint32_t n =
        static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u + seed;
    n = (n ^ (n >> 13)) * 1274126177u;
    return static_cast<float>((n ^ (n >> 16)) & 0xffff) / 65535.0f;
}

float valueNoise(float x, float y, int period, std::uint32_t seed) {
    const int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
    const float fx = x - static_cast<float>(xi), fy = y - static_cast<float>(yi);
    const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    // At the last cell xi + 1 equals the period and wraps to column 0, which joins the opposite
    // edges without a seam.
    const float a = lattice(xi, yi, period, seed), b = lattice(xi + 1, yi, period, seed);
    const float c = lattice(xi, yi + 1, period, seed), d = lattice(xi + 1, yi + 1, period, seed);
    return lerp(lerp(a, b, sx), lerp(c, d, sx), sy);
}

TexturePtr noise() {
    constexpr int size = 128;
    auto t = Texture::create(size, size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            float r = 0, g = 0, amp = 0.5f;
            // The periods are 4, 8 and 16 with weights 0.5, 0.25 and 0.125. They add up to 0.875,
            // the divisor below that brings the sum back to 0..1.
            for (int octave = 0, period = 4; octave < 3; ++octave, period *= 2, amp *= 0.5f) {
                const float s = static_cast<float>(period) / static_cast<float>(size);
                const float fx = static_cast<float>(x) * s, fy = static_cast<float>(y) * s;
                r += amp * valueNoise(fx, fy, period, 17u + static_cast<std::uint32_t>(octave));
                g += amp * valueNoise(fx, fy, period, 91u + static_cast<std::uint32_t>(octave));
            }
            t->setPixel(x, y, {byte(r / 0.875f), byte(g / 0.875f), 128, 255});
        }
    }
    return t;
}

// Sized so that a grain is one or two screen pixels on a portrait tray even at 1080 x 1920 (a
// smaller picture stretched over the tray reads as a mosaic of flat squares).
TexturePtr sand() {
    constexpr int width = 512, height = 896;
    auto t = Texture::create(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The period exceeds the width and equals the height, so the grain does not repeat
            // within the picture.
            const float grain = lattice(x, y, height, 5u);
            const float dune =
                valueNoise(static_cast<float>(x) / 64.0f, static_cast<float>(y) / 64.0f, 16, 3u);
            // Stays between 0.78 and 0.94, as grain and dune each shift it by at most 0.04.
            const float v = 0.86f + 0.08f * (grain - 0.5f) + 0.08f * (dune - 0.5f);
            t->setPixel(x, y, {byte(v * 0.98f), byte(v * 0.90f), byte(v * 0.78f), 255});
        }
    }
    return t;
}

} // namespace

// Takes the name without the "builtin/" prefix, which Assets::texture() cuts off.
TexturePtr make(std::string_view name) {
    if (name == "white") {
        return Texture::create(4, 4, {255, 255, 255, 255});
    }
    if (name == "rounded") {
        return shape(64, 64, roundedAlpha);
    }
    if (name == "circle") {
        return shape(64, 64, circleAlpha);
    }
    if (name == "soft") {
        return shape(64, 64, softAlpha);
    }
    if (name == "dash") {
        return shape(64, 16, dashAlpha);
    }
    if (name == "noise") {
        return noise();
    }
    if (name == "sand") {
        return sand();
    }
    return nullptr;
}

} // namespace engine::builtin
