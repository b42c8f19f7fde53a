#pragma once
// The timer selection scene "UloTimerScene": the thirty-six timer soundscapes, previewed the moment
// one is chosen (its package's small first half fetched first when needed), six lengths, and a play
// button that makes sure the soundscape's full package is on the device, counts down and opens the
// timer meditation scene of the soundscape's travel.
//
// A preview routine plays its own timer's preview only while that timer is still the current one,
// so a routine that ends late never plays over the timer chosen since. A routine waiting without
// network asks for its download again when the network returns; one whose download fails with the
// network up ends without a preview.
//
// The drawings control opens the drawings library of the travel played last (the travel of the
// newest stored drawing); it shows only when a drawing is stored. The library comes with the
// travel's first half, which the loading scene fetches when it is not on the device.

#include "engine/engine.hpp"
#include "engine/ui/ui.hpp"
#include "settings/analytics_reporter.hpp"
#include "shell/base_scene.hpp"

#include <cstdint>
#include <memory>
#include <string>

namespace timer {

class UloTimerSelectionBtn;

class UloTimerScene : public shell::BaseScene {
public:
    engine::Handle<settings::AnalyticsReporter> googleAnalytics;
    float m_myCountdownTimer = 5;
    engine::Handle<engine::Text> m_timerText;
    bool m_isPlayBtnClicked = false;
    engine::Handle<engine::SceneObject> m_firstTimerBtn;
    engine::Handle<engine::SceneObject> m_secondTimerBtn;
    engine::Handle<engine::SceneObject> m_thirdTimerBtn;
    engine::Handle<engine::SceneObject> m_fourthTimerBtn;
    engine::Handle<engine::SceneObject> m_fithTimerBtn;
    engine::Handle<engine::SceneObject> m_sixthTimerBtn;
    engine::Handle<engine::SceneObject> m_playBtn;
    engine::Handle<engine::SceneObject> m_currentTimer;
    engine::Handle<engine::SceneObject> m_clickDisabledPanel;
    engine::Handle<engine::SceneObject> m_downloadTravelPackagePanel;
    engine::Handle<engine::SceneObject> m_errorManagementPanel;
    engine::Handle<engine::Image> m_fadeoutscreen;
    float m_startScale = 1;
    engine::Handle<engine::SceneObject> m_drawingsLibraryBtn; // shown only when a drawing is stored

    // The live selection scene, or null.
    static UloTimerScene* Instance();

    void SetCurrentTimer(UloTimerSelectionBtn* currentTimer, bool playPreview);
    engine::Routine PlayPreview(std::string dlcId, bool playPreview);
    void OnClick();
    void OnTenMinSelected();
    void OnFifteenMinSelected();
    void OnTwentyMinSelected();
    void OnThirtyMinSelected();
    void OnFourtyMinSelected();
    void OnSixtyMinSelected();
    void DownloadCurrentTravelFull();
    void LoadUloTimerMeditationScene();
    void LoadUloTimerMeditationScene_Sahara();
    void LoadUloTimerMeditationScene_Hawai();
    void LoadUloTimerMeditationScene_Broceliande();
    void LoadUloTimerMeditationScene_Amazonie();
    void LoadUloTimerMeditationScene_Cosmos();
    void UloTimerMeditationScene();
    void UloTimerMeditationScene_Sahara();
    void UloTimerMeditationScene_Hawai();
    void UloTimerMeditationScene_Broceliande();
    void UloTimerMeditationScene_Amazonie();
    void UloTimerMeditationScene_Cosmos();
    void LoadMainScene();
    void MainSceneLoading();
    void LoadMapScene();
    void MapSceneLoading();
    void DrawingsLibrarySceneLoading();
    // The drawings control: the library of the travel played last.
    void OnDrawingsLibraryClicked();
    void OnLoadFirstTravelMap();
    void HideDownladTravelPackagePanel();
    void ShowErrorManagementPanel();
    void ErrorManagementRetryClicked();
    void ErrorManagementCancelClicked();
    void showClickDisabledPanel();
    void hideClickDisabledPanel();
    void HideFadePanel();

    UloTimerSelectionBtn* currentTimer() const;
    // Preview routines still running (tests and diagnostics).
    int previewsWaiting() const { return *previewsWaiting_; }

    static void reflect(engine::TypeBuilder<UloTimerScene>& t);

    void update() override;

protected:
    void awake() override;
    void start() override;
    void onDestroy() override;

private:
    void selectLength(engine::Handle<engine::SceneObject>& selected, int length);
    void loadTimerMeditationOfCurrentStep();
    void fadeOutThen(void (UloTimerScene::*next)());
    bool ownsInstance() const;
    void previewIfCurrent(const engine::Handle<UloTimerSelectionBtn>& button, std::uint64_t selection);

    engine::Tween fade_;
    std::shared_ptr<int> previewsWaiting_ = std::make_shared<int>(0);
    std::uint64_t selection_ = 0; // grows with every choice of a timer
};

} // namespace timer
