/*
 * Declares a button that carries its soundscape as scene data: title, audio event and switch
 * names, six lengths and the season backgrounds. Presses arrive through the overridden
 * OnMiddleEvent() and OnEndEvent() of ButtonBase. The values listed in reflect() can be set by a
 * scene, whereas the line, m_accum, m_animationTriggered and startScale are left out and start
 * from the defaults given here.
 */
#pragma once
// A soundscape button of a travel map: shown once its linked step was played, it selects the
// soundscape (its audio names and lengths into the shared state), grows its own short path the first
// time it appears, and opens the soundscape meditation when pressed.

#include "engine/engine.hpp"
#include "engine/ui/ui.hpp"
#include "services/lines.hpp"
#include "shell/button_base.hpp"

#include <array>
#include <memory>
#include <string>

namespace map {

class SoundScapeButton : public shell::ButtonBase {
public:
    // pointsOf() fills an array whose size is written as 4, so a change here must be made there
    // too.
    static constexpr int c_pointCount = 4;

    // SeasonOfLinkedStep() turns such an index into a season: 3 gives spring, while the default 0
    // gives -1, no season.
    int m_linkedStepButtonIndex = 0;
    engine::AssetRef m_pathTexture;
    std::array<engine::Handle<engine::SceneObject>, c_pointCount> m_soundScapeBtnArray{};
    // The button owns its line: the pointer is null until a line is made, frees it with the
    // button, and keeps the button from being copied.
    std::array<std::unique_ptr<services::VectorLine>, 1> m_travelPath{};
    std::string m_titleFirstLine;
    std::string m_titleSecondLine;
    std::string m_soundPlayEventName;
    std::string m_soundStopEventName;
    std::string m_soundPauseEventName;
    std::string m_soundResumeEventName;
    std::string m_soundSwitchGroupName;
    std::string m_soundSwitchStateName;
    // The defaults are the nominal minutes; as floats, they let a scene give a recording's true
    // length, such as 10.5 for the ten-minute one.
    float m_sixMinuteMeditationDuration = 6;
    float m_tenMinuteMeditationDuration = 10;
    float m_fifteenMinuteMeditationDuration = 15;
    float m_twentyMinuteMeditationDuration = 20;
    float m_thirtyMinuteMeditationDuration = 30;
    float m_fortyMinuteMeditationDuration = 40;
    engine::Handle<engine::SceneObject> m_root;
    engine::Handle<engine::SceneObject> m_winter_Background;
    engine::Handle<engine::SceneObject> m_spring_Background;
    engine::Handle<engine::SceneObject> m_summer_Background;
    engine::Handle<engine::SceneObject> m_fall_Background;
    // Each channel is a 0 to 255 value scaled to 0 to 1, so 128 becomes about 0.502; with a
    // whole-number 255 the division would give 0.
    engine::Color m_pathColor{88 / 255.0f, 128 / 255.0f, 121 / 255.0f, 1};
    float m_accum = 0;
    bool m_animationTriggered = false;
    engine::Vec3 startScale{1, 1, 1};

    // This spelling is also the operation name in reflect(), so scenes bound to it depend on it.
    void OnSounscapeSelected();
    void OnMiddleEvent() override;
    void OnEndEvent() override;
    void Reset();
    void ShowTravelPath();
    // Returns a routine, to be handed to startRoutine() as ShareButton does with its own.
    engine::Routine FadeTo(float aValue, float aTime);
    void SetBackgroundSeasonOnClickSoundScape();

    void update() override;

    static void reflect(engine::TypeBuilder<SoundScapeButton>& t) {
        // Adds what the base class registers for itself, which the list below doesn't name.
        reflectButtonBase(t);
        t.executionOrder(-100)
            .field("m_linkedStepButtonIndex", &SoundScapeButton::m_linkedStepButtonIndex)
            .field("m_pathTexture", &SoundScapeButton::m_pathTexture)
            .field("m_soundScapeBtnArray", &SoundScapeButton::m_soundScapeBtnArray)
            .field("m_titleFirstLine", &SoundScapeButton::m_titleFirstLine)
            .field("m_titleSecondLine", &SoundScapeButton::m_titleSecondLine)
            .field("m_soundPlayEventName", &SoundScapeButton::m_soundPlayEventName)
            .field("m_soundStopEventName", &SoundScapeButton::m_soundStopEventName)
            .field("m_soundPauseEventName", &SoundScapeButton::m_soundPauseEventName)
            .field("m_soundResumeEventName", &SoundScapeButton::m_soundResumeEventName)
            .field("m_soundSwitchGroupName", &SoundScapeButton::m_soundSwitchGroupName)
            .field("m_soundSwitchStateName", &SoundScapeButton::m_soundSwitchStateName)
            .field("m_sixMinuteMeditationDuration", &SoundScapeButton::m_sixMinuteMeditationDuration)
            .field("m_tenMinuteMeditationDuration", &SoundScapeButton::m_tenMinuteMeditationDuration)
            .field("m_fifteenMinuteMeditationDuration", &SoundScapeButton::m_fifteenMinuteMeditationDuration)
            .field("m_twentyMinuteMeditationDuration", &SoundScapeButton::m_twentyMinuteMeditationDuration)
            .field("m_thirtyMinuteMeditationDuration", &SoundScapeButton::m_thirtyMinuteMeditationDuration)
            .field("m_fortyMinuteMeditationDuration", &SoundScapeButton::m_fortyMinuteMeditationDuration)
            .field("m_root", &SoundScapeButton::m_root)
            .field("m_winter_Background", &SoundScapeButton::m_winter_Background)
            .field("m_spring_Background", &SoundScapeButton::m_spring_Background)
            .field("m_summer_Background", &SoundScapeButton::m_summer_Background)
            .field("m_fall_Background", &SoundScapeButton::m_fall_Background)
            .field("m_pathColor", &SoundScapeButton::m_pathColor)
            .operation("OnSounscapeSelected", &SoundScapeButton::OnSounscapeSelected)
            .operation("Reset", &SoundScapeButton::Reset)
            .operation("ShowTravelPath", &SoundScapeButton::ShowTravelPath)
            .operation("SetBackgroundSeasonOnClickSoundScape",
                       &SoundScapeButton::SetBackgroundSeasonOnClickSoundScape);
    }

protected:
    void start() override;
    void onDestroy() override;

private:
    void tint(engine::Color color);
    // The bool result must be tested before the points are used, since handles in
    // m_soundScapeBtnArray may be empty.
    bool pointsOf(std::array<engine::Vec2, 4>& points) const;
    engine::Tween appear_;
};

} // namespace map
