/*
 * Turns an early stop into progress: once the scene accepts the stop, the selected step counts as
 * played and the next one opens, before the scene's map action runs.
 */
#include "meditation/stop_meditation_ongoing.hpp"

#include "core/game_manager.hpp"

namespace meditation {

void StopMeditationOngoing::OnStopMeditationOngoingBtn() {
    MyTravelMeditationScene* scene = m_myTravelMeditationScene.get();
    if (!scene) {
        engine::Log::warning("Stop meditation: no meditation scene is set on \"" + object().name() + "\"");
        return;
    }
    // An ended meditation was already counted; the stop must not count it again.
    if (!scene->StopMeditationBeforeNormalEnding()) {
        return;
    }
    auto& game = core::GameManager::Instance();
    const int travel = game.m_currentSelectedTravel;
    const int step = game.m_currentSelectedStep;
    game.IncrementTravelStepPlayCount(travel, step);
    // Stopping during step 2 makes step 3 available, while the play count and last-played record
    // stay on step 2.
    game.SetTravelStepState(travel, step + 1, core::TravelStepState::E_AVAILABLE);
    game.setLasMeditationPlayed(travel, step);
    scene->OnMapBtn();
}

} // namespace meditation
