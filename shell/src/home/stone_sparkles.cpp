/*
 * Draws a ring of small motes that rise, shrink and fade in a loop. Nothing is stored per mote:
 * each position comes from the clock and the mote's index.
 */
#include "shell/stone_sparkles.hpp"

#include "engine/render/assets.hpp"

#include <cmath>
#include <numbers>

namespace shell {

StoneSparkles::StoneSparkles() {
    setRaycastTarget(false);
}

void StoneSparkles::draw(engine::UiPainter& painter) {
    const engine::Color c = drawColor();
    // Also keeps the divisions by m_count and m_period below from dividing by zero.
    if (c.a <= 0 || m_count <= 0 || m_period <= 0) {
        return;
    }
    if (!sprite_) {
        sprite_ = engine::Assets::builtin("soft");
    }
    const double now = engine::Time::time();
    constexpr double golden = 2.399963229728653; // radians between neighbouring motes
    for (int i = 0; i < m_count; ++i) {
        // Offsets spread the motes over one period: with 4 motes and a period of 8 s, at 2 s mote
        // 0 is at 0.25 and mote 3 wraps to 0.
        const double phase = std::fmod(now / m_period + static_cast<double>(i) / m_count, 1.0);
        const float t = static_cast<float>(phase);
        const double angle = golden * i;
        const float spread = 0.55f + 0.45f * static_cast<float>(std::fmod(i * 0.618034, 1.0));
        const float x = static_cast<float>(std::cos(angle)) * m_radius * spread;
        const float y = static_cast<float>(std::sin(angle)) * m_radius * 0.35f * spread + t * m_rise;
        const float half = 0.5f * m_size * (1 - 0.4f * t);
        // Zero at both ends of the cycle, so the jump back to the start is not seen.
        const float alpha = c.a * m_peakAlpha * std::sin(std::numbers::pi_v<float> * t);
        painter.quad(sprite_.get(), geometry_.toCanvas, {x - half, y - half}, {x + half, y + half}, {0, 0},
                     {1, 1}, c.withAlpha(alpha));
    }
}

} // namespace shell
