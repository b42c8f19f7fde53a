/*
 * Plays a soundscape linked to a map step and records how it went. The start sets the audio
 * switches, posts the play event and reveals the scene; the end marker then leads to
 * EndMeditation, which stops the sound, updates counts and bonuses, saves, and fades to the map.
 * An early stop takes the other branch, which stores at most a played length and leaves the scene
 * change to a separate call. Both branches pass through markEnded, so one excludes the other.
 */
#include "meditation/my_meditation_scene.hpp"

#include "core/game_manager.hpp"
#include "core/mediatation_length.hpp"
#include "services/sound.hpp"
#include "settings/analytics_reports.hpp"
#include "shell/screen_manager.hpp"

namespace meditation {

namespace {

using core::GameManager;
using core::MediatationLength;
using settings::MeditationMoment;

constexpr int GrandNordTravel = 6;

GameManager& game() {
    return GameManager::Instance();
}
int travel() {
    return game().m_currentSelectedTravel;
}
int linkedStep() {
    return game().m_currentSelectedLinkedStepButtonIndex;
}

// The seventh travel's bonus opens once the soundscapes linked to steps 1 to 6 were all played.
bool allSeasonSoundscapesPlayed() {
    // Linked steps count from 1 here; a single count of 0, say for k = 4, is enough to answer
    // false.
    for (int k = 1; k <= 6; ++k) {
        if (game().GetSoundscapePlayCount(GrandNordTravel, k) < 1) {
            return false;
        }
    }
    return true;
}

void requestMap() {
    shell::ScreenManager::Instance().LoadMapScene();
}

} // namespace

void MyMeditationScene::reflect(engine::TypeBuilder<MyMeditationScene>& t) {
    reflectMeditationScene(t);
    t.operation("StartMeditation", &MyMeditationScene::StartMeditation)
        .operation("StopMeditationBeforeNormalEnding", &MyMeditationScene::StopMeditationBeforeNormalEnding)
        .operation("OnMapBtn", &MyMeditationScene::OnMapBtn)
        .operation("OnMapBtnSlowFade", &MyMeditationScene::OnMapBtnSlowFade)
        .operation("LoadMapBtn", &MyMeditationScene::LoadMapBtn)
        .operation("EndMeditation", &MyMeditationScene::endDebug, "Debug");
}

void MyMeditationScene::awake() {
    awakeMeditation();
    game().m_myMedScene = engine::Handle<engine::Component>(this);
    game().m_backFromIngame = false;
}

void MyMeditationScene::start() {
    if (googleAnalytics) {
        googleAnalytics->LogScreen(settings::ScreenNames::kMyMeditationScene);
    }
    game().setNeverSleep();
    StartMeditation();
    showPlaying();
}

void MyMeditationScene::onDestroy() {
    // Another scene may have registered itself in the meantime, and its handle must not be
    // cleared.
    if (game().m_myMedScene.get() == this) {
        game().m_myMedScene = {};
    }
}

void MyMeditationScene::StartMeditation() {
    m_isPause = false;
    // The switches are set on this object before the play event is posted on the same object, so
    // they are in place when the sound starts.
    setOwnSwitch();
    if (travel() == GrandNordTravel) {
        // Strictly more than 120 seconds counts as a replay: a stored length of 120 still gives
        // the first-time state, 121 the replay state.
        const bool replay = game().GetTravelSoundScapeStepLastPlayDuration(GrandNordTravel, linkedStep()) >
                            ReplayAfterSeconds;
        services::Sound::setSwitch("Switch_Situation", replay ? "Etat_rejoue" : "Etat_1er_fois", object());
    }
    const std::string_view state = core::MediatationLengthSwitchState(game().m_mediationLength);
    // A length with an empty state leaves the length switch untouched.
    if (!state.empty()) {
        services::Sound::setSwitch(core::MeditationLengthSwitchGroup, state, object());
    }
    postPlayEvent();
    settings::AnalyticsReports::ReportSoundscapeMeditation(googleAnalytics.get(), travel(), linkedStep(),
                                                           MeditationMoment::E_STARTED);
}

void MyMeditationScene::EndMeditation() {
    if (!markEnded()) {
        return;
    }
    StopMeditationNormalEnding();
    OnMeditationEnd();
    // Saving comes after OnMeditationEnd so that the new counts and bonus flags are in place
    // first.
    game().SaveTravelData();
    OnMapBtnSlowFade();
}

void MyMeditationScene::StopMeditationNormalEnding() {
    postNamed(game().m_currentSoundStopEventName);
    settings::AnalyticsReports::ReportSoundscapeMeditation(googleAnalytics.get(), travel(), linkedStep(),
                                                           MeditationMoment::E_NORMAL_ENDING);
}

void MyMeditationScene::OnMeditationEnd() {
    const int t = travel();
    const int k = linkedStep();
    // Counted before the bonus check below, so that finishing the last missing soundscape opens
    // the bonus straight away.
    game().IncrementSoundscapePlayCount(t, k);
    game().setLasSoundscapePlayed(t, k);
    if (t == GrandNordTravel) {
        // A full play replaces the stored length whatever it was, unlike an early stop.
        game().SetTravelSoundScapeStepLastPlayDuration(t, k, m_meditationTime);
    }
    if (game().m_mediationLength == MediatationLength::E_TWENTY_MINUTES && t == 1) {
        game().SetSecondTravelBonusMedS20MinPlayed(true);
    }
    if (t == GrandNordTravel && allSeasonSoundscapesPlayed()) {
        game().SetSevenTravelBonusOursMeditationPlayed(true);
    }
    settings::AnalyticsReports::ReportSoundscapeMeditationPlayCount(
        googleAnalytics.get(), t, game().m_currentSelectedStep, game().GetSoundscapePlayCount(t, k));
}

void MyMeditationScene::StopMeditationBeforeNormalEnding() {
    if (!markEnded()) {
        return;
    }
    const int t = travel();
    const int k = linkedStep();
    postNamed(game().m_currentSoundStopEventName);
    // Once a length above 120 is stored, a short visit must not lower it and undo the replay
    // state. With 300 stored, a stop at 40 keeps 300; with 50 stored, the same stop writes 40.
    if (t == GrandNordTravel && game().GetTravelSoundScapeStepLastPlayDuration(t, k) <= ReplayAfterSeconds) {
        game().SetTravelSoundScapeStepLastPlayDuration(t, k, m_meditationTime);
    }
    settings::AnalyticsReports::ReportSoundscapeMeditation(googleAnalytics.get(), t, k,
                                                           MeditationMoment::E_STOPPED_BEFORE_END);
}

void MyMeditationScene::OnMapBtn() {
    fadeOutThen(&requestMap, -1);
}

void MyMeditationScene::OnMapBtnSlowFade() {
    fadeOutThen(&requestMap, SlowFadeSeconds);
}

void MyMeditationScene::LoadMapBtn() {
    // Leaves without a fade and without marking the end.
    requestMap();
}

} // namespace meditation
