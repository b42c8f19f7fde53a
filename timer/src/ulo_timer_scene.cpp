/*
 * Drives the timer selection. A chosen button becomes m_currentTimer and may start a preview
 * routine, a length button writes its length to the game manager, and OnClick() either asks for
 * the missing full package or starts the countdown. update() runs that countdown and, near its
 * end, uses the selected step to pick a row of kTimerTravels and load its scene. The Load methods
 * go through fadeOutThen(), which calls the matching ScreenManager request once the screen has
 * faded. The live scene is held in g_instance from awake() to onDestroy().
 */
#include "timer/ulo_timer_scene.hpp"

#include "content/dlc_manager.hpp"
#include "content/panels/download_travel_package_panel.hpp"
#include "content/panels/error_management_panel.hpp"
#include "core/game_manager.hpp"
#include "core/travels.hpp"
#include "engine/platform.hpp"
#include "journal/latest_drawing.hpp"
#include "map/hour_glass_btn.hpp"
#include "services/sound.hpp"
#include "settings/analytics_reports.hpp"
#include "shell/screen_fade.hpp"
#include "shell/screen_manager.hpp"
#include "timer/ulo_timer_selection_btn.hpp"

#include <array>
#include <cmath>
#include <memory>
#include <utility>

namespace timer {

namespace {

using content::DLCManager;
using core::GameManager;
using core::MediatationLength;
using shell::ScreenManager;

constexpr int TimersPerTravel = 6;

engine::Handle<UloTimerScene> g_instance;

GameManager& game() {
    return GameManager::Instance();
}

bool offline() {
    return engine::Platform::internetReachability() == engine::NetworkReachability::NotReachable;
}

// The panel component may sit on a child of the given object, so the search covers children. An
// unset object or a missing component gives null, which callers must test.
content::panels::DownloadTravelPackagePanel*
downloadPanelOf(const engine::Handle<engine::SceneObject>& object) {
    return object ? object->getComponentInChildren<content::panels::DownloadTravelPackagePanel>(true)
                  : nullptr;
}

content::panels::ErrorManagementPanel* errorPanelOf(const engine::Handle<engine::SceneObject>& object) {
    return object ? object->getComponentInChildren<content::panels::ErrorManagementPanel>(true) : nullptr;
}

// The scene of each travel's timers, by timer step / 6.
struct TimerTravel {
    void (UloTimerScene::*load)();
    const char* logPrefix;
};
// The order of the rows is the order of the travels: step 13 gives 13 / 6 = 2, the Hawai row.
// Moving a row would send its six timers to another travel's scene. Each entry is a Load method,
// so the scene fades out before it changes.
const std::array<TimerTravel, 6> kTimerTravels{{
    {&UloTimerScene::LoadUloTimerMeditationScene, "Himalaya current timer step "},
    {&UloTimerScene::LoadUloTimerMeditationScene_Sahara, "Sahara current timer step "},
    {&UloTimerScene::LoadUloTimerMeditationScene_Hawai, "Hawai current timer step "},
    {&UloTimerScene::LoadUloTimerMeditationScene_Broceliande, "Broceliande current timer step "},
    {&UloTimerScene::LoadUloTimerMeditationScene_Amazonie, "Amazonie current timer step "},
    {&UloTimerScene::LoadUloTimerMeditationScene_Cosmos, "Cosmos current timer step "},
}};

// Counts a preview routine while it runs, however it ends. The count is shared, so a routine
// that goes with its scene never writes into the scene's memory.
struct Running {
    explicit Running(std::shared_ptr<int> count) : count_(std::move(count)) { ++*count_; }
    ~Running() { --*count_; }
    // A copy would lower the count in its destructor without having raised it, so copying is
    // forbidden.
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;
    std::shared_ptr<int> count_;
};

} // namespace

void UloTimerScene::reflect(engine::TypeBuilder<UloTimerScene>& t) {
    reflectBaseScene(t);
    t.field("googleAnalytics", &UloTimerScene::googleAnalytics)
        .field("m_myCountdownTimer", &UloTimerScene::m_myCountdownTimer)
        .field("m_timerText", &UloTimerScene::m_timerText)
        .field("m_firstTimerBtn", &UloTimerScene::m_firstTimerBtn)
        .field("m_secondTimerBtn", &UloTimerScene::m_secondTimerBtn)
        .field("m_thirdTimerBtn", &UloTimerScene::m_thirdTimerBtn)
        .field("m_fourthTimerBtn", &UloTimerScene::m_fourthTimerBtn)
        .field("m_fithTimerBtn", &UloTimerScene::m_fithTimerBtn)
        .field("m_sixthTimerBtn", &UloTimerScene::m_sixthTimerBtn)
        .field("m_playBtn", &UloTimerScene::m_playBtn)
        .field("m_clickDisabledPanel", &UloTimerScene::m_clickDisabledPanel)
        .field("m_downloadTravelPackagePanel", &UloTimerScene::m_downloadTravelPackagePanel)
        .field("m_errorManagementPanel", &UloTimerScene::m_errorManagementPanel)
        .field("m_fadeoutscreen", &UloTimerScene::m_fadeoutscreen)
        .field("m_drawingsLibraryBtn", &UloTimerScene::m_drawingsLibraryBtn)
        .operation("OnClick", &UloTimerScene::OnClick)
        .operation("OnTenMinSelected", &UloTimerScene::OnTenMinSelected)
        .operation("OnFifteenMinSelected", &UloTimerScene::OnFifteenMinSelected)
        .operation("OnTwentyMinSelected", &UloTimerScene::OnTwentyMinSelected)
        .operation("OnThirtyMinSelected", &UloTimerScene::OnThirtyMinSelected)
        .operation("OnFourtyMinSelected", &UloTimerScene::OnFourtyMinSelected)
        .operation("OnSixtyMinSelected", &UloTimerScene::OnSixtyMinSelected)
        .operation("DownloadCurrentTravelFull", &UloTimerScene::DownloadCurrentTravelFull)
        .operation("LoadUloTimerMeditationScene", &UloTimerScene::LoadUloTimerMeditationScene)
        .operation("LoadUloTimerMeditationScene_Sahara", &UloTimerScene::LoadUloTimerMeditationScene_Sahara)
        .operation("LoadUloTimerMeditationScene_Hawai", &UloTimerScene::LoadUloTimerMeditationScene_Hawai)
        .operation("LoadUloTimerMeditationScene_Broceliande",
                   &UloTimerScene::LoadUloTimerMeditationScene_Broceliande)
        .operation("LoadUloTimerMeditationScene_Amazonie",
                   &UloTimerScene::LoadUloTimerMeditationScene_Amazonie)
        .operation("LoadUloTimerMeditationScene_Cosmos", &UloTimerScene::LoadUloTimerMeditationScene_Cosmos)
        .operation("LoadMainScene", &UloTimerScene::LoadMainScene)
        .operation("MainSceneLoading", &UloTimerScene::MainSceneLoading)
        .operation("LoadMapScene", &UloTimerScene::LoadMapScene)
        .operation("MapSceneLoading", &UloTimerScene::MapSceneLoading)
        .operation("DrawingsLibrarySceneLoading", &UloTimerScene::DrawingsLibrarySceneLoading)
        .operation("OnDrawingsLibraryClicked", &UloTimerScene::OnDrawingsLibraryClicked)
        .operation("OnLoadFirstTravelMap", &UloTimerScene::OnLoadFirstTravelMap)
        .operation("HideDownladTravelPackagePanel", &UloTimerScene::HideDownladTravelPackagePanel)
        .operation("ShowErrorManagementPanel", &UloTimerScene::ShowErrorManagementPanel)
        .operation("ErrorManagementRetryClicked", &UloTimerScene::ErrorManagementRetryClicked)
        .operation("ErrorManagementCancelClicked", &UloTimerScene::ErrorManagementCancelClicked)
        .operation("showClickDisabledPanel", &UloTimerScene::showClickDisabledPanel)
        .operation("hideClickDisabledPanel", &UloTimerScene::hideClickDisabledPanel)
        .operation("HideFadePanel", &UloTimerScene::HideFadePanel);
}

UloTimerScene* UloTimerScene::Instance() {
    return g_instance.get();
}

bool UloTimerScene::ownsInstance() const {
    return g_instance.get() == this;
}

// m_currentTimer holds the button's scene object, so the component is looked up on each call. The
// result is null until a timer is chosen.
UloTimerSelectionBtn* UloTimerScene::currentTimer() const {
    return m_currentTimer ? m_currentTimer->getComponent<UloTimerSelectionBtn>() : nullptr;
}

// --- life cycle --------------------------------------------------------------------------------------

void UloTimerScene::awake() {
    g_instance = engine::Handle<UloTimerScene>(this);
    game().init();
    // Opened straight (a debug start, a scenario), the scene must not find an empty catalogue.
    DLCManager::Instance().init();
    DLCManager::Instance().UnloadAllDLCSoundBank();
    // The screen is covered before start() runs, so the fade-in there has something to start from
    // and the unprepared scene does not show.
    if (m_fadeoutscreen) {
        shell::ShowOpaque(*m_fadeoutscreen);
    }
    if (m_canvas) {
        SetupDarkScreen();
    }
}

void UloTimerScene::start() {
    if (googleAnalytics) {
        googleAnalytics->LogScreen(settings::ScreenNames::kUloTimerScene);
    }
    game().setNeverSleep();
    if (m_fadeoutscreen) {
        // The callback keeps a handle instead of this, since the fade may finish after the scene
        // is gone; the handle then tests false.
        const engine::Handle<UloTimerScene> self(this);
        fade_ = shell::FadeIn(*m_fadeoutscreen, -1, [self] {
            if (self) {
                // Deactivating the screen matters beyond its look: update() takes an inactive fade
                // screen as the sign that the meditation's load has not begun.
                self->HideFadePanel();
            }
        });
    }
    hideClickDisabledPanel();
    if (m_timerText) {
        m_timerText->object().setActive(false);
    }
    if (m_drawingsLibraryBtn) {
        m_drawingsLibraryBtn->setActive(journal::travelOfLatestDrawing().has_value());
    }
    // Gives the six hourglasses their first look and replaces whatever length an earlier visit
    // left in the game manager with ten minutes.
    OnTenMinSelected();
    game().m_backFromTimerMeditationScene = false;
    // Buttons on pages not shown yet never start, so the scene applies every button's first look.
    if (m_canvas) {
        for (auto* button : m_canvas->getComponentsInChildren<UloTimerSelectionBtn>(true)) {
            if (button->m_selectAtStart) {
                button->ApplySelected(false);
            } else {
                button->UnselectedUloTimer();
            }
        }
    }
}

void UloTimerScene::onDestroy() {
    // Another selection scene may already have run awake() before this one is destroyed. The
    // handle then names the newer scene and must be kept.
    if (ownsInstance()) {
        g_instance = nullptr;
    }
}

void UloTimerScene::update() {
    if (m_canvas) {
        Update();
    }
    if (m_isPlayBtnClicked && m_myCountdownTimer >= 0) {
        m_myCountdownTimer -= engine::Time::deltaTime();
        if (m_timerText) {
            // The last subtraction can take the timer below zero: after a long frame -0.7 would
            // round to -1, and the maximum shows 0 instead. Otherwise the nearest whole second is
            // shown, so 4.4 reads 4.
            m_timerText->setText(std::to_string(std::max(0L, std::lround(m_myCountdownTimer))));
        }
    }
    // The load begins with one second or less on the countdown. The fade screen serves as the
    // once-only flag: it is activated in the same step, so later frames fail the activeSelf() test
    // and do not load again.
    if (m_isPlayBtnClicked && m_myCountdownTimer <= 1 && m_fadeoutscreen &&
        !m_fadeoutscreen->object().activeSelf()) {
        m_fadeoutscreen->object().setActive(true);
        loadTimerMeditationOfCurrentStep();
    }
    if (m_playBtn) {
        const double t = engine::Time::realtimeSinceStartup();
        // Makes the play button pulse. With m_startScale at 1 the scale swings between 0.955 and
        // 1.005, and a full swing takes 2π / 5, about 1.26 seconds.
        const float s = m_startScale * 0.98f + 0.025f * static_cast<float>(std::cos(5 * t));
        m_playBtn->transform().localScale = {s, s, 1};
    }
}

// --- timers and previews -------------------------------------------------------------------------------

void UloTimerScene::SetCurrentTimer(UloTimerSelectionBtn* currentTimer, bool playPreview) {
    // The previous button is found through m_currentTimer, so it must be silenced and unselected
    // before that handle is replaced. This also happens when the same timer is chosen again. The
    // new button's selected look is not set here.
    if (UloTimerSelectionBtn* previous = this->currentTimer()) {
        previous->StopPreview();
        previous->UnselectedUloTimer();
    }
    m_currentTimer = currentTimer ? engine::Handle<engine::SceneObject>(&currentTimer->object()) : nullptr;
    // Raised before the routine starts, because PlayPreview() copies the number to recognise its
    // own choice. Choosing A, B and A again gives 1, 2 and 3: the routine of the first A holds 1
    // and stays silent, though A is current once more.
    ++selection_;
    // A timer without a preview event gets no routine, so its first half is not fetched from here
    // either.
    if (currentTimer && !currentTimer->m_soundPlayPreviewEventName.empty()) {
        startRoutine(PlayPreview(currentTimer->m_dlcId, playPreview));
    }
}

void UloTimerScene::previewIfCurrent(const engine::Handle<UloTimerSelectionBtn>& button,
                                     std::uint64_t selection) {
    // The handle covers a button that is gone, the comparison another button chosen since, and the
    // number the same button chosen anew, which has a routine of its own.
    if (button && button.get() == currentTimer() && selection == selection_) {
        button->PlayPreview();
    }
}

// Fetches and loads a timer's first half, then plays its preview. With playPreview false the
// package work is still done and only the sound is left out. The id is taken by value because the
// routine goes on after its caller has returned, when a reference could point to a destroyed
// string.
engine::Routine UloTimerScene::PlayPreview(std::string dlcId, bool playPreview) {
    const Running running(previewsWaiting_);
    // The button and the number are copied before the first wait, while they still describe the
    // choice this routine was started for.
    const engine::Handle<UloTimerSelectionBtn> own(currentTimer());
    const std::uint64_t selection = selection_;
    auto& dlc = DLCManager::Instance();
    // A timer without a package has nothing to fetch or load, so its preview can play at once.
    if (dlcId.empty()) {
        if (playPreview) {
            previewIfCurrent(own, selection);
        }
        co_return;
    }
    // Another package coming down: a first half already here previews at once; a missing one is
    // fetched once that download is over, if this timer is still the one chosen.
    if (dlc.IsSomethingDownloading() && !dlc.CheckLocalAmorceDlcData(dlcId)) {
        co_await engine::WaitWhile{[&dlc] {
            return dlc.IsSomethingDownloading();
        }};
        // Another choice was made during the wait. It has its own routine where one is needed, so
        // this one leaves without asking for a package.
        if (selection != selection_) {
            co_return;
        }
    }
    dlc.DownloadAmorceDlcData(dlcId);
    bool waitedOffline = false;
    // Checks once a frame. Offline, the state is reset and waitedOffline is set; the first frame
    // back online clears the flag and asks for the download once more. The flag is tested before
    // E_NONE, so a state reset while offline leads to a new request and is not taken for a failed
    // download.
    while (!dlc.IsDlcAmorceReady(dlcId)) {
        co_await engine::NextFrame{};
        // Tested again after the wait, since the package may have become ready in the meantime.
        // Without this a finished first half could be reset by the offline branch below.
        if (dlc.IsDlcAmorceReady(dlcId)) {
            break;
        }
        if (offline()) {
            // A download cut by the lost network must not stay marked as loading.
            dlc.ResetDlcAmorceDataState(dlcId);
            waitedOffline = true;
        } else if (waitedOffline) {
            waitedOffline = false;
            dlc.DownloadAmorceDlcData(dlcId);
        } else if (dlc.getAmorceDlcState(dlcId) == content::DlcState::E_NONE) {
            engine::Log::warning("No preview for timer " + dlcId +
                                 ": its first half could not be downloaded");
            co_return;
        }
    }
    // The package's sound is loaded before its preview is posted. This happens even if another
    // timer has been chosen during the download; only previewIfCurrent() then holds the sound
    // back.
    dlc.LoadSoundAmorce(dlcId);
    if (playPreview) {
        previewIfCurrent(own, selection);
    }
}

// --- lengths ---------------------------------------------------------------------------------------------

void UloTimerScene::selectLength(engine::Handle<engine::SceneObject>& selected, int length) {
    // Goes through all six buttons so that at most one hourglass looks selected. A button that is
    // unset or has no HourGlassBtn is skipped.
    for (auto* button : {&m_firstTimerBtn, &m_secondTimerBtn, &m_thirdTimerBtn, &m_fourthTimerBtn,
                         &m_fithTimerBtn, &m_sixthTimerBtn}) {
        auto* hourglass = *button ? (*button)->getComponent<map::HourGlassBtn>() : nullptr;
        if (!hourglass) {
            continue;
        }
        // This compares the addresses of the handles, not the objects they name. The caller must
        // pass one of this scene's six members; a copied handle would match none and leave them
        // all unselected.
        if (button == &selected) {
            hourglass->SelectedHourglass();
        } else {
            hourglass->UnselectedHourglass();
        }
    }
    // The length is stored even when no hourglass was found, so the choice does not depend on the
    // look.
    game().m_mediationLength = static_cast<MediatationLength>(length);
}

// The buttons are not numbered by length: the first four stand for 10, 20, 30 and 60 minutes, the
// fifth for 15 and the sixth for 40.
void UloTimerScene::OnTenMinSelected() {
    selectLength(m_firstTimerBtn, static_cast<int>(MediatationLength::E_TEN_MINUTES));
}
void UloTimerScene::OnTwentyMinSelected() {
    selectLength(m_secondTimerBtn, static_cast<int>(MediatationLength::E_TWENTY_MINUTES));
}
void UloTimerScene::OnThirtyMinSelected() {
    selectLength(m_thirdTimerBtn, static_cast<int>(MediatationLength::E_THIRTY_MINUTES));
}
void UloTimerScene::OnSixtyMinSelected() {
    selectLength(m_fourthTimerBtn, static_cast<int>(MediatationLength::E_SIXTY_MINUTES));
}
void UloTimerScene::OnFifteenMinSelected() {
    selectLength(m_fithTimerBtn, static_cast<int>(MediatationLength::E_FIFTEEN_MINUTES));
}
void UloTimerScene::OnFourtyMinSelected() {
    selectLength(m_sixthTimerBtn, static_cast<int>(MediatationLength::E_FORTY_MINUTES));
}

// --- play --------------------------------------------------------------------------------------------------

void UloTimerScene::OnClick() {
    UloTimerSelectionBtn* current = currentTimer();
    // A second press during the countdown is ignored, so the countdown cannot be started twice.
    if (!current || m_isPlayBtnClicked) {
        return;
    }
    // Playing needs the full package, while the preview needs only the first half. When the full
    // one is missing this press starts no countdown: it asks for the download and returns.
    if (!current->m_dlcId.empty() && !DLCManager::Instance().CheckLocalFullDlcData(current->m_dlcId)) {
        game().m_timerPlayBtn =
            m_playBtn ? engine::Handle<engine::Component>(m_playBtn->getComponent<engine::Button>())
                      : nullptr;
        if (auto* panel = downloadPanelOf(m_downloadTravelPackagePanel)) {
            // Set before DownloadCurrentTravelFull() shows the panel. A download asked for through
            // that method alone does not set it.
            panel->m_launchTimerWhenReady = true;
        }
        DownloadCurrentTravelFull();
        return;
    }
    // From here update() runs the countdown, and OnClick() and OnDrawingsLibraryClicked() return
    // early.
    m_isPlayBtnClicked = true;
    if (m_timerText) {
        m_timerText->object().setActive(true);
        // Written at once, so the text does not appear with its old content before the next
        // update.
        m_timerText->setText(std::to_string(std::max(0L, std::lround(m_myCountdownTimer))));
    }
    if (m_playBtn) {
        m_playBtn->setActive(false);
    }
    showClickDisabledPanel();
    services::Sound::postEvent("Stop_MUS_1MM_Ecran_Principal", object());
}

void UloTimerScene::DownloadCurrentTravelFull() {
    const UloTimerSelectionBtn* current = currentTimer();
    // A timer without a package has nothing to download, so neither the request nor the panel is
    // wanted.
    if (!current || current->m_dlcId.empty()) {
        return;
    }
    DLCManager::Instance().DownloadFullDlcData(current->m_dlcId);
    if (auto* panel = downloadPanelOf(m_downloadTravelPackagePanel)) {
        panel->Show(current->m_dlcId);
    }
}

void UloTimerScene::loadTimerMeditationOfCurrentStep() {
    const int step = game().m_currentSelectedTimerStep;
    // Both bounds protect the array access below. Integer division truncates toward zero, so
    // without the first test a step of -3 would give row 0 and open the wrong travel.
    if (step < 0 || step >= core::TimerSoundscapeCount) {
        engine::Log::warning("No timer meditation for timer step " + std::to_string(step));
        return;
    }
    const TimerTravel& travel = kTimerTravels[static_cast<std::size_t>(step / TimersPerTravel)];
    engine::Log::info(travel.logPrefix + std::to_string(step));
    (this->*travel.load)();
}

void UloTimerScene::fadeOutThen(void (UloTimerScene::*next)()) {
    // Without a fade screen the next step runs at once, before this call returns; with one it runs
    // later, from the fade's callback.
    if (!m_fadeoutscreen) {
        (this->*next)();
        return;
    }
    // The fade-in begun by start() may still be running on the same screen. It is stopped first,
    // so that two fades do not drive one alpha.
    fade_.kill();
    const engine::Handle<UloTimerScene> self(this);
    fade_ = shell::FadeOutThen(*m_fadeoutscreen, [self, next] {
        if (self) {
            (self.get()->*next)();
        }
    });
}

// Each travel has a pair of methods: the Load method fades the screen out and then calls its
// partner, which asks ScreenManager for the scene.
void UloTimerScene::LoadUloTimerMeditationScene() {
    fadeOutThen(&UloTimerScene::UloTimerMeditationScene);
}
void UloTimerScene::LoadUloTimerMeditationScene_Sahara() {
    fadeOutThen(&UloTimerScene::UloTimerMeditationScene_Sahara);
}
void UloTimerScene::LoadUloTimerMeditationScene_Hawai() {
    fadeOutThen(&UloTimerScene::UloTimerMeditationScene_Hawai);
}
void UloTimerScene::LoadUloTimerMeditationScene_Broceliande() {
    fadeOutThen(&UloTimerScene::UloTimerMeditationScene_Broceliande);
}
void UloTimerScene::LoadUloTimerMeditationScene_Amazonie() {
    fadeOutThen(&UloTimerScene::UloTimerMeditationScene_Amazonie);
}
void UloTimerScene::LoadUloTimerMeditationScene_Cosmos() {
    fadeOutThen(&UloTimerScene::UloTimerMeditationScene_Cosmos);
}
// Called when the fade is over. Called directly, it requests the scene with no fade.
void UloTimerScene::UloTimerMeditationScene() {
    ScreenManager::Instance().LoadUloTimerMeditationScene();
}
void UloTimerScene::UloTimerMeditationScene_Sahara() {
    ScreenManager::Instance().LoadUloTimerMeditationScene_Sahara();
}
void UloTimerScene::UloTimerMeditationScene_Hawai() {
    ScreenManager::Instance().LoadUloTimerMeditationScene_Hawai();
}
void UloTimerScene::UloTimerMeditationScene_Broceliande() {
    ScreenManager::Instance().LoadUloTimerMeditationScene_Broceliande();
}
void UloTimerScene::UloTimerMeditationScene_Amazonie() {
    ScreenManager::Instance().LoadUloTimerMeditationScene_Amazonie();
}
void UloTimerScene::UloTimerMeditationScene_Cosmos() {
    ScreenManager::Instance().LoadUloTimerMeditationScene_Cosmos();
}

// --- other scenes ------------------------------------------------------------------------------------------

void UloTimerScene::LoadMainScene() {
    // The main and map scenes follow the same pairing, with the second method named after its
    // scene and ending in Loading.
    fadeOutThen(&UloTimerScene::MainSceneLoading);
}
void UloTimerScene::MainSceneLoading() {
    ScreenManager::Instance().LoadMainScene();
}
void UloTimerScene::LoadMapScene() {
    fadeOutThen(&UloTimerScene::MapSceneLoading);
}
void UloTimerScene::MapSceneLoading() {
    ScreenManager::Instance().LoadMapScene();
}
void UloTimerScene::DrawingsLibrarySceneLoading() {
    ScreenManager::Instance().LoadDrawingsLibraryScene();
}

void UloTimerScene::OnDrawingsLibraryClicked() {
    // Looked up again at the touch, not kept from start(). With no drawing, or once the countdown
    // has begun, the method returns before it changes the shared travel.
    const auto travel = journal::travelOfLatestDrawing();
    if (!travel || m_isPlayBtnClicked) {
        return;
    }
    // The travel and its identifier are set together so that they agree; the package check below
    // reads the identifier. Both stay set even when the error panel is shown.
    game().m_currentSelectedTravel = *travel;
    game().m_currentSelectedTravelId = std::string(core::TravelIdentifier(*travel));
    // On the device the library opens at once; otherwise the loading scene fetches the first half.
    const bool onDevice = DLCManager::Instance().CheckLocalAmorceDlcData(game().m_currentSelectedTravelId);
    // Being offline matters only when the first half has to be fetched; a library already on the
    // device opens without a network.
    if (offline() && !onDevice) {
        ShowErrorManagementPanel();
        return;
    }
    fadeOutThen(&UloTimerScene::DrawingsLibrarySceneLoading);
}

// Makes the first travel the current one, then takes one of three ways: the error panel when
// offline without its first half, the download panel while its full package is loading, and
// otherwise the map.
void UloTimerScene::OnLoadFirstTravelMap() {
    auto& dlc = DLCManager::Instance();
    game().m_currentSelectedTravel = 0;
    game().m_currentSelectedTravelId = std::string(core::TravelIdentifier(0));
    // This refers to the game manager's own string, so it must be read after the assignment above
    // and would follow any later change of the travel.
    const std::string& id = game().m_currentSelectedTravelId;
    if (offline() && !dlc.CheckLocalAmorceDlcData(id)) {
        ShowErrorManagementPanel();
    } else if (dlc.getFullDlcState(id) == content::DlcState::E_LOADING) {
        if (auto* panel = downloadPanelOf(m_downloadTravelPackagePanel)) {
            panel->Show(id);
        }
    } else {
        // The switch is set before the map is requested, while this scene's object is still there
        // to carry it.
        services::Sound::setSwitch("Switch_Situation_Voyage", "Etat_1er_Voyage", object());
        LoadMapScene();
    }
}

// --- panels
// -------------------------------------------------------------------------------------------------

void UloTimerScene::HideDownladTravelPackagePanel() {
    // Closing this panel also gives up the full download. The stop comes first and does not depend
    // on the panel being found.
    DLCManager::Instance().StopFullDataDownload();
    if (auto* panel = downloadPanelOf(m_downloadTravelPackagePanel)) {
        panel->Close();
    }
}

void UloTimerScene::ShowErrorManagementPanel() {
    if (m_errorManagementPanel) {
        m_errorManagementPanel->setActive(true);
    }
}

void UloTimerScene::ErrorManagementRetryClicked() {
    if (auto* panel = errorPanelOf(m_errorManagementPanel)) {
        // Closing goes through the panel's own method, not through setActive(false) on its object
        // as the click panel does.
        panel->ClosePanel();
    }
}

void UloTimerScene::ErrorManagementCancelClicked() {
    if (auto* panel = errorPanelOf(m_errorManagementPanel)) {
        panel->CancelPanel();
    }
}

// OnClick() shows this panel for the countdown, and start() hides it when the scene opens.
void UloTimerScene::showClickDisabledPanel() {
    if (m_clickDisabledPanel) {
        m_clickDisabledPanel->setActive(true);
    }
}

void UloTimerScene::hideClickDisabledPanel() {
    if (m_clickDisabledPanel) {
        m_clickDisabledPanel->setActive(false);
    }
}

void UloTimerScene::HideFadePanel() {
    if (m_fadeoutscreen) {
        m_fadeoutscreen->object().setActive(false);
    }
}

} // namespace timer
