/*
 * Scales an object each frame in proportion to the screen's aspect.
 */
#include "mechanisms/pennant_scaler.hpp"

#include "engine/render/screen.hpp"

#include <algorithm>

namespace mechanisms {

float PennantScale(float ipadSize, int screenWidth, int screenHeight) {
    // At 768 by 1024 the factor is 0.75 * 1.33 = 0.9975; a height of 0 counts as 1.
    return ipadSize * (static_cast<float>(screenWidth) / static_cast<float>(std::max(1, screenHeight))) *
           1.33f;
}

void PennantScaler::update() {
    const float s = PennantScale(m_ipadSize, engine::Screen::width(), engine::Screen::height());
    object().transform().localScale = {s, s, 1};
}

} // namespace mechanisms
