/*
 * Runs a travel map from opening to leaving: awake claims the single live instance and covers the
 * screen, start sets up panels and buttons and makes the first selection, and update drives the
 * countdown that follows a press of play. Selection lives in m_previousStepBtn and
 * m_previousSoundscapeBtn, while the travel, step and length to be played are kept in the shared
 * GameManager. When the countdown nears its end, the step or soundscape selected decides which
 * meditation scene is requested. Requests to leave go through fadeOutThen, so the screen is
 * covered first if the map has a cover.
 */
#include "map/map_scene.hpp"

#include "content/dlc_manager.hpp"
#include "core/game_manager.hpp"
#include "map/hour_glass_btn.hpp"
#include "map/map_scene_play_button.hpp"
#include "map/sound_scape_button.hpp"
#include "map/step_btn.hpp"
#include "map/travel_path.hpp"
#include "panel_calls.hpp"
#include "services/rating/rating_prompt.hpp"
#include "services/sound.hpp"
#include "settings/analytics_reporter.hpp"
#include "settings/analytics_reports.hpp"
#include "settings/information_scene.hpp"
#include "shell/screen_fade.hpp"
#include "shell/screen_manager.hpp"

#include <cmath>

namespace map {

namespace {

using core::GameManager;
using core::MediatationLength;

// These numbers are compared with the shared current travel and follow the same numbering as the
// travel column of kAdvice.
constexpr int SaharaTravel = 1;
constexpr int AmazonTravel = 4;
constexpr float ButtonsFadeSeconds = 1.5f;
constexpr float TitleFadeSeconds = 1;
constexpr std::string_view SocialPageEntry = "AppSocialPage";

// The one-time spoken advice of a map.
struct MapAdvice {
    // Matched against the shared current travel; adviceOf returns the first row that fits, so a
    // second row for the same travel would never be reached.
    int travel;
    std::string_view play;
    std::string_view stop;
    // Pointers to the getter and setter of this advice's own flag, so playMapAdvice can test and
    // set it without a branch for each travel.
    bool (GameManager::*played)() const;
    void (GameManager::*setPlayed)(bool);
};

// Travels without a row, such as 0 and 2, have no advice: adviceOf gives null for them, and both
// playMapAdvice and onDestroy then post nothing.
constexpr MapAdvice kAdvice[] = {
    {1, "Play_Switch_Voyage_02_Map_Advise_Camel_Camp", "Stop_Switch_Voyage_02_Map_Advise_Camel_Camp",
     &GameManager::m_isCamelCampAdvicePlayed, &GameManager::set_m_isCamelCampAdvicePlayed},
    {3, "Play_Switch_Voyage_04_Map_Advise_Legend", "Stop_Switch_Voyage_04_Map_Advise_Legend",
     &GameManager::m_isLegendKingArthurAdvisePlayed, &GameManager::set_m_isLegendKingArthurAdvisePlayed},
    {4, "Play_AI_Guide_Welcome_In_Our_Application", "Stop_AI_Guide_Welcome_In_Our_Application",
     &GameManager::m_isAmazonAdvisePlayed, &GameManager::set_m_isAmazonAdvisePlayed},
    {5, "Play_Switch_Voyage_06_Map_Advise_Cosmos", "Stop_Switch_Voyage_06_Map_Advise_Cosmos",
     &GameManager::m_isCosmosAdvisePlayed, &GameManager::set_m_isCosmosAdvisePlayed},
    {6, "Play_Switch_Voyage_07_Map_Advise_Legend", "Stop_Switch_Voyage_07_Map_Advise_Legend",
     &GameManager::m_isGrandNordAdvisePlayed, &GameManager::set_m_isGrandNordAdvisePlayed},
};

const MapAdvice* adviceOf(int travel) {
    for (const MapAdvice& a : kAdvice) {
        if (a.travel == travel) {
            return &a;
        }
    }
    return nullptr;
}

GameManager& game() {
    return GameManager::Instance();
}

// Read from the shared state at every call, not cached, so the map follows whatever travel is
// current at that moment.
int travel() {
    return game().m_currentSelectedTravel;
}

const std::string& travelId() {
    return game().m_currentSelectedTravelId;
}

// An empty handle is skipped, which lets the show and hide methods below work on maps that leave a
// panel or button unset.
void setActive(const engine::Handle<engine::SceneObject>& object, bool active) {
    if (object) {
        object->setActive(active);
    }
}

// Gives null for an empty handle as well as for an object without an image; setAlpha accepts that
// null, so the two can be chained without a check.
engine::Image* imageOf(const engine::Handle<engine::SceneObject>& object) {
    return object ? object->getComponent<engine::Image>() : nullptr;
}

// Replaces only the alpha and keeps the graphic's own colour, so a fade can start from 0 without
// losing the tint.
void setAlpha(engine::Graphic* graphic, float alpha) {
    if (graphic) {
        graphic->setColor(graphic->color().withAlpha(alpha));
    }
}

} // namespace

void MapScene::reflect(engine::TypeBuilder<MapScene>& t) {
    // The base scene's members are registered first, then the map's own. The strings are separate
    // from the C++ identifiers, so renaming a member does not rename its registration, and
    // whatever looks it up by string still needs the old name.
    reflectBaseScene(t);
    t.field("googleAnalytics", &MapScene::googleAnalytics)
        .field("m_myCountdownTimer", &MapScene::m_myCountdownTimer)
        .field("m_timerText", &MapScene::m_timerText)
        .field("m_titleFirstLine", &MapScene::m_titleFirstLine)
        .field("m_titleSecondLine", &MapScene::m_titleSecondLine)
        .field("m_winter_Background", &MapScene::m_winter_Background)
        .field("m_spring_Background", &MapScene::m_spring_Background)
        .field("m_summer_Background", &MapScene::m_summer_Background)
        .field("m_fall_Background", &MapScene::m_fall_Background)
        .field("m_firstTimerBtn", &MapScene::m_firstTimerBtn)
        .field("m_secondTimerBtn", &MapScene::m_secondTimerBtn)
        .field("m_thirdTimerBtn", &MapScene::m_thirdTimerBtn)
        .field("m_fourthTimerBtn", &MapScene::m_fourthTimerBtn)
        .field("m_fifthTimerBtn", &MapScene::m_fifthTimerBtn)
        .field("m_sixthTimerBtn", &MapScene::m_sixthTimerBtn)
        .field("m_playBtn", &MapScene::m_playBtn)
        .field("m_downloadTravelPackagePanel", &MapScene::m_downloadTravelPackagePanel)
        .field("m_errorManagementPanel", &MapScene::m_errorManagementPanel)
        .field("m_sharePanel", &MapScene::m_sharePanel)
        .field("m_SocialMediaPanel", &MapScene::m_SocialMediaPanel)
        .field("m_clickDisabledPanel", &MapScene::m_clickDisabledPanel)
        .field("m_travelJournalBtn", &MapScene::m_travelJournalBtn)
        .field("m_sandBtn", &MapScene::m_sandBtn)
        .field("m_stepButton", &MapScene::m_stepButton)
        .field("m_bonusStepButton", &MapScene::m_bonusStepButton)
        .field("m_soundScapeArray", &MapScene::m_soundScapeArray)
        .field("m_runes", &MapScene::m_runes)
        .field("m_iconsRunes", &MapScene::m_iconsRunes)
        .field("m_travelPathPanel", &MapScene::m_travelPathPanel)
        .field("m_stepBtnLockedColor", &MapScene::m_stepBtnLockedColor)
        .field("m_stepBtnAvailableColor", &MapScene::m_stepBtnAvailableColor)
        .field("m_stepBtnSelectedColor", &MapScene::m_stepBtnSelectedColor)
        .field("m_bonusMedstepBtnSelectedColor", &MapScene::m_bonusMedstepBtnSelectedColor)
        .field("m_crownBtnAvailableColor", &MapScene::m_crownBtnAvailableColor)
        .field("m_oursBtnAvailableColor", &MapScene::m_oursBtnAvailableColor)
        .field("m_rune1Color", &MapScene::m_rune1Color)
        .field("m_rune2Color", &MapScene::m_rune2Color)
        .field("m_rune3Color", &MapScene::m_rune3Color)
        .field("m_rune4Color", &MapScene::m_rune4Color)
        .field("m_rune5Color", &MapScene::m_rune5Color)
        .field("m_rune6Color", &MapScene::m_rune6Color)
        .field("m_rune7Color", &MapScene::m_rune7Color)
        .field("m_soundScapeBtnAvailableColor", &MapScene::m_soundScapeBtnAvailableColor)
        .field("m_soundScapeBtnSelectedColor", &MapScene::m_soundScapeBtnSelectedColor)
        .field("m_fadeoutscreen", &MapScene::m_fadeoutscreen)
        .field("m_startScale", &MapScene::m_startScale)
        .operation("OnPlayRequested", &MapScene::OnPlayRequested)
        .operation("DownloadCurrentTravelFull", &MapScene::DownloadCurrentTravelFull)
        .operation("HideDownladTravelPackagePanel", &MapScene::HideDownladTravelPackagePanel)
        .operation("HideErrorManagementPanel", &MapScene::HideErrorManagementPanel)
        .operation("ErrorManagementRetryClicked", &MapScene::ErrorManagementRetryClicked)
        .operation("ShowSharePanel", &MapScene::ShowSharePanel)
        .operation("HideSharePanel", &MapScene::HideSharePanel)
        .operation("ShowSocialMediaPanel", &MapScene::ShowSocialMediaPanel)
        .operation("HideSocialMediaPanel", &MapScene::HideSocialMediaPanel)
        .operation("showClickDisabledPanel", &MapScene::showClickDisabledPanel)
        .operation("hideClickDisabledPanel", &MapScene::hideClickDisabledPanel)
        .operation("showTravelJournal", &MapScene::showTravelJournal)
        .operation("hideTravelJournal", &MapScene::hideTravelJournal)
        .operation("showSand", &MapScene::showSand)
        .operation("hideSand", &MapScene::hideSand)
        .operation("showStepBtn", &MapScene::showStepBtn)
        .operation("hideStepBtn", &MapScene::hideStepBtn)
        .operation("LoadMainScene", &MapScene::LoadMainScene)
        .operation("LoadTravelJournalScene", &MapScene::LoadTravelJournalScene)
        .operation("LoadDrawingsLibraryScene", &MapScene::LoadDrawingsLibraryScene)
        .operation("LoadMyTravelMeditationScene", &MapScene::LoadMyTravelMeditationScene)
        .operation("LoadMyMeditationScene", &MapScene::LoadMyMeditationScene)
        .operation("OnSixMinSelected", &MapScene::OnSixMinSelected)
        .operation("OnTenMinSelected", &MapScene::OnTenMinSelected)
        .operation("OnFifteenMinSelected", &MapScene::OnFifteenMinSelected)
        .operation("OnTwentyMinSelected", &MapScene::OnTwentyMinSelected)
        .operation("OnThirtyMinSelected", &MapScene::OnThirtyMinSelected)
        .operation("OnFortyMinSelected", &MapScene::OnFortyMinSelected)
        .operation("NeverRemingRating", &MapScene::NeverRemingRating)
        .operation("SeventhStepYesClicked", &MapScene::SeventhStepYesClicked)
        .operation("SeventhStepNoClicked", &MapScene::SeventhStepNoClicked)
        .operation("LoadUloFacebook", &MapScene::LoadUloFacebook)
        .operation("NoBtnMailchimpPanel", &MapScene::NoBtnMailchimpPanel)
        .operation("SetIsShowMailchimpPanel", &MapScene::SetIsShowMailchimpPanel)
        .operation("SetBackgroundSeasonOnClickMaps", &MapScene::SetBackgroundSeasonOnClickMaps);
}

// --- life cycle --------------------------------------------------------------------------------------

void MapScene::awake() {
    if (MapScene* live = instance_.get(); live && live != this) {
        // A second map controller goes; the live one keeps the name.
        engine::Log::warning("A second map controller on \"" + object().name() + "\" is removed");
        // Returning at once matters: nothing below may run for the extra controller, or it would
        // take over instance_ and load the sounds a second time. The other life cycle methods test
        // ownsInstance for the same reason.
        world().destroy(object());
        return;
    }
    instance_ = engine::Handle<MapScene>(this);
    game().init();
    auto& dlc = content::DLCManager::Instance();
    // The short opening sound and the full sound of the travel are requested here, before start,
    // because start may already make a selection and play the advice.
    dlc.LoadSoundAmorce(travelId());
    dlc.LoadSoundFull(travelId(), false);
    detail::CallOperation(m_downloadTravelPackagePanel.get(), detail::DownloadPanelType, "Show", travelId());
    // Covered from the first moment, so that the switching of panels and buttons in awake and
    // start is not seen; start lifts the cover with FadeIn.
    if (m_fadeoutscreen) {
        shell::ShowOpaque(*m_fadeoutscreen);
    }
    showTravelJournal();
    showSand();
    // Alpha 0 is the starting point of the fades in startJournalAndSand. Without it the two
    // buttons would already be opaque and the fade to 1 would show nothing.
    setAlpha(imageOf(m_travelJournalBtn), 0);
    setAlpha(imageOf(m_sandBtn), 0);
    if (m_canvas) {
        SetupDarkScreen();
    }
    settings::AnalyticsReports::ReportTravelStarted(dlc.getLocalizedName(travelId()));
}

void MapScene::start() {
    if (!ownsInstance()) {
        return;
    }
    if (googleAnalytics) {
        googleAnalytics->LogScreen(settings::ScreenNames::kMapScene);
    }
    // After the first two steps of the first travel, once.
    if (game().GetTravelStepPlayCount(0, 1) == 1 && !game().neverRemindRating()) {
        // The prompt may answer after the map has gone, so the callback holds a handle and tests
        // it instead of keeping a bare pointer. It is passed for both arguments, so whichever one
        // the prompt calls, the rating is not asked for again.
        const engine::Handle<MapScene> self(this);
        auto neverRemind = [self] {
            if (self) {
                self->NeverRemingRating();
            }
        };
        services::rating::RatingPrompt::Instance().Show(neverRemind, neverRemind);
    }
    game().setNeverSleep();
    if (m_fadeoutscreen) {
        shell::FadeIn(*m_fadeoutscreen);
    }
    hideClickDisabledPanel();
    OnTenMinSelected(); // every visit starts at ten minutes
    // Also undoes the Show that awake sent to the download panel, and stops a full download that
    // is still running when the map opens.
    HideDownladTravelPackagePanel();
    HideErrorManagementPanel();
    HideSharePanel();
    HideSocialMediaPanel();
    hideTravelJournal();
    hideSand();
    // The first step is switched on here by itself, because showStepBtn and hideStepBtn leave
    // index 0 alone. It therefore stays reachable on a map where nothing has been played.
    setActive(m_stepButton[0], true);
    if (m_timerText) {
        m_timerText->object().setActive(false);
    }
    if (travel() == GrandNordTravel) {
        SetBackgroundSeasonOnClickMaps();
    }
    // Must come after hideTravelJournal and hideSand above, since it decides from the play history
    // whether the two buttons come back.
    startJournalAndSand();
    if (travel() == AmazonTravel) {
        // Shown once, in the gap between two steps: step 1 has been played and step 2 has not. The
        // stored flag keeps later visits in the same gap from showing the panel again. The social
        // media panel below works alike with steps 3 and 4.
        if (!game().m_isSharePanelShown() && game().IsPlayedMeditation(travel(), 1) &&
            !game().IsPlayedMeditation(travel(), 2)) {
            ShowSharePanel();
            game().set_m_isSharePanelShown(true);
        }
        if (!game().m_isSocialMediaPanelShown() && game().IsPlayedMeditation(travel(), 3) &&
            !game().IsPlayedMeditation(travel(), 4)) {
            ShowSocialMediaPanel();
            game().set_m_isSocialMediaPanelShown(true);
        }
    }
    for (const auto& entry : m_soundScapeArray) {
        if (!entry) {
            continue;
        }
        const auto* button = entry->getComponentInChildren<SoundScapeButton>(true);
        // A soundscape appears once the step it is linked to has been played; an entry without a
        // SoundScapeButton is switched off. This is done before the initial selection, which may
        // select one of these soundscapes.
        entry->setActive(button && game().IsPlayedMeditation(travel(), button->m_linkedStepButtonIndex));
    }
    makeInitialSelection();
    playMapAdvice();
}

void MapScene::startJournalAndSand() {
    const bool first = game().IsPlayedMeditation(travel(), 0);
    const bool second = game().IsPlayedMeditation(travel(), 1);
    // Before the first step has been played the map offers that step alone: journal, sand, the
    // later steps and the bonus step are all hidden.
    if (!first) {
        hideTravelJournal();
        hideSand();
        hideStepBtn();
        return;
    }
    showTravelJournal();
    showSand();
    showStepBtn();
    engine::Image* journal = imageOf(m_travelJournalBtn);
    engine::Image* sand = imageOf(m_sandBtn);
    // With the second step played the buttons are no longer new and appear opaque at once. Only in
    // between, with step 0 played and step 1 not, do they fade in over 1.5 seconds.
    if (second) {
        setAlpha(journal, 1);
        setAlpha(sand, 1);
        return;
    }
    if (journal) {
        journalFade_ = engine::tween::fade(*journal, 1, ButtonsFadeSeconds);
    }
    if (sand) {
        sandFade_ = engine::tween::fade(*sand, 1, ButtonsFadeSeconds);
    }
}

void MapScene::makeInitialSelection() {
    const int t = travel();
    // A step number that names no button is silently ignored here, which is why the outcome is
    // checked again further down.
    auto select = [this](int step) {
        if (StepBtn* button = stepButton(step)) {
            button->OnStepSelected();
        }
    };
    // Once step 6 has been played, the map returns to what was heard last, either a soundscape,
    // found through its linked step, or a step.
    if (game().GetTravelStepPlayCount(t, 6) != 0) {
        if (game().IsLastMedPlayedSoundscape(t)) {
            if (SoundScapeButton* soundscape = soundscapeButtonLinkedTo(game().getLastSoundscapePlayed(t))) {
                soundscape->OnSounscapeSelected();
            }
        } else {
            // Here -1 stands for no stored step and falls back to step 0; a stored 4 selects step
            // 4 again.
            const int last = game().getLastMeditationPlayed(t);
            select(last == -1 ? 0 : last);
        }
    } else if (t != SaharaTravel) {
        // Outside travel 1 an unfinished travel opens on the last step that the shared state
        // reports as available.
        select(game().GetLastAvailable(t));
    } else {
        const int last = game().getLastMeditationPlayed(t);
        // Travel 1 moves on to the step after the last one played: a stored 2 selects step 3, and
        // -1 selects step 0.
        select(last == -1 ? 0 : last + 1);
    }
    // A stored last step that names no button here (the bonus step, or the one after it) or a
    // button that refused must not leave the map with nothing selected.
    bool pending = false;
    // A button that is still running its reveal sequence has accepted the selection but may not
    // have registered it yet. It counts as pending, so that the fallback does not select another
    // step over it.
    for (const auto& entry : m_stepButton) {
        const StepBtn* button = entry ? entry->getComponent<StepBtn>() : nullptr;
        pending = pending || (button && button->isRevealing());
    }
    if (!m_previousStepBtn && !m_previousSoundscapeBtn && !pending) {
        select(game().GetLastAvailable(t));
        if (!m_previousStepBtn && !pending) {
            // Last resort: steps 0 to 6 are tried in order and locked ones are skipped.
            // ApplySelected is called directly instead of OnStepSelected, and the loop ends as
            // soon as a button has registered as m_previousStepBtn.
            for (int step = 0; step < 7 && !m_previousStepBtn; ++step) {
                if (StepBtn* button = stepButton(step);
                    button && button->m_currentStepState != core::TravelStepState::E_LOCKED) {
                    button->ApplySelected();
                }
            }
        }
    }
}

void MapScene::playMapAdvice() {
    const int t = travel();
    const MapAdvice* advice = adviceOf(t);
    if (!advice || (game().*advice->played)()) {
        return;
    }
    // Travel 1 speaks its advice between the first and second step: counts of 1 and 0 are due,
    // while 2 and 0 or 1 and 1 are not. The other travels with advice speak it before step 0 has
    // been played.
    const bool due = t == SaharaTravel ? game().GetTravelStepPlayCount(t, 0) == 1 &&
                                             game().GetTravelStepPlayCount(t, 1) == 0
                                       : game().GetTravelStepPlayCount(t, 0) == 0;
    if (!due) {
        return;
    }
    // The flag records a voice that was heard: a voice that could not be posted stays due.
    if (services::Sound::postEvent(advice->play, object()) != 0) {
        (game().*advice->setPlayed)(true);
    } else {
        engine::Log::warning("The map advice \"" + std::string(advice->play) + "\" could not be played");
    }
}

void MapScene::onDestroy() {
    // The extra controller removed in awake also ends here. Without this test it would stop the
    // live map's voice and clear instance_ under it.
    if (!ownsInstance()) {
        return;
    }
    if (const MapAdvice* advice = adviceOf(travel())) {
        // Posted whether or not the advice was started on this visit, so that a voice still
        // speaking does not run on into the next scene.
        services::Sound::postEvent(advice->stop, object());
    }
    instance_ = nullptr;
}

void MapScene::update() {
    if (!ownsInstance()) {
        return;
    }
    if (m_canvas) {
        Update();
    }
    content::DLCManager::Instance().LogRequestsInFlight();
    // Counts only after an accepted play and stops once the value has gone below zero. A long
    // frame can take it from 0.2 to -0.7, which rounds to -1; the max keeps the text at 0.
    if (m_isPlayBtnClicked && m_myCountdownTimer >= 0) {
        m_myCountdownTimer -= engine::Time::deltaTime();
        if (m_timerText) {
            m_timerText->setText(std::to_string(std::max(0L, std::lround(m_myCountdownTimer))));
        }
    }
    // Leaving begins with one second still on the clock: a countdown of 3 requests the scene after
    // about two seconds. The cover doubles as a latch: it must be inactive to get in and is
    // activated at once, so later frames fail the test and do not request the scene again.
    if (m_isPlayBtnClicked && m_myCountdownTimer <= 1 && m_fadeoutscreen &&
        !m_fadeoutscreen->object().activeSelf()) {
        m_fadeoutscreen->object().setActive(true);
        const auto* play = m_playBtn ? m_playBtn->getComponentInChildren<MapScenePlayButton>(true) : nullptr;
        // A selected step goes before a soundscape. The play button can veto the step through
        // IsClickValid; a map without that component counts as valid.
        if (m_previousStepBtn && (!play || play->IsClickValid())) {
            LoadMyTravelMeditationScene();
        } else if (m_previousSoundscapeBtn) {
            LoadMyMeditationScene();
        }
    }
    if (m_playBtn) {
        const double t = engine::Time::realtimeSinceStartup();
        // A gentle pulse on real time: with m_startScale at 1 the size swings between 0.955 and
        // 1.005, once in about 1.26 seconds. The cosine is taken in double, so the phase stays
        // exact after a long running time.
        const float s = m_startScale * 0.98f + 0.025f * static_cast<float>(std::cos(5 * t));
        m_playBtn->transform().localScale = {s, s, 1};
    }
}

// --- play ----------------------------------------------------------------------------------------------

void MapScene::OnPlayRequested() {
    // The first accepted press wins; pressing again during the countdown neither restarts it nor
    // repeats the checks.
    if (m_isPlayBtnClicked) {
        return;
    }
    if (!m_previousStepBtn && !m_previousSoundscapeBtn) {
        engine::Log::warning("Play refused: no step or soundscape is selected on the map");
        return;
    }
    // Step 0 can be played without the full package; the other steps need it on the device. If it
    // is missing, the press turns into a download and m_isPlayBtnClicked stays false, so play can
    // be requested again afterwards.
    if (game().m_currentSelectedStep != 0 &&
        !content::DLCManager::Instance().CheckLocalFullDlcData(travelId())) {
        // Set before the download starts and the panel is shown, so the panel already knows that a
        // play is waiting when the package arrives.
        detail::SetBoolField(m_downloadTravelPackagePanel.get(), detail::DownloadPanelType,
                             "m_launchMeditationWhenReady", true);
        DownloadCurrentTravelFull();
        return;
    }
    if (!game().m_canPlay) {
        return;
    }
    // From here update takes over: this flag starts the countdown there, and nothing is loaded
    // directly from the press.
    m_isPlayBtnClicked = true;
    if (m_timerText) {
        m_timerText->object().setActive(true);
        m_timerText->setText(std::to_string(std::lround(m_myCountdownTimer)));
    }
    setActive(m_playBtn, false);
    showClickDisabledPanel();
}

void MapScene::DownloadCurrentTravelFull() {
    auto& dlc = content::DLCManager::Instance();
    // Tested here too, because this is also a registered operation that can be called without
    // going through OnPlayRequested.
    if (dlc.CheckLocalFullDlcData(travelId())) {
        return;
    }
    dlc.DownloadFullDlcData(travelId());
    // A missing panel is only logged; the download started above goes on without it.
    if (!detail::CallOperation(m_downloadTravelPackagePanel.get(), detail::DownloadPanelType, "Show",
                               travelId())) {
        engine::Log::warning("The map has no download panel to show the download of " + travelId());
    }
}

void MapScene::HideDownladTravelPackagePanel() {
    // Hiding the panel also ends the download, so this is not just a visual change.
    content::DLCManager::Instance().StopFullDataDownload();
    // Close, not Hide: a closed panel must not press the pending play again.
    detail::CallOperation(m_downloadTravelPackagePanel.get(), detail::DownloadPanelType, "Close");
}

void MapScene::HideErrorManagementPanel() {
    detail::CallOperation(m_errorManagementPanel.get(), detail::ErrorPanelType, "ClosePanel");
}

void MapScene::ErrorManagementRetryClicked() {
    HideErrorManagementPanel();
}

// --- panels and buttons ----------------------------------------------------------------------------------

void MapScene::ShowSharePanel() {
    setActive(m_sharePanel, true);
}
void MapScene::HideSharePanel() {
    setActive(m_sharePanel, false);
}
void MapScene::ShowSocialMediaPanel() {
    setActive(m_SocialMediaPanel, true);
}
void MapScene::HideSocialMediaPanel() {
    setActive(m_SocialMediaPanel, false);
}
void MapScene::showClickDisabledPanel() {
    setActive(m_clickDisabledPanel, true);
}
void MapScene::hideClickDisabledPanel() {
    setActive(m_clickDisabledPanel, false);
}
void MapScene::showTravelJournal() {
    setActive(m_travelJournalBtn, true);
}
void MapScene::hideTravelJournal() {
    setActive(m_travelJournalBtn, false);
}
void MapScene::showSand() {
    setActive(m_sandBtn, true);
}
void MapScene::hideSand() {
    setActive(m_sandBtn, false);
}

void MapScene::showStepBtn() {
    // Starts at 1 because step 0 is always offered; hideStepBtn must keep the same range, or the
    // first step could be hidden and not come back.
    for (std::size_t i = 1; i < m_stepButton.size(); ++i) {
        setActive(m_stepButton[i], true);
    }
    setActive(m_bonusStepButton, true);
}

void MapScene::hideStepBtn() {
    for (std::size_t i = 1; i < m_stepButton.size(); ++i) {
        setActive(m_stepButton[i], false);
    }
    setActive(m_bonusStepButton, false);
}

StepBtn* MapScene::stepButton(int step) const {
    // Callers pass computed numbers such as last + 1 or a stored -1, so anything out of range
    // gives null instead of reading past the list.
    if (step < 0 || step >= static_cast<int>(m_stepButton.size())) {
        return nullptr;
    }
    const auto& entry = m_stepButton[static_cast<std::size_t>(step)];
    return entry ? entry->getComponent<StepBtn>() : nullptr;
}

SoundScapeButton* MapScene::soundscapeButtonLinkedTo(int linkedStep) const {
    for (const auto& entry : m_soundScapeArray) {
        auto* button = entry ? entry->getComponentInChildren<SoundScapeButton>(true) : nullptr;
        // The first match in array order wins if two soundscapes are linked to the same step.
        if (button && button->m_linkedStepButtonIndex == linkedStep) {
            return button;
        }
    }
    return nullptr;
}

void MapScene::SetTitleText(const std::string& first, const std::string& second) {
    engine::Text* a = m_titleFirstLine.get();
    engine::Text* b = m_titleSecondLine.get();
    // Selecting a step with the same title leaves the text as it is, with no new fade. A line the
    // map does not have counts as equal.
    if ((!a || a->text() == first) && (!b || b->text() == second)) {
        return;
    }
    // The running fade is stopped before the alpha is reset; otherwise it would keep writing its
    // own values over the new start at 0. The text is then changed while invisible.
    titleFade_.kill();
    for (engine::Text* line : {a, b}) {
        if (line) {
            setAlpha(line, 0);
        }
    }
    if (a) {
        a->setText(first);
        titleFade_ = engine::tween::fade(*a, 1, TitleFadeSeconds).setEase(engine::Ease::InOutQuad);
    }
    if (b) {
        b->setText(second);
        engine::tween::fade(*b, 1, TitleFadeSeconds).setEase(engine::Ease::InOutQuad);
    }
}

// --- lengths -----------------------------------------------------------------------------------------------

void MapScene::selectLength(engine::SceneObject* selected, int length) {
    // One pass both marks the chosen button and clears the rest, so two lengths cannot stay
    // highlighted together. Buttons are told apart by object identity, not by their length.
    for (const auto* button : {&m_firstTimerBtn, &m_secondTimerBtn, &m_thirdTimerBtn, &m_fourthTimerBtn,
                               &m_fifthTimerBtn, &m_sixthTimerBtn}) {
        auto* hourglass = *button ? (*button)->getComponentInChildren<HourGlassBtn>(true) : nullptr;
        if (!hourglass) {
            continue;
        }
        if (button->get() == selected) {
            hourglass->SelectedHourglass();
        } else {
            hourglass->UnselectedHourglass();
        }
    }
    // Stored even when no button could be highlighted, so the length counts on maps that lack that
    // button.
    game().m_mediationLength = static_cast<MediatationLength>(length);
}

void MapScene::OnSixMinSelected() {
    selectLength(m_firstTimerBtn.get(), static_cast<int>(MediatationLength::E_SIX_MINUTES));
}
void MapScene::OnTenMinSelected() {
    selectLength(m_secondTimerBtn.get(), static_cast<int>(MediatationLength::E_TEN_MINUTES));
}
void MapScene::OnTwentyMinSelected() {
    selectLength(m_thirdTimerBtn.get(), static_cast<int>(MediatationLength::E_TWENTY_MINUTES));
}
void MapScene::OnThirtyMinSelected() {
    selectLength(m_fourthTimerBtn.get(), static_cast<int>(MediatationLength::E_THIRTY_MINUTES));
}
// The button fields do not follow the order of the lengths: first to sixth stand for 6, 10, 20,
// 30, 15 and 40 minutes.
void MapScene::OnFifteenMinSelected() {
    selectLength(m_fifthTimerBtn.get(), static_cast<int>(MediatationLength::E_FIFTEEN_MINUTES));
}
void MapScene::OnFortyMinSelected() {
    selectLength(m_sixthTimerBtn.get(), static_cast<int>(MediatationLength::E_FORTY_MINUTES));
}

// --- leaving
// -------------------------------------------------------------------------------------------------

void MapScene::fadeOutThen(void (*request)()) {
    // The request is a plain function pointer, so the lambdas passed in cannot capture anything.
    // It therefore does not depend on the map still existing when the fade ends. Without a cover
    // it runs at once.
    if (m_fadeoutscreen) {
        shell::FadeOutThen(*m_fadeoutscreen, [request] { request(); });
    } else {
        request();
    }
}

void MapScene::LoadMainScene() {
    fadeOutThen([] { shell::ScreenManager::Instance().LoadMainScene(); });
}
void MapScene::LoadTravelJournalScene() {
    fadeOutThen([] { shell::ScreenManager::Instance().LoadTravelJournalScene(); });
}
void MapScene::LoadDrawingsLibraryScene() {
    fadeOutThen([] { shell::ScreenManager::Instance().LoadDrawingsLibraryScene(); });
}

void MapScene::LoadMyTravelMeditationScene() {
    if (travel() != GrandNordTravel) {
        fadeOutThen([] { shell::ScreenManager::Instance().LoadMyTravelMeditationScene(); });
        return;
    }
    // This travel has a separate scene for each part of the path: steps 0 and 1 use Hiver, 2 to 4
    // Ete, 5 to 7 Automne. Step 4, for example, still loads Ete. A step outside 0 to 7 requests
    // nothing.
    const int step = game().m_currentSelectedStep;
    if (step >= 0 && step <= 1) {
        fadeOutThen([] { shell::ScreenManager::Instance().LoadMyTravelMeditationScene7_Hiver(); });
    } else if (step >= 2 && step <= 4) {
        fadeOutThen([] { shell::ScreenManager::Instance().LoadMyTravelMeditationScene7_Ete(); });
    } else if (step >= 5 && step <= 7) {
        fadeOutThen([] { shell::ScreenManager::Instance().LoadMyTravelMeditationScene7_Automne(); });
    }
}

void MapScene::LoadMyMeditationScene() {
    if (travel() != GrandNordTravel) {
        fadeOutThen([] { shell::ScreenManager::Instance().LoadMyMeditationScene(); });
        return;
    }
    // A soundscape is placed by the step it is linked to, with the same limits as in
    // LoadMyTravelMeditationScene; change both together, or a soundscape and its step would open
    // in different seasons.
    const int index = game().m_currentSelectedLinkedStepButtonIndex;
    if (index >= 0 && index <= 1) {
        fadeOutThen([] { shell::ScreenManager::Instance().LoadMyMeditationScene7_Hiver(); });
    } else if (index >= 2 && index <= 4) {
        fadeOutThen([] { shell::ScreenManager::Instance().LoadMyMeditationScene7_Ete(); });
    } else if (index >= 5 && index <= 7) {
        fadeOutThen([] { shell::ScreenManager::Instance().LoadMyMeditationScene7_Automne(); });
    }
}

// --- the rest
// ------------------------------------------------------------------------------------------------

void MapScene::NeverRemingRating() {
    // The flag is set before saving, so that the saved data can include it.
    game().set_neverRemindRating(true);
    game().SaveTravelData();
}

void MapScene::SeventhStepYesClicked() {
    settings::AnalyticsReports::ReportSeventhStepAnswer(googleAnalytics.get(), true);
}

void MapScene::SeventhStepNoClicked() {
    settings::AnalyticsReports::ReportSeventhStepAnswer(googleAnalytics.get(), false);
}

void MapScene::LoadUloFacebook() {
    // The address is the deployment's, like the information scene's credits.
    if (const auto* page = settings::InformationScene::entryFor(SocialPageEntry)) {
        engine::Platform::openURL(page->address);
    } else {
        engine::Log::warning("No social page in the deployment settings");
    }
    // Reported whether or not a page was found: it counts the touch, not the opening.
    settings::AnalyticsReports::ReportFacebookPageTouched(googleAnalytics.get());
}

void MapScene::NoBtnMailchimpPanel() {
    game().SetIsShowMailchimpPanel();
}

void MapScene::SetIsShowMailchimpPanel() {
    game().SetIsShowMailchimpPanel();
}

void MapScene::SetBackgroundSeasonOnClickMaps() {
    // The season is worked out once and used for background, ambience and music, so the three
    // cannot disagree.
    const Season season = SeasonOfStoredCount(game().m_GrandNordSaisonCount());
    ShowSeasonBackground(seasonBackgrounds(), season);
    services::Sound::postEvent(SeasonAmbienceEvent(season), object());
    services::Sound::postEvent(SeasonMusicEvent(season), object());
}

} // namespace map
