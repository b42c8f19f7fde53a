/*
 * Sways a UI object around its starting position on two independent sine waves.
 */
#include "mechanisms/object_flyer.hpp"

#include <cmath>

namespace mechanisms {

void ObjectFlyer::start() {
    m_startSposition = object().rect().anchoredPosition;
}

void ObjectFlyer::update() {
    const auto t = static_cast<float>(engine::Time::realtimeSinceStartup());
    // Offsets are added to the stored start, not the current position, so errors cannot build up.
    object().rect().anchoredPosition =
        m_startSposition + engine::Vec2{m_xAmplitude * std::sin(t * m_xSpeed + m_xPhase),
                                        m_yAmplitude * std::sin(t * m_ySpeed + m_yPhase)};
}

} // namespace mechanisms
