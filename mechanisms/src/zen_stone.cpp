/*
 * Pulses a stone's brightness while it is selected: each update takes the tint from a sine of real
 * time, and deselecting puts back full white.
 */
#include "mechanisms/zen_stone.hpp"

#include "engine/ui/image.hpp"

#include <cmath>

namespace mechanisms {

void ZenStone::StartSelected() {
    m_isSelected = true;
}

void ZenStone::StopSelected() {
    m_isSelected = false;
    tint({1, 1, 1, 1});
}

void ZenStone::update() {
    if (!m_isSelected) {
        return;
    }
    const double t = engine::Time::realtimeSinceStartup();
    // Swings between 0.90 and 1.00, one cycle about every 1.57 seconds (2 pi / 4).
    const float a = 0.95f + 0.05f * static_cast<float>(std::sin(4 * t));
    tint({a, a, a, 1});
}

void ZenStone::tint(engine::Color color) const {
    if (auto* image = getComponent<engine::Image>()) {
        image->setColor(color);
    }
    if (auto* raw = getComponent<engine::RawImage>()) {
        raw->setColor(color);
    }
}

} // namespace mechanisms
