/*
 * Declares the single object that the parts of an open travel map work through. It gathers handles
 * to the scene's buttons, panels, texts and backgrounds as public fields, so that buttons and
 * other components can reach them through Instance(). The instance handle is shared by the whole
 * program and may be empty, so callers test the result before use. The running fades are kept as
 * private tweens beside it.
 */
#pragma once
// The controller of a travel map (one scene per travel, all driven by this class): the step and
// soundscape buttons, the length choice, the countdown from play to the meditation, the one-time
// spoken advice, the seventh travel's seasons, and the journal and sand buttons.

#include "engine/engine.hpp"
#include "engine/ui/ui.hpp"
#include "map/seasons.hpp"
#include "settings/analytics_reporter.hpp"
#include "shell/base_scene.hpp"

#include <array>
#include <string>

namespace map {

// Only handles and pointers to these classes appear below, so a source file that calls into one
// must include its header itself.
class StepBtn;
class SoundScapeButton;
class TravelPath;

class MapScene : public shell::BaseScene {
public:
    // The live map controller, or null when no map is open.
    static MapScene* Instance() { return instance_.get(); }

    engine::Handle<settings::AnalyticsReporter> googleAnalytics;
    float m_myCountdownTimer = 5;
    engine::Handle<engine::Text> m_timerText;
    engine::Handle<engine::Text> m_titleFirstLine;
    engine::Handle<engine::Text> m_titleSecondLine;
    engine::Handle<engine::SceneObject> m_winter_Background;
    engine::Handle<engine::SceneObject> m_spring_Background;
    engine::Handle<engine::SceneObject> m_summer_Background;
    engine::Handle<engine::SceneObject> m_fall_Background;
    bool m_isPlayBtnClicked = false;
    engine::Handle<engine::SceneObject> m_firstTimerBtn;
    engine::Handle<engine::SceneObject> m_secondTimerBtn;
    engine::Handle<engine::SceneObject> m_thirdTimerBtn;
    engine::Handle<engine::SceneObject> m_fourthTimerBtn;
    engine::Handle<engine::SceneObject> m_fifthTimerBtn;
    engine::Handle<engine::SceneObject> m_sixthTimerBtn;
    engine::Handle<engine::SceneObject> m_playBtn;
    engine::Handle<engine::SceneObject> m_downloadTravelPackagePanel;
    engine::Handle<engine::SceneObject> m_errorManagementPanel;
    engine::Handle<engine::SceneObject> m_sharePanel;
    engine::Handle<engine::SceneObject> m_SocialMediaPanel;
    engine::Handle<engine::SceneObject> m_clickDisabledPanel;
    engine::Handle<engine::SceneObject> m_travelJournalBtn;
    engine::Handle<engine::SceneObject> m_sandBtn;
    // Seven entries for the step indexes 0 to 6 that stepButton() takes; the bonus step has its
    // own handle below, not an eighth entry.
    std::array<engine::Handle<engine::SceneObject>, 7> m_stepButton{};
    // The bonus step's button where the map has one: shown and hidden with steps 1 to 6.
    engine::Handle<engine::SceneObject> m_bonusStepButton;
    // One entry fewer than the steps, so step index 6 would run past the end;
    // soundscapeButtonLinkedTo() finds a button by its linked step instead.
    std::array<engine::Handle<engine::SceneObject>, 6> m_soundScapeArray{};
    std::array<engine::Handle<engine::SceneObject>, 7> m_runes{};
    std::array<engine::Handle<engine::SceneObject>, 7> m_iconsRunes{};
    engine::Handle<TravelPath> m_travelPathPanel;
    // Both start null, so the first selection on a map has no earlier button to put back.
    engine::Handle<StepBtn> m_previousStepBtn;
    engine::Handle<SoundScapeButton> m_previousSoundscapeBtn;
    // By default a locked step stands out by its alpha of 0.55, while available and selected are
    // the same opaque white until other colours are set.
    engine::Color m_stepBtnLockedColor{1, 1, 1, 0.55f};
    engine::Color m_stepBtnAvailableColor{1, 1, 1, 1};
    engine::Color m_stepBtnSelectedColor{1, 1, 1, 1};
    engine::Color m_bonusMedstepBtnSelectedColor{1, 0.92f, 0.7f, 1};
    engine::Color m_crownBtnAvailableColor{1, 0.9f, 0.6f, 1};
    engine::Color m_oursBtnAvailableColor{0.85f, 0.93f, 1, 1};
    engine::Color m_rune1Color{1, 1, 1, 1};
    engine::Color m_rune2Color{1, 1, 1, 1};
    engine::Color m_rune3Color{1, 1, 1, 1};
    engine::Color m_rune4Color{1, 1, 1, 1};
    engine::Color m_rune5Color{1, 1, 1, 1};
    engine::Color m_rune6Color{1, 1, 1, 1};
    engine::Color m_rune7Color{1, 1, 1, 1};
    std::array<engine::Tween, 7> myScale{};
    engine::Color m_soundScapeBtnAvailableColor{1, 1, 1, 0.9f};
    engine::Color m_soundScapeBtnSelectedColor{1, 1, 1, 1};
    engine::Handle<engine::SceneObject> m_runesCircle;
    engine::Handle<engine::SceneObject> m_oursCircle;
    engine::Handle<engine::Component> m_excaliburMechanism;
    engine::Handle<engine::Component> m_oursMechanism;
    engine::Handle<engine::Image> m_fadeoutscreen;
    float m_startScale = 1;

