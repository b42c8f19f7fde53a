/*
 * Drives the home scene, where touching a stone selects a travel and opens its panel, and playing
 * it leaves for the map. ShowPanel stores the selection in GameManager and ShowTravel reads the
 * identifier back from there, so a travel's panel has to be shown before it is played. Panels are
 * counted in presentation order but stones by travel index, and the Presentation table translates
 * between the two. awake prepares the scene behind an opaque screen, and start fades it in.
 * Downloads in progress divert both the play and the timer buttons to the download panel.
 */
#include "shell/main_scene.hpp"

#include "content/dlc_manager.hpp"
#include "core/game_manager.hpp"
#include "services/rating/rating_prompt.hpp"
#include "services/remote/remote_services.hpp"
#include "services/sound.hpp"
#include "settings/analytics_reporter.hpp"
#include "settings/analytics_reports.hpp"
#include "settings/subscribe_news.hpp"
#include "shell/operation_call.hpp"
#include "shell/presentation_manager.hpp"
#include "shell/screen_fade.hpp"
#include "shell/screen_manager.hpp"
#include "shell/sound_listener.hpp"

namespace shell {

namespace {

// One row per presented travel: its travel index and identifier, and the audio state of its start.
struct Presented {
    // Index into m_zenStoneArray and the value kept as m_currentSelectedTravel; it is not the row
    // number.
    int travel;
    const char* id;
    const char* situation;
};

// The row number is the presentation order, which ShowPanel and ShowTravel take as argument. Row 0
// holds travel 4, so the first panel goes with m_zenStoneArray[4], while row 1 holds travel 0.
// Reordering rows changes which travel each panel opens, and the size must stay equal to the
// number of panels in travelPanel.
constexpr std::array<Presented, 7> Presentation{{
    {4, "ffe22743-4a84-4d74-86d6-7fb7bc3047fb", "Etat_1er_Voyage"},
    {0, "85d25149-3f62-4220-bade-3a985806ad36", "Etat_Intermediaire_Voyage"},
    {1, "59cbb5c5-d53f-4a24-9730-56b290e80d52", "Etat_Intermediaire_Voyage"},
    {2, "436e470e-3910-4537-9186-a27fab8847a9", "Etat_Intermediaire_Voyage"},
    {3, "349bfa81-95e6-4d5d-9c25-4423aab31e29", "Etat_Intermediaire_Voyage"},
    {5, "616a4e57-1212-4db9-ba97-5f1a163bd1ac", "Etat_Intermediaire_Voyage"},
    {6, "1cfa6f4b-0406-480c-b68b-898050167f43", "Etat_Intermediaire_Voyage"},
}};

bool noNetwork() {
    return engine::Platform::internetReachability() == engine::NetworkReachability::NotReachable;
}

// Scene references are optional: an unset one is skipped, so the Show and Hide methods below need
// no checks of their own.
void setActive(const engine::Handle<engine::SceneObject>& object, bool active) {
    if (object) {
        object->setActive(active);
    }
}

// A panel out of view takes neither clicks nor the keyboard focus.
void setButtonsInteractable(engine::Component* panel, bool on) {
    if (!panel) {
        return;
    }
    for (auto* button : panel->object().getComponentsInChildren<engine::Button>(true)) {
        button->interactable = on;
    }
}

} // namespace

// Fields and operations are bound by string, so a C++ rename does not change the name seen from
// outside. A string has to keep its exact spelling, as in HideDownladTravelPackagePanel, for as
// long as anything refers to it.
void MainScene::reflect(engine::TypeBuilder<MainScene>& t) {
    reflectBaseScene(t);
    t.field("m_analytics", &MainScene::m_analytics)
        .field("m_firstTravelPanel", &MainScene::m_firstTravelPanel)
        .field("m_secondTravelPanel", &MainScene::m_secondTravelPanel)
        .field("m_thirdTravelPanel", &MainScene::m_thirdTravelPanel)
        .field("m_fourthTravelPanel", &MainScene::m_fourthTravelPanel)
        .field("m_fifthTravelPanel", &MainScene::m_fifthTravelPanel)
        .field("m_sixthTravelPanel", &MainScene::m_sixthTravelPanel)
        .field("m_seventhTravelPanel", &MainScene::m_seventhTravelPanel)
        .field("m_travelInfoPanel", &MainScene::m_travelInfoPanel)
        .field("m_errorManagementPanel", &MainScene::m_errorManagementPanel)
        .field("m_downloadTravelPackagePanel", &MainScene::m_downloadTravelPackagePanel)
        .field("m_emailPanel", &MainScene::m_emailPanel)
        .field("m_emailDialoguePanel", &MainScene::m_emailDialoguePanel)
        .field("m_zenStoneArray", &MainScene::m_zenStoneArray)
        .field("m_fadeoutscreen", &MainScene::m_fadeoutscreen)
        .field("m_inhibitionTime", &MainScene::m_inhibitionTime)
        .operation("ShowPanel_1", &MainScene::ShowPanel_1)
        .operation("ShowPanel_2", &MainScene::ShowPanel_2)
        .operation("ShowPanel_3", &MainScene::ShowPanel_3)
        .operation("ShowPanel_4", &MainScene::ShowPanel_4)
        .operation("ShowPanel_5", &MainScene::ShowPanel_5)
        .operation("ShowPanel_6", &MainScene::ShowPanel_6)
        .operation("ShowPanel_7", &MainScene::ShowPanel_7)
        .operation("ShowTravel_1", &MainScene::ShowTravel_1)
        .operation("ShowTravel_2", &MainScene::ShowTravel_2)
        .operation("ShowTravel_3", &MainScene::ShowTravel_3)
        .operation("ShowTravel_4", &MainScene::ShowTravel_4)
        .operation("ShowTravel_5", &MainScene::ShowTravel_5)
        .operation("ShowTravel_6", &MainScene::ShowTravel_6)
        .operation("ShowTravel_7", &MainScene::ShowTravel_7)
        .operation("ShowTravelInfoPanel", &MainScene::ShowTravelInfoPanel)
        .operation("HideTravelInfoPanel", &MainScene::HideTravelInfoPanel)
        .operation("ShowErrorManagementPanel", &MainScene::ShowErrorManagementPanel)
        .operation("HideErrorManagementPanel", &MainScene::HideErrorManagementPanel)
        .operation("HideDownladTravelPackagePanel", &MainScene::HideDownladTravelPackagePanel)
        .operation("HideEmailPanel", &MainScene::HideEmailPanel)
        .operation("ShowEmailDialoguePanel", &MainScene::ShowEmailDialoguePanel)
        .operation("HideEmailDialoguePanel", &MainScene::HideEmailDialoguePanel)
        .operation("ShowEmailPanelAtStart", &MainScene::ShowEmailPanelAtStart)
        .operation("OnUloTimerClicked", &MainScene::OnUloTimerClicked)
        .operation("OnInformationClicked", &MainScene::OnInformationClicked)
        .operation("ShowNewsletterInvitation", &MainScene::ShowNewsletterInvitation)
        .operation("StartStoneFx", &MainScene::StartStoneFx);
}

void MainScene::awake() {
    SoundListener::Instance()->Init();
    // Set in awake so that code running later, such as MainMenuCanvas::start, finds this scene
    // through Instance().
    instance_ = engine::Handle<MainScene>(*this);
    // Once per run; the answer comes back through the main loop, never into this object.
    auto& remote = services::remote::RemoteServices::Instance();
    remote.CheckAndFixDependenciesAsync();
    // May still be null at this point; update asks again each frame until it gets an instance.
    m_remoteServicesApp = remote.DefaultInstance();
    auto& game = core::GameManager::Instance();
    game.init();
    auto& dlc = content::DLCManager::Instance();
    dlc.init();
    dlc.UnloadAllDLCSoundBank();
    // Copied now because MainMenuCanvas::start clears the shared flag, while start below still
    // needs it to choose the fade length.
    m_isFirstLaunch = game.m_isFirstLaunch;
    // Covers the scene until start fades it in, so the half-prepared state is not seen.
    if (m_fadeoutscreen) {
        ShowOpaque(*m_fadeoutscreen);
    }
    setActive(m_emailPanel, !settings::Newsletter::InvitationAnswered());
    setActive(m_emailDialoguePanel, false);
    // Until a stone is touched no panel is in view.
    for (int i = 0; i < static_cast<int>(Presentation.size()); ++i) {
        setButtonsInteractable(travelPanel(i), false);
    }
}

void MainScene::start() {
    if (auto* reporter = m_analytics.get()) {
        reporter->LogScreen(settings::ScreenNames::kMainScene);
    }
    auto& game = core::GameManager::Instance();
    game.setDefaultSleepTimeout();
    engine::Platform::setTargetFrameRate(60);
    game.init();
    auto& presentation = PresentationManager::Instance();
    presentation.init();
    if (m_fadeoutscreen) {
        // The first showing scales the normal duration: with a factor of 3 and a duration of 0.5 s
        // the fade would take 1.5 s.
        const float seconds = m_isFirstLaunch ? FirstShowingFadeFactor * presentation.m_screenFadeDuration
                                              : presentation.m_screenFadeDuration;
        // The rating prompt gets its chance only when the fade has finished, so it does not open
        // over a dark screen. Without a fade screen it is asked straight away.
        FadeIn(*m_fadeoutscreen, seconds, [] { services::rating::RatingPrompt::Instance().GiveChance(); });
    } else {
        services::rating::RatingPrompt::Instance().GiveChance();
    }
    // LoadingManager raises this flag when the network drops during a download and it gives up.
    // Clearing it here shows the error once and not on every return home.
    if (game.m_showNetworkErrorPanel) {
        ShowErrorManagementPanel();
        game.m_showNetworkErrorPanel = false;
    }
}

void MainScene::onDestroy() {
    // Another MainScene may already have registered itself by the time this one is destroyed; its
    // entry must not be wiped.
    if (instance_.get() == this) {
        instance_.reset();
    }
}

void MainScene::update() {
    if (!m_remoteServicesApp) {
        m_remoteServicesApp = services::remote::RemoteServices::Instance().DefaultInstance();
    }
    // Counts down the lock that ShowTravel sets against double taps. It may end slightly below
    // zero, which the test there treats as expired.
    if (m_timer > 0) {
        m_timer -= engine::Time::deltaTime();
    }
}

// Takes a presentation number from 0 to 6, not a travel index. The result is null for a number out
// of range and also for a panel that is not set.
engine::Component* MainScene::travelPanel(int presentation) const {
    const std::array<const engine::Handle<engine::Component>*, 7> panels{
        &m_firstTravelPanel, &m_secondTravelPanel, &m_thirdTravelPanel,  &m_fourthTravelPanel,
        &m_fifthTravelPanel, &m_sixthTravelPanel,  &m_seventhTravelPanel};
    if (presentation < 0 || presentation >= static_cast<int>(panels.size())) {
        return nullptr;
    }
    return panels[static_cast<std::size_t>(presentation)]->get();
}

// Selects a travel and brings its panel into view. Example: ShowPanel(2) reads row 2, stores
// travel 1 with its identifier, lights stone 1 and shows the third panel while hiding the other
// six.
void MainScene::ShowPanel(int presentation) {
    if (presentation < 0 || presentation >= static_cast<int>(Presentation.size())) {
        return;
    }
    const Presented& row = Presentation[static_cast<std::size_t>(presentation)];
    auto& game = core::GameManager::Instance();
    game.m_currentSelectedTravel = row.travel;
    game.m_currentSelectedTravelId = row.id;
    // The report takes the presentation number, whereas the stone effect below takes the travel
    // index; swapping them would still compile.
    settings::AnalyticsReports::ReportTravelStoneTouched(m_analytics.get(), presentation);
    StartStoneFx(row.travel);
    // Remembered so that HideTravelInfoPanel can put away the right panel later.
    m_currentTravelPanel = engine::Handle<engine::Component>(travelPanel(presentation));
    for (int i = 0; i < static_cast<int>(Presentation.size()); ++i) {
        engine::Component* panel = travelPanel(i);
        const bool shown = i == presentation;
        // Interactivity follows visibility in the same pass, so exactly the shown panel's buttons
        // respond.
        setButtonsInteractable(panel, shown);
        CallOperation(panel, shown ? "Show" : "Hide");
    }
}

// Moves the selection effect to another stone, at most one being selected at a time. The old stone
// is stopped before the index is checked, so an index out of range, such as -1, simply clears the
// selection.
void MainScene::StartStoneFx(int zenIndex) {
    CallOperation(m_currentSelectedStone.get(), "StopSelected");
    m_currentSelectedStone.reset();
    if (zenIndex < 0 || zenIndex >= static_cast<int>(m_zenStoneArray.size())) {
        return;
    }
    m_currentSelectedStone = m_zenStoneArray[static_cast<std::size_t>(zenIndex)];
    CallOperation(m_currentSelectedStone.get(), "StartSelected");
}

// Leaves for the map of the travel selected by ShowPanel. The argument only picks the audio state;
// the package checked is the one stored in GameManager, so both must belong to the same travel.
// The checks run in order: offline without local data, package loading, then double tap.
void MainScene::ShowTravel(int presentation) {
    if (presentation < 0 || presentation >= static_cast<int>(Presentation.size())) {
        return;
    }
    auto& game = core::GameManager::Instance();
    auto& dlc = content::DLCManager::Instance();
    const std::string id = game.m_currentSelectedTravelId;
    // Being offline is no obstacle when the first half of the travel is already on the device.
    if (noNetwork() && !dlc.CheckLocalAmorceDlcData(id)) {
        ShowErrorManagementPanel();
        return;
    }
    if (dlc.getFullDlcState(id) == content::DlcState::E_LOADING) {
        showDownloadPanel(id);
        return;
    }
    if (m_timer > 0) {
        return; // a double tap
    }
    // Started only when the scene is really being left, so a tap that ended in the error or
    // download panel can be repeated at once. With m_inhibitionTime at 1, a second tap 0.3 s later
    // finds about 0.7 left and is ignored.
    m_timer = m_inhibitionTime;
    leaveForMap();
    HideTravelInfoPanel();
    services::Sound::setSwitch(TravelSituationSwitch,
                               Presentation[static_cast<std::size_t>(presentation)].situation, object());
}

void MainScene::leaveForMap() {
    if (!m_fadeoutscreen) {
        ScreenManager::Instance().LoadMapScene();
        return;
    }
    // The callback captures nothing from this object, so it does not depend on the scene still
    // existing when the fade ends.
    FadeOutThen(*m_fadeoutscreen, [] { ScreenManager::Instance().LoadMapScene(); });
}

void MainScene::ShowTravelInfoPanel() {
    setActive(m_travelInfoPanel, true);
}

// Closes the info panel together with the travel panel last opened by ShowPanel. The selection in
// GameManager is left alone, which is why ShowTravel can call this and the loading screen still
// knows the travel.
void MainScene::HideTravelInfoPanel() {
    setActive(m_travelInfoPanel, false);
    if (auto* panel = m_currentTravelPanel.get()) {
        setButtonsInteractable(panel, false);
        CallOperation(panel, "Hide");
    }
}

void MainScene::ShowErrorManagementPanel() {
    setActive(m_errorManagementPanel, true);
}

void MainScene::HideErrorManagementPanel() {
    setActive(m_errorManagementPanel, false);
}

void MainScene::showDownloadPanel(const std::string& dlcId) {
    if (!m_downloadTravelPackagePanel) {
        return;
    }
    // The panel component is found by type name and told which package to follow. An object
    // without that component is merely made visible.
    if (auto* panel = FindComponentOfType(*m_downloadTravelPackagePanel, "DownloadTravelPackagePanel")) {
        CallOperation(panel, "Show", engine::Value(dlcId));
    } else {
        m_downloadTravelPackagePanel->setActive(true);
    }
}

// Finds the identifier of a package with either half loading, trying the most recently started one
// first. Returns an empty string when there is none, which OnUloTimerClicked relies on.
std::string MainScene::DownloadingDlcId() {
    auto& dlc = content::DLCManager::Instance();
    auto loading = [](const content::DlcData* d) {
        // The null test comes first because the lookup may find no package for the identifier.
        return d && (d->m_dlcAmorceState == content::DlcState::E_LOADING ||
                     d->m_dlcFullState == content::DlcState::E_LOADING);
    };
    if (loading(dlc.getDlcData(dlc.m_currentlyDownloadedDlcId))) {
        return dlc.m_currentlyDownloadedDlcId;
    }
    // Two halves of different packages can be on their way; the last one started may be done.
    for (int i = 0; i < dlc.getDlcCount(); ++i) {
        if (const content::DlcData* d = dlc.getDlcData(i); loading(d)) {
            return d->m_dlcDataId;
        }
    }
    return {};
}

void MainScene::OnUloTimerClicked() {
    const std::string downloading = DownloadingDlcId();
    // Both sources must agree that nothing is loading before the timer scene opens. If the manager
    // reports a download but no package shows as loading, the panel falls back to the selected
    // travel.
    if (!content::DLCManager::Instance().IsSomethingDownloading() && downloading.empty()) {
        ScreenManager::Instance().LoadUloTimerScene();
        return;
    }
    // The panel follows the package that is actually coming down, which need not be the travel
    // selected here (a timer soundscape, or a travel chosen before).
    showDownloadPanel(downloading.empty() ? core::GameManager::Instance().m_currentSelectedTravelId
                                          : downloading);
}

void MainScene::OnInformationClicked() {
    ScreenManager::Instance().LoadInformationScene();
}

// Opens the invitation on request, whether or not it was answered before, unlike
// ShowEmailPanelAtStart, which consults the answer.
void MainScene::ShowNewsletterInvitation() {
    if (m_emailPanel) {
        m_emailPanel->setActive(true);
        if (auto* veil = m_emailPanel->getComponent<engine::Graphic>()) {
            veil->setColor(InvitationVeilColor);
        }
    }
    ShowEmailDialoguePanel();
}

// Closing this panel cancels the downloads of both halves as well; it is not a way to continue
// them in the background.
void MainScene::HideDownladTravelPackagePanel() {
    auto& dlc = content::DLCManager::Instance();
    dlc.StopAmorceDataDownload();
    dlc.StopFullDataDownload();
    // Hidden without the panel's own Hide: closing never presses a pending play again.
    setActive(m_downloadTravelPackagePanel, false);
}

void MainScene::HideEmailPanel() {
    setActive(m_emailPanel, false);
}

void MainScene::ShowEmailDialoguePanel() {
    setActive(m_emailDialoguePanel, true);
}

void MainScene::HideEmailDialoguePanel() {
    setActive(m_emailDialoguePanel, false);
}

void MainScene::ShowEmailPanelAtStart() {
    setActive(m_emailPanel, !settings::Newsletter::InvitationAnswered());
}

// The public names count from 1 and ShowPanel from 0, so ShowPanel_1 means row 0 of Presentation,
// which is travel 4. The ShowTravel_ group further down is shifted in the same way.
void MainScene::ShowPanel_1() {
    ShowPanel(0);
}
void MainScene::ShowPanel_2() {
    ShowPanel(1);
}
void MainScene::ShowPanel_3() {
    ShowPanel(2);
}
void MainScene::ShowPanel_4() {
    ShowPanel(3);
}
void MainScene::ShowPanel_5() {
    ShowPanel(4);
}
void MainScene::ShowPanel_6() {
    ShowPanel(5);
}
void MainScene::ShowPanel_7() {
    ShowPanel(6);
}
void MainScene::ShowTravel_1() {
    ShowTravel(0);
}
void MainScene::ShowTravel_2() {
    ShowTravel(1);
}
void MainScene::ShowTravel_3() {
    ShowTravel(2);
}
void MainScene::ShowTravel_4() {
    ShowTravel(3);
}
void MainScene::ShowTravel_5() {
    ShowTravel(4);
}
void MainScene::ShowTravel_6() {
    ShowTravel(5);
}
void MainScene::ShowTravel_7() {
    ShowTravel(6);
}

} // namespace shell
