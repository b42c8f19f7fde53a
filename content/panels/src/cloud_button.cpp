/*
 * Activates the linked cloud panel and forwards the middle event to a sound sender, doing nothing
 * when the target is absent.
 */
#include "content/panels/cloud_button.hpp"

#include "shell/sound_event_sender.hpp"

namespace content::panels {

void CloudButton::ShowCloudPanel() {
    if (auto* panel = m_cloudPanel.get()) {
        panel->setActive(true);
    }
}

void CloudButton::OnMiddleEvent() {
    if (auto* sender = getComponent<shell::SoundEventSender>()) {
        sender->SendSoundEvent();
    }
}

} // namespace content::panels