    // --- operations bound to the map's controls, or called by its buttons ---------------------------
    void OnPlayRequested();
    void DownloadCurrentTravelFull();
    void HideDownladTravelPackagePanel();
    void HideErrorManagementPanel();
    void ErrorManagementRetryClicked();
    void ShowSharePanel();
    void HideSharePanel();
    void ShowSocialMediaPanel();
    void HideSocialMediaPanel();
    void showClickDisabledPanel();
    void hideClickDisabledPanel();
    void showTravelJournal();
    void hideTravelJournal();
    void showSand();
    void hideSand();
    void showStepBtn();
    void hideStepBtn();
    void SetTitleText(const std::string& first, const std::string& second);
    void LoadMainScene();
    void LoadTravelJournalScene();
    void LoadDrawingsLibraryScene();
    void LoadMyTravelMeditationScene();
    void LoadMyMeditationScene();
    // The six lengths match the six duration fields of SoundScapeButton, 6 to 40 minutes, so a new
    // length needs an operation here and a field there.
    void OnSixMinSelected();
    void OnTenMinSelected();
    void OnFifteenMinSelected();
    void OnTwentyMinSelected();
    void OnThirtyMinSelected();
    void OnFortyMinSelected();
    void NeverRemingRating();
    void SeventhStepYesClicked();
    void SeventhStepNoClicked();
    void LoadUloFacebook();
    void NoBtnMailchimpPanel();
    void SetIsShowMailchimpPanel();
    void SetBackgroundSeasonOnClickMaps();

    // The struct is filled by position and its four members have one type, so a wrong order would
    // compile and show the wrong season.
    SeasonBackgrounds seasonBackgrounds() const {
        return {m_winter_Background, m_spring_Background, m_summer_Background, m_fall_Background};
    }
    // The step button of a step index 0 to 6, or null.
    StepBtn* stepButton(int step) const;
    // The soundscape button linked to this step index, or null.
    SoundScapeButton* soundscapeButtonLinkedTo(int linkedStep) const;

    void update() override;

    static void reflect(engine::TypeBuilder<MapScene>& t);

protected:
    void awake() override;
    void start() override;
    void onDestroy() override;

private:
    void selectLength(engine::SceneObject* selected, int length);
    void startJournalAndSand();
    void makeInitialSelection();
    void playMapAdvice();
    // Takes a plain function pointer, so a request can't capture this map and must find what it
    // needs through statics or singletons.
    void fadeOutThen(void (*request)());
    void openTravelMeditation();
    void openSoundscapeMeditation();
    bool ownsInstance() const { return instance_.get() == this; }

    // inline allows the definition in the header while the program still has one handle; it starts
    // empty, so Instance() gives null until it is set.
    static inline engine::Handle<MapScene> instance_;
    // Separate tweens, so that the title, journal and sand fades can run or be stopped
    // independently.
    engine::Tween titleFade_;
    engine::Tween journalFade_;
    engine::Tween sandFade_;
};

} // namespace map
