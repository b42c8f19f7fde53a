/*
 * Shows one subtitle line for a row of frames: the first frame's subtitle is announced at the
 * start, and ShowText replaces it afterwards.
 */
#include "shell/navigation_system_btw_frame.hpp"

#include "shell/subtitle_selected_frame.hpp"

namespace shell {

void NavigationSystemBtwFrame::start() {
    if (frameButton.empty() || !frameButton.front()) {
        return;
    }
    if (auto* first = frameButton.front()->getComponent<SubtitleSelectedFrame>()) {
        first->ShowSubtitle();
    }
}

void NavigationSystemBtwFrame::ShowText(const std::string& subtitle) {
    if (m_subtitle) {
        m_subtitle->setText(subtitle);
    }
}

} // namespace shell
