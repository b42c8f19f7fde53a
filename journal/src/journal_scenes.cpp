/*
 * Carries the opening, closing and screen changes of the journal and drawings screens. In awake
 * each scene sets up the game manager, covers the screen and writes the shared flags; in start it
 * fades in and reports its screen name. A request to leave goes through fadeOutThen, which hands
 * the actual load to the fade so that the scene change comes after it.
 */
#include "journal/journal_scenes.hpp"

#include "core/game_manager.hpp"
#include "services/sound.hpp"
#include "settings/analytics_reports.hpp"
#include "shell/screen_fade.hpp"
#include "shell/screen_manager.hpp"

namespace journal {

namespace {

core::GameManager& game() {
    return core::GameManager::Instance();
}

constexpr const char* TimerSceneName = "UloTimerScene";

} // namespace

void JournalSceneBase::showOpaque() {
    if (m_fadeoutscreen) {
        shell::ShowOpaque(*m_fadeoutscreen);
    }
}

void JournalSceneBase::fadeIn(const char* screenName) {
    if (googleAnalytics) {
        googleAnalytics->LogScreen(screenName);
    }
    game().setNeverSleep();
    if (m_fadeoutscreen) {
        // The fade may end after this scene is destroyed, so the callback keeps a handle and tests
        // it before use.
        const engine::Handle<JournalSceneBase> self(this);
        fade_ = shell::FadeIn(*m_fadeoutscreen, -1, [self] {
            if (self) {
                self->HideFadePanel();
            }
        });
    }
}

void JournalSceneBase::fadeOutThen(void (*request)()) {
    // With no panel there is no fade to wait for; the request runs at once, so the button still
    // works.
    if (!m_fadeoutscreen) {
        request();
        return;
    }
    // A fade-in may still be running; it is stopped first so that two fades don't drive the same
    // panel.
    fade_.kill();
    fade_ = shell::FadeOutThen(*m_fadeoutscreen, [request] { request(); });
}

void JournalSceneBase::OnLoadMainSceneRequest() {
    fadeOutThen(&JournalSceneBase::LoadMainScene);
}

void JournalSceneBase::OnLoadMapSceneRequest() {
    fadeOutThen(&JournalSceneBase::LoadMapScene);
}

void JournalSceneBase::LoadMainScene() {
    shell::ScreenManager::Instance().LoadMainScene();
}

void JournalSceneBase::LoadMapScene() {
    shell::ScreenManager::Instance().LoadMapScene();
}

void JournalSceneBase::HideFadePanel() {
    if (m_fadeoutscreen) {
        m_fadeoutscreen->object().setActive(false);
    }
}

// ---- in-game journal ----------------------------------------------------------------------

void TravelJournalInGameScene::awake() {
    game().init();
    showOpaque();
    game().m_isTravelJournalScene = false; // before the notebook reads it
}

void TravelJournalInGameScene::start() {
    fadeIn(settings::ScreenNames::kTravelJournalInGameScene);
    int travelsStarted = 0;
    for (int travel = 0; travel < core::TravelCount; ++travel) {
        travelsStarted += game().GetTravelStepPlayCount(travel, 0) > 0 ? 1 : 0;
    }
    // A travel counts as started once its step 0 was played. The flag is set as soon as the voice
    // is posted, so the advice isn't repeated on a later visit, even if this one is cut short.
    if (travelsStarted <= 1 && !game().m_isNotebookAdvicePlayed()) {
        services::Sound::setSwitch("Switch_Voyage",
                                   game().m_currentSelectedTravel == 5 ? "Voyage_06" : "Voyage_01", object());
        // TravelJournalInGameAudio uses this id to stop the advice when the right page shows.
        game().m_noteBookActivityEventPlayingId =
            services::Sound::postEvent(NoteBookAdvicePlayEvent, object());
        game().set_m_isNotebookAdvicePlayed(true);
    }
}

void TravelJournalInGameScene::onDestroy() {
    services::Sound::postEvent(NoteBookAdviceStopEvent, object());
}

// ---- journal scene ------------------------------------------------------------------------

void TravelJournalScene::awake() {
    game().init();
    game().m_isTravelJournalScene = true;
    showOpaque();
    game().m_backFromIngame = false;
}

void TravelJournalScene::start() {
    fadeIn(settings::ScreenNames::kTravelJournalScene);
    settings::AnalyticsReports::ReportJournalSceneStarted();
}

// ---- drawings library ---------------------------------------------------------------------

void DrawingsLibraryScene::awake() {
    game().init();
    showOpaque();
    game().m_backFromIngame = false;
    // Kept for OnBackBtn, so that the label and the place the button leads to agree.
    fromTimer_ = shell::ScreenManager::Instance().m_previousScene == TimerSceneName;
    if (fromTimer_ && m_backLabel) {
        m_backLabel->setText("Back to the timer");
    }
}

void DrawingsLibraryScene::OnBackBtn() {
    if (!fromTimer_) {
        OnLoadMapSceneRequest();
        return;
    }
    // The lambda captures nothing, so it converts to the plain function pointer that fadeOutThen
    // takes.
    fadeOutThen([] { shell::ScreenManager::Instance().LoadUloTimerScene(); });
}

void DrawingsLibraryScene::start() {
    fadeIn(settings::ScreenNames::kDrawingLibraryScene);
}

} // namespace journal
