/*
 * Stops the notebook advice each time the right page of the in-game notebook shows, and on the
 * first of these decides whether to play a congratulation.
 */
#include "journal/travel_journal_in_game_audio.hpp"

#include "core/game_manager.hpp"
#include "core/mediatation_length.hpp"
#include "services/sound.hpp"

namespace journal {

void TravelJournalInGameAudio::OnRightPageShown() {
    auto& game = core::GameManager::Instance();
    services::Sound::stopPlaying(game.m_noteBookActivityEventPlayingId);
    if (m_wasCongratsPlayed) {
        return;
    }
    services::Sound::setSwitch("Switch_Voyage", game.m_currentSelectedTravel == 5 ? "Voyage_06" : "Voyage_01",
                               object());
    const core::MediatationLength length = game.m_mediationLength;
    const bool congratulated =
        static_cast<int>(length) <= static_cast<int>(core::MediatationLength::E_FORTY_MINUTES);
    // The count must be exactly 1: the voice marks the first meditation of this length over all
    // travels, and lengths past forty minutes have none.
    if (congratulated && game.GetTravelMeditationLengthPlayedCountForAllTravel(length) == 1) {
        services::Sound::setSwitch("Switch_Temps_Meditation", core::MediatationLengthSwitchState(length),
                                   object());
        services::Sound::postEvent(CongratsPlayEvent, object());
    }
    // Set even when nothing was played, so the choice is made once per component.
    m_wasCongratsPlayed = true;
}

void TravelJournalInGameAudio::onDestroy() {
    services::Sound::postEvent(CongratsStopEvent, object());
}

} // namespace journal
