/*
 * Shows an error whose close action works only while the network is reachable, whereas cancel
 * hides it regardless. A close refused offline swaps the message and leaves the panel up; the next
 * enabling puts back the text saved in awake.
 */
#include "content/panels/error_management_panel.hpp"

namespace content::panels {

void ErrorManagementPanel::awake() {
    if (auto* message = m_message.get()) {
        firstMessage_ = message->text();
    }
    if (auto* cancel = m_cancelButton.get()) {
        cancel->setActive(m_offerCancel);
    }
}

void ErrorManagementPanel::onEnable() {
    if (auto* message = m_message.get(); message && !firstMessage_.empty()) {
        message->setText(firstMessage_);
    }
}

void ErrorManagementPanel::ClosePanel() {
    if (engine::Platform::internetReachability() == engine::NetworkReachability::NotReachable) {
        if (auto* message = m_message.get()) {
            message->setText(StillOfflineText);
        }
        return;
    }
    object().setActive(false);
}

void ErrorManagementPanel::CancelPanel() {
    object().setActive(false);
}

} // namespace content::panels
