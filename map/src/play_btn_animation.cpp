/*
 * Makes the play button pulse in real time: with a start scale of 1 it swings between 0.955 and
 * 1.005 about every 1.26 seconds.
 */
#include "map/play_btn_animation.hpp"

#include <cmath>

namespace map {

void PlayBtnAnimation::update() {
    if (!m_playBtn) {
        return;
    }
    const double t = engine::Time::realtimeSinceStartup();
    const float s = m_startScale * 0.98f + 0.025f * static_cast<float>(std::cos(5 * t));
    m_playBtn->transform().localScale = {s, s, 1};
}

} // namespace map
