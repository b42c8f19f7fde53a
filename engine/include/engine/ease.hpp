#pragma once
// Easing curves: progress 0..1 in, eased progress out (the back curve leaves 0..1 on the way).

namespace engine {

enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InBack,
    OutBack,
    InOutBack,
    InFlash,
    OutFlash,
    InOutFlash,
};

// The ease a tween takes when none is set.
constexpr Ease kDefaultEase = Ease::OutQuad;

float evaluateEase(Ease ease, float t);

} // namespace engine
