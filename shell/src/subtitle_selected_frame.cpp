/*
 * Sends one subtitle to the navigation system and to a text of its own, skipping whichever is
 * unset.
 */
#include "shell/subtitle_selected_frame.hpp"

#include "shell/navigation_system_btw_frame.hpp"

namespace shell {

void SubtitleSelectedFrame::ShowSubtitle() {
    if (m_navigationSystem) {
        m_navigationSystem->ShowText(m_subtitle);
    }
    if (m_subtitleText) {
        m_subtitleText->setText(m_subtitle);
    }
}

} // namespace shell
