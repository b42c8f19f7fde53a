#pragma once
// The panel shown while a package's full half downloads, in the map, timer and home scenes. While it
// waits it shows the percentage; once the half is on the device it loads its audio, hides and
// presses the play that was pending. When the half cannot come (no network, or the download failed)
// it opens the scene's error panel and hides without pressing the play: that play would only open
// this panel again. Closed by the user (Close), it stops the package's downloads for good.

#include "engine/engine.hpp"
#include "engine/ui/text.hpp"

#include <string>

namespace content::panels {

class DownloadTravelPackagePanel : public engine::Component {
public:
    bool m_launchMeditationWhenReady = false; // press the map's play button when the half is here
    bool m_launchTimerWhenReady = false;      // press the timer's play button when the half is here
    engine::Handle<engine::Text> n_loadingPercentage;
    std::string m_currentdlcId; // the package waited for; "" when idle
    // The scene's own network error panel (an ErrorManagementPanel object).
    engine::Handle<engine::SceneObject> m_errorManagementPanel;

    void Show(const std::string& dlcId);
    // Hides, pressing the pending play if any.
    void Hide();
    // The user closed the panel: the package's downloads stop and no pending play is pressed.
    void Close();

    void update() override;

    static void reflect(engine::TypeBuilder<DownloadTravelPackagePanel>& t) {
        t.field("m_launchMeditationWhenReady", &DownloadTravelPackagePanel::m_launchMeditationWhenReady)
            .field("m_launchTimerWhenReady", &DownloadTravelPackagePanel::m_launchTimerWhenReady)
            .field("n_loadingPercentage", &DownloadTravelPackagePanel::n_loadingPercentage)
            .field("m_currentdlcId", &DownloadTravelPackagePanel::m_currentdlcId)
            .field("m_errorManagementPanel", &DownloadTravelPackagePanel::m_errorManagementPanel)
            .operation("Show", &DownloadTravelPackagePanel::Show)
            .operation("Hide", &DownloadTravelPackagePanel::Hide)
            .operation("Close", &DownloadTravelPackagePanel::Close);
    }

private:
    // The half cannot come: error panel, pending plays forgotten, hidden.
    void giveUp(const char* why);
    void setPercentage(const std::string& text);
};

} // namespace content::panels
