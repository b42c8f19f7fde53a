/*
 * Passes the dot's own title and subtitle to whichever owner is set, and otherwise does nothing.
 */
#include "timer/circle_script.hpp"

namespace timer {

void CircleScript::ShowCarouselText() {
    if (m_carousel) {
        m_carousel->ShowText(m_title, m_subtitle);
    }
}

void CircleScript::ShowNavigationSystemText() {
    if (m_navigationSystm) {
        m_navigationSystm->ShowText(m_title, m_subtitle);
    }
}

} // namespace timer
