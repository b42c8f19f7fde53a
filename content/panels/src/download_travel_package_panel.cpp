#include "content/panels/download_travel_package_panel.hpp"

#include "content/dlc_manager.hpp"
#include "core/game_manager.hpp"
#include "press_button.hpp"

namespace content::panels {

void DownloadTravelPackagePanel::Show(const std::string& dlcId) {
    m_currentdlcId = dlcId;
    setPercentage(""); // no figure until the download reports one
    object().setActive(true);
}

void DownloadTravelPackagePanel::Hide() {
    // Hidden first: a play pressed below may show this panel again.
    object().setActive(false);
    auto& game = core::GameManager::Instance();
    if (m_launchMeditationWhenReady) {
        m_launchMeditationWhenReady = false;
        pressButton(game.m_mapScenePlayButton.get(), "OnClickWithValidation");
    }
    if (m_launchTimerWhenReady) {
        m_launchTimerWhenReady = false;
        pressButton(game.m_timerPlayBtn.get(), "OnClick");
    }
}

void DownloadTravelPackagePanel::Close() {
    m_launchMeditationWhenReady = false;
    m_launchTimerWhenReady = false;
    if (!m_currentdlcId.empty()) {
        DLCManager::Instance().StopDlcDownloads(m_currentdlcId);
    }
    Hide();
}

void DownloadTravelPackagePanel::giveUp(const char* why) {
    engine::Log::info(std::string("Download panel: ") + why + " for " + m_currentdlcId);
    if (auto* panel = m_errorManagementPanel.get()) {
        panel->setActive(true);
    } else {
        engine::Log::error("Download panel: no error panel to show in this scene");
    }
    // Pressing the pending play now would only bring this panel back while the half cannot come;
    // the user plays again once the error panel is closed.
    m_launchMeditationWhenReady = false;
    m_launchTimerWhenReady = false;
    Hide();
}

void DownloadTravelPackagePanel::setPercentage(const std::string& text) {
    if (auto* label = n_loadingPercentage.get()) {
        label->setText(text);
    }
}

void DownloadTravelPackagePanel::update() {
    if (m_currentdlcId.empty()) {
        return;
    }
    auto& dlc = DLCManager::Instance();
    // A half already here needs no network.
    if (dlc.CheckLocalFullDlcData(m_currentdlcId)) {
        dlc.LoadSoundFull(m_currentdlcId, false);
        m_currentdlcId.clear(); // before the play, which may ask for another package
        Hide();
        return;
    }
    if (engine::Platform::internetReachability() == engine::NetworkReachability::NotReachable) {
        giveUp("no network");
        return;
    }
    const DlcState full = dlc.getFullDlcState(m_currentdlcId);
    if (full == DlcState::E_LOADING) {
        if (const DlcData* d = dlc.getDlcData(m_currentdlcId)) {
            setPercentage(std::to_string(static_cast<int>(d->m_fullDowloadProgress)) + "%");
        }
        return;
    }
    // Neither half is coming any more (the download failed or was stopped elsewhere): waiting on
    // would never end.
    if (dlc.getAmorceDlcState(m_currentdlcId) != DlcState::E_LOADING) {
        giveUp("the download did not complete");
    }
}

} // namespace content::panels
