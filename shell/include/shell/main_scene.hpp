#pragma once
// The controller of the home scene "MainScene": seven travel stones, each selecting its travel and
// sliding in its description panel, whose start button opens the travel's map through the loading
// scene; the timer shortcut; the newsletter veil; the network error and download panels. It is also
// where the shared services start: the audio listener, the remote services, the progress record
// and the package catalogue.
//
// Stones and panels are numbered in the order they are presented, which is not the travel order:
// the first presented travel is travel index 4 (the table in main_scene.cpp).
//
// The travel panels, stones and the download panel belong to layers that stand on the shell; the
// controller reaches them by their registered operations ("Show", "Hide", "StartSelected", ...).

#include "engine/engine.hpp"
#include "engine/ui/ui.hpp"
#include "shell/base_scene.hpp"

#include <array>
#include <memory>
#include <string>

namespace services::remote {
struct RemoteApp;
}
namespace settings {
class AnalyticsReporter;
}

namespace shell {

inline constexpr std::string_view TravelSituationSwitch = "Switch_Situation_Voyage";

class MainScene : public BaseScene {
public:
    // The live home-scene controller; null while no home scene is loaded (a gone controller is
    // absent, never a dangling pointer).
    static MainScene* Instance() { return instance_.get(); }

    engine::Handle<settings::AnalyticsReporter> m_analytics;
    engine::Handle<engine::Component> m_firstTravelPanel;
    engine::Handle<engine::Component> m_secondTravelPanel;
    engine::Handle<engine::Component> m_thirdTravelPanel;
    engine::Handle<engine::Component> m_fourthTravelPanel;
    engine::Handle<engine::Component> m_fifthTravelPanel;
    engine::Handle<engine::Component> m_sixthTravelPanel;
    engine::Handle<engine::Component> m_seventhTravelPanel;
    engine::Handle<engine::SceneObject> m_travelInfoPanel;
    engine::Handle<engine::SceneObject> m_errorManagementPanel;
    engine::Handle<engine::SceneObject> m_downloadTravelPackagePanel;
    engine::Handle<engine::SceneObject> m_emailPanel;
    engine::Handle<engine::SceneObject> m_emailDialoguePanel;
    std::array<engine::Handle<engine::Component>, 7> m_zenStoneArray{}; // by travel index
    // The remote-services application once the remote services are ready; null until then, and for
    // good when they are unavailable. Taken on the main thread from the services' own handle.
    std::shared_ptr<const services::remote::RemoteApp> m_remoteServicesApp;
    engine::Handle<engine::Image> m_fadeoutscreen;

    static constexpr float FirstShowingFadeFactor = 5; // × the screen fade duration
    static constexpr engine::Color InvitationVeilColor{78 / 255.0f, 78 / 255.0f, 78 / 255.0f, 164 / 255.0f};

    // --- bound to the scene's buttons ------------------------------------------------------------
    void ShowPanel_1();
    void ShowPanel_2();
    void ShowPanel_3();
    void ShowPanel_4();
    void ShowPanel_5();
    void ShowPanel_6();
    void ShowPanel_7();
    void ShowTravel_1();
    void ShowTravel_2();
    void ShowTravel_3();
    void ShowTravel_4();
    void ShowTravel_5();
    void ShowTravel_6();
    void ShowTravel_7();
    void ShowTravelInfoPanel();
    void HideTravelInfoPanel();
    void ShowErrorManagementPanel();
    void HideErrorManagementPanel();
    void HideDownladTravelPackagePanel();
    void HideEmailPanel();
    void ShowEmailDialoguePanel();
    void HideEmailDialoguePanel();
    void ShowEmailPanelAtStart();
    void OnUloTimerClicked();
    // The menu's information entry: the information scene at once (no fade).
    void OnInformationClicked();
    // The menu's newsletter entry: the invitation over the darkened veil, whenever asked.
    void ShowNewsletterInvitation();
    // Highlights the stone of a travel index; the one highlighted before stops.
    void StartStoneFx(int zenIndex);

    // Selecting and starting by presentation order 0 to 6 (the operations above).
    void ShowPanel(int presentation);
    void ShowTravel(int presentation);

    // --- state, for the menu canvas and tests ----------------------------------------------------
    bool isFirstLaunch() const { return m_isFirstLaunch; }
    float inhibitionTimer() const { return m_timer; }
    engine::Component* currentTravelPanel() const { return m_currentTravelPanel.get(); }
    engine::Component* currentSelectedStone() const { return m_currentSelectedStone.get(); }
    engine::Component* travelPanel(int presentation) const;
    // The package whose download the timer shortcut shows: the one the catalogue is downloading.
    static std::string DownloadingDlcId();

    void update() override;

    static void reflect(engine::TypeBuilder<MainScene>& t);

protected:
    void awake() override;
    void start() override;
    void onDestroy() override;

private:
    void leaveForMap();
    void showDownloadPanel(const std::string& dlcId);

    static inline engine::Handle<MainScene> instance_;

    engine::Handle<engine::Component> m_currentSelectedStone;
    engine::Handle<engine::Component> m_currentTravelPanel;
    bool m_isFirstLaunch = true;
    float m_timer = -1;
    float m_inhibitionTime = 0.5f;
};

} // namespace shell
