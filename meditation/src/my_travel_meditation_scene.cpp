/*
 * Runs the guided meditation of one travel step from its audio setup to the scene that follows.
 * The start derives the situation switches from the play records and posts the play event; the end
 * marker leads to EndMeditation, which records the step and fades to the activity scene, except
 * for some bonus steps that go back to the map unrecorded. An early stop keeps at most a played
 * length and tells its caller whether it took effect. The selected travel and step are read from
 * the game manager at each stage, so they must not change while the scene runs.
 */
#include "meditation/my_travel_meditation_scene.hpp"

#include "content/dlc_manager.hpp"
#include "core/game_manager.hpp"
#include "core/mediatation_length.hpp"
#include "core/travels.hpp"
#include "services/sound.hpp"
#include "settings/analytics_reports.hpp"
#include "shell/screen_manager.hpp"

namespace meditation {

namespace {

using core::GameManager;
using core::MediatationLength;
using settings::MeditationMoment;

constexpr int BonusStep = 7;

GameManager& game() {
    return GameManager::Instance();
}
int travel() {
    return game().m_currentSelectedTravel;
}
int step() {
    return game().m_currentSelectedStep;
}
std::string travelName() {
    return content::DLCManager::Instance().getLocalizedName(game().m_currentSelectedTravelId);
}

const char* situationOfTravels(int notPlayedTravels) {
    // Zero is tested first: nothing left to play gives the last-travel state, everything left
    // gives the first, and any count between gives the intermediate one.
    if (notPlayedTravels == 0) {
        return "Etat_Dernier_Voyage";
    }
    return notPlayedTravels == core::TravelCount ? "Etat_1er_Voyage" : "Etat_Intermediaire_Voyage";
}

const char* situationOfSteps(int notPlayedSteps) {
    // The count is read at the start, before the current step is recorded, so one step left
    // already gives the last-step state; zero, on a replay of a finished travel, gives it too.
    if (notPlayedSteps == core::TravelStepCount) {
        return "Etat_1er_Etape";
    }
    return notPlayedSteps < 2 ? "Etat_Derniere_Etape" : "Etat_Intermediaire_Etape";
}

} // namespace

void MyTravelMeditationScene::reflect(engine::TypeBuilder<MyTravelMeditationScene>& t) {
    reflectMeditationScene(t);
    t.operation("StartMeditation", &MyTravelMeditationScene::StartMeditation)
        .operation("OnMapBtn", &MyTravelMeditationScene::OnMapBtn)
        .operation("OnLoadMainSceneRequest", &MyTravelMeditationScene::OnLoadMainSceneRequest)
        .operation("OnLoadMapSceneRequest", &MyTravelMeditationScene::OnLoadMapSceneRequest)
        .operation("EndMeditation", &MyTravelMeditationScene::endDebug, "Debug");
}

void MyTravelMeditationScene::awake() {
    awakeMeditation();
    game().m_travelMedScene = engine::Handle<engine::Component>(this);
    game().m_backFromIngame = true;
    // Looks at step 0 whichever step is selected, so the event is sent each time a guided scene
    // opens until step 0 has been counted as played.
    if (game().GetTravelStepPlayCount(travel(), 0) == 0) {
        LogFirstMeditation_startedEvent(travelName());
    }
}

void MyTravelMeditationScene::start() {
    m_isPause = false;
    StartMeditation();
    showPlaying();
}

void MyTravelMeditationScene::onDestroy() {
    // Clears the shared handle only if it still points here; a scene that registered later keeps
    // its own.
    if (game().m_travelMedScene.get() == this) {
        game().m_travelMedScene = {};
    }
}

void MyTravelMeditationScene::StartMeditation() {
    if (googleAnalytics) {
        googleAnalytics->LogScreen(settings::ScreenNames::kMyTravelMeditationScene);
    }
    game().setNeverSleep();
    const int t = travel();
    const int s = step();
    // Both conditions are needed: a stored length of 600 seconds with a play count of 0 still gets
    // the first-time state, and so does a counted step whose stored length is 120 or less.
    const bool replay = game().GetTravelStepLastPlayDuration(t, s) > ReplayAfterSeconds &&
                        game().GetTravelStepPlayCount(t, s) >= 1;
    services::Sound::setSwitch("Switch_Situation", replay ? "Etat_rejoue" : "Etat_1er_fois", object());
    services::Sound::setSwitch("Switch_Situation_Voyage",
                               situationOfTravels(game().GetTravelNotPlayedCount()), object());
    services::Sound::setSwitch("Switch_Situation_Etape",
                               situationOfSteps(game().GetTravelStepNotPlayedCount(t)), object());
    // All switches, this one and the length below included, are set before the play event is
    // posted on the same object.
    setOwnSwitch();
    // The map offers six to forty minutes for a guided step; the two longer lengths set no state.
    const MediatationLength length = game().m_mediationLength;
    if (length != MediatationLength::E_FIFTY_MINUTES && length != MediatationLength::E_SIXTY_MINUTES) {
        const std::string_view state = core::MediatationLengthSwitchState(length);
        if (!state.empty()) {
            services::Sound::setSwitch(core::MeditationLengthSwitchGroup, state, object());
        }
    }
    postPlayEvent();
    settings::AnalyticsReports::ReportGuidedMeditation(googleAnalytics.get(), t, s,
                                                       MeditationMoment::E_STARTED);
}

void MyTravelMeditationScene::EndMeditation() {
    if (!markEnded()) {
        return;
    }
    const int t = travel();
    const int s = step();
    // Undoes the flag that awake set, for the bonus steps of these two travels.
    if (s == BonusStep && (t == 3 || t == 6)) {
        game().m_backFromIngame = false;
    }
    // These bonus steps skip the play count, the played length and the normal-ending report. For
    // example, travel 1 step 7 returns to the map with m_backFromIngame still true, travel 3 step
    // 7 returns there with it false, and travel 2 step 7 takes the full path below.
    if (s == BonusStep && (t == 1 || t == 3 || t == 6)) {
        postNamed(game().m_currentSoundStopEventName);
        OnLoadMapSceneRequest();
        return;
    }
    StopMeditationNormalEnding();
    OnMeditationEnd();
    OnLoadMainSceneRequest();
}

void MyTravelMeditationScene::StopMeditationNormalEnding() {
    postNamed(game().m_currentSoundStopEventName);
    settings::AnalyticsReports::ReportGuidedMeditation(googleAnalytics.get(), travel(), step(),
                                                       MeditationMoment::E_NORMAL_ENDING);
}

void MyTravelMeditationScene::OnMeditationEnd() {
    const int t = travel();
    const int s = step();
    const MediatationLength length = game().m_mediationLength;
    // Must be read before the increment. A count going from 1 to 0 reports the travel as complete;
    // a replay of a finished travel has 0 before and after and reports nothing.
    const int unplayedBefore = game().GetTravelStepNotPlayedCount(t);
    game().IncrementTravelStepPlayCount(t, s);
    // A full play overwrites the stored length, even with a shorter one.
    game().SetTravelStepLastPlayDuration(t, s, m_meditationTime);
    // Finishing step 2, for example, makes step 3 available.
    game().SetTravelStepState(t, s + 1, core::TravelStepState::E_AVAILABLE);
    if (length == MediatationLength::E_TWENTY_MINUTES && t == 1) {
        game().SetSecondTravelBonusMedS20MinPlayed(true);
    }
    game().IncTravelPlayedMeditationLength(t, length);
    game().setLasMeditationPlayed(t, s);
    // Only the completion that plays the travel's last unplayed step finishes it.
    if (unplayedBefore > 0 && game().GetTravelStepNotPlayedCount(t) == 0) {
        LogTravel_completeEvent(travelName());
    }
    // The count already includes this play, so 1 means step 0 was finished for the first time; a
    // later replay finds 2 or more and sends nothing.
    if (game().GetTravelStepPlayCount(t, 0) == 1 && s == 0) {
        LogFirstMeditation_completeEvent(travelName());
    }
    settings::AnalyticsReports::ReportGuidedMeditationPlayCount(googleAnalytics.get(), t, s,
                                                                game().GetTravelStepPlayCount(t, s));
}

bool MyTravelMeditationScene::StopMeditationBeforeNormalEnding() {
    // A false result tells the caller that an end or stop came first, so it must not record this
    // one again.
    if (!markEnded()) {
        return false;
    }
    const int t = travel();
    const int s = step();
    // A stored length above 120 is kept, so a short replay cannot turn the step back to the
    // first-time state: 300 stored and a stop at 90 leaves 300, while 60 stored becomes 90. The
    // play count and the next step are not touched here.
    if (game().GetTravelStepLastPlayDuration(t, s) <= ReplayAfterSeconds) {
        game().SetTravelStepLastPlayDuration(t, s, m_meditationTime);
    }
    postNamed(game().m_currentSoundStopEventName);
    settings::AnalyticsReports::ReportGuidedMeditation(googleAnalytics.get(), t, s,
                                                       MeditationMoment::E_STOPPED_BEFORE_END);
    return true;
}

void MyTravelMeditationScene::OnMapBtn() {
    // Leaves at once, without a fade and without marking the end.
    LoadMapScene();
}

void MyTravelMeditationScene::OnLoadMainSceneRequest() {
    // The request is a static function, so the fade can run it without needing this scene to be
    // alive.
    fadeOutThen(&MyTravelMeditationScene::LoadActivityScene, SlowFadeSeconds);
}

void MyTravelMeditationScene::OnLoadMapSceneRequest() {
    fadeOutThen(&MyTravelMeditationScene::LoadMapScene, SlowFadeSeconds);
}

void MyTravelMeditationScene::LoadActivityScene() {
    shell::ScreenManager::Instance().LoadActivityScene();
}

void MyTravelMeditationScene::LoadMapScene() {
    shell::ScreenManager::Instance().LoadMapScene();
}

void MyTravelMeditationScene::LogFirstMeditation_startedEvent(const std::string& travel_name) {
    settings::AnalyticsReports::ReportFirstMeditationStarted(travel_name);
}

void MyTravelMeditationScene::LogFirstMeditation_completeEvent(const std::string& travel_name) {
    settings::AnalyticsReports::ReportFirstMeditationComplete(travel_name);
}

void MyTravelMeditationScene::LogTravel_completeEvent(const std::string& travel_name) {
    settings::AnalyticsReports::ReportTravelComplete(travel_name);
}

} // namespace meditation
