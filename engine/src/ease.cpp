#include "engine/ease.hpp"

#include <cmath>
#include <numbers>

namespace engine {
namespace {
constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kBack = 1.70158f; // overshoot of the back curves (about 10 %)
constexpr float kBackInOut = kBack * 1.525f;
constexpr float kFlashStrength = 0.35f; // how far a flash curve runs ahead of its quadratic base

float inQuad(float t) {
    return t * t;
}
float outQuad(float t) {
    return 1 - (1 - t) * (1 - t);
}
} // namespace

float evaluateEase(Ease ease, float t) {
    switch (ease) {
    case Ease::Linear:
        return t;
    case Ease::InSine:
        return 1 - std::cos(t * kPi / 2);
    case Ease::OutSine:
        return std::sin(t * kPi / 2);
    case Ease::InOutSine:
        return -(std::cos(kPi * t) - 1) / 2;
    case Ease::InQuad:
        return inQuad(t);
    case Ease::OutQuad:
        return outQuad(t);
    case Ease::InOutQuad:
        return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.0f) / 2;
    case Ease::InCubic:
        return t * t * t;
    case Ease::OutCubic:
        return 1 - std::pow(1 - t, 3.0f);
    case Ease::InOutCubic:
        return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.0f) / 2;
    case Ease::InBack:
        return (kBack + 1) * t * t * t - kBack * t * t;
    case Ease::OutBack: {
        const float u = t - 1;
        return 1 + (kBack + 1) * u * u * u + kBack * u * u;
    }
    case Ease::InOutBack:
        return t < 0.5f ? (std::pow(2 * t, 2.0f) * ((kBackInOut + 1) * 2 * t - kBackInOut)) / 2
                        : (std::pow(2 * t - 2, 2.0f) * ((kBackInOut + 1) * (t * 2 - 2) + kBackInOut) + 2) / 2;
    // Flash curves: a quadratic base with one soft flare of light in the middle, so a screen fade
    // brightens a little ahead of a plain curve without ever leaving 0..1.
    case Ease::InFlash:
        return inQuad(t) * (1 + kFlashStrength * std::sin(kPi * t));
    case Ease::OutFlash:
        return outQuad(t) * (1 - kFlashStrength * std::sin(kPi * t) * (1 - t));
    case Ease::InOutFlash:
        return t < 0.5f ? evaluateEase(Ease::InFlash, 2 * t) / 2
                        : 0.5f + evaluateEase(Ease::OutFlash, 2 * t - 1) / 2;
    }
    return t;
}

} // namespace engine
