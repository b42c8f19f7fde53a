/*
 * Runs one timed meditation from the choices held by the game manager: awake() shows the
 * soundscape's name, start() sets the length switch and posts the play event, and an ending counts
 * the play and posts the stop event. The three endings share the markEnded() guard, so only the
 * first one counts. Of these, EndMeditation() also starts the return to the timer selection, while
 * the two stop methods leave that to another call.
 */
#include "timer/ulo_timer_meditation_scene.hpp"

#include "core/game_manager.hpp"
#include "core/mediatation_length.hpp"
#include "services/sound.hpp"
#include "settings/analytics_reports.hpp"
#include "shell/screen_manager.hpp"

namespace timer {

namespace {

using core::GameManager;

GameManager& game() {
    return GameManager::Instance();
}

void requestTimerScene() {
    shell::ScreenManager::Instance().LoadUloTimerScene();
}

constexpr int TimersPerTravel = 6;

} // namespace

void UloTimerMeditationScene::reflect(engine::TypeBuilder<UloTimerMeditationScene>& t) {
    reflectMeditationScene(t);
    t.field("m_soundscapeName", &UloTimerMeditationScene::m_soundscapeName)
        .field("m_soundscapeNames", &UloTimerMeditationScene::m_soundscapeNames)
        .operation("StartMeditation", &UloTimerMeditationScene::StartMeditation)
        .operation("StopMeditationBeforeNormalEnding",
                   &UloTimerMeditationScene::StopMeditationBeforeNormalEnding)
        .operation("OnUloTimerSceneBtn", &UloTimerMeditationScene::OnUloTimerSceneBtn)
        .operation("OnUloTimerSceneBtnSlowFade", &UloTimerMeditationScene::OnUloTimerSceneBtnSlowFade)
        .operation("LoadUloTimerSceneBtn", &UloTimerMeditationScene::LoadUloTimerSceneBtn)
        .operation("EndMeditation", &UloTimerMeditationScene::endDebug, "Debug");
}

void UloTimerMeditationScene::awake() {
    awakeMeditation();
    // The step runs through the timers of all travels, so the remainder is the place within this
    // one: step 14 gives 14 % 6 = 2, the third name. A negative remainder or a list that is too
    // short leaves the text as it was.
    const int index = game().m_currentSelectedTimerStep % TimersPerTravel;
    if (m_soundscapeName && index >= 0 && index < static_cast<int>(m_soundscapeNames.size())) {
        m_soundscapeName->setText(m_soundscapeNames[static_cast<std::size_t>(index)]);
    }
}

void UloTimerMeditationScene::start() {
    if (googleAnalytics) {
        googleAnalytics->LogScreen(settings::ScreenNames::kUloTimerMeditationScene);
    }
    StartMeditation();
    showPlaying();
}

void UloTimerMeditationScene::StartMeditation() {
    m_isPause = false;
    const std::string_view state = core::MediatationLengthSwitchState(game().m_mediationLength);
    if (!state.empty()) {
        // The switch is set before the play event is posted, so the sound starts with the chosen
        // length. A length with an empty state leaves the switch alone.
        services::Sound::setSwitch(core::MeditationLengthSwitchGroup, state, object());
    }
    postPlayEvent();
}

void UloTimerMeditationScene::countPlay() {
    game().IncTimerStepPlayCount(game().m_currentSelectedTimer, game().m_currentSelectedTimerStep);
    // Saved now: a play counted must survive the application being quit before the next save.
    game().SaveTravelData();
    // The selection scene's start() clears this flag again.
    game().m_backFromTimerMeditationScene = true;
    postNamed(game().m_currentSoundStopEventName);
}

void UloTimerMeditationScene::EndMeditation() {
    // This test must stay before countPlay(): it keeps an end marker that follows a stop from
    // counting the play twice and starting a second fade.
    if (!markEnded()) {
        return;
    }
    countPlay();
    OnUloTimerSceneBtnSlowFade();
}

void UloTimerMeditationScene::StopMeditationNormalEnding() {
    if (markEnded()) {
        countPlay();
    }
}

// Counts the play and stops the sound but stays in the scene; leaving it takes
// OnUloTimerSceneBtn() or one of the other return methods.
void UloTimerMeditationScene::StopMeditationBeforeNormalEnding() {
    if (markEnded()) {
        countPlay();
    }
}

void UloTimerMeditationScene::OnUloTimerSceneBtn() {
    fadeOutThen(&requestTimerScene, -1);
}

void UloTimerMeditationScene::OnUloTimerSceneBtnSlowFade() {
    fadeOutThen(&requestTimerScene, meditation::SlowFadeSeconds);
}

void UloTimerMeditationScene::LoadUloTimerSceneBtn() {
    requestTimerScene();
}

} // namespace timer
