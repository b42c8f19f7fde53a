/*
 * Plays a sound on the middle event, if the object has a sender, and opens the travel journal
 * scene on the end event.
 */
#include "journal/travel_journal_button.hpp"

#include "shell/screen_manager.hpp"
#include "shell/sound_event_sender.hpp"

namespace journal {

void TravelJournalButton::OnMiddleEvent() {
    if (auto* sender = object().getComponent<shell::SoundEventSender>()) {
        sender->SendSoundEvent();
    }
}

void TravelJournalButton::OnEndEvent() {
    shell::ScreenManager::Instance().LoadTravelJournalScene();
}

} // namespace journal
