#pragma once
// A step button of a travel map: shows the stored state of its step, tinted by the map's colours,
// pulses while selected, and when selected writes the step's audio names and lengths into the
// shared state for the meditation scene. The first selection of a newly opened step grows its path
// segment and shrinks and regrows the button.

#include "core/travel_step_state.hpp"
#include "engine/engine.hpp"
#include "engine/ui/ui.hpp"

#include <string>

namespace map {

class StepBtn : public engine::Component {
public:
    // Before the map, so that every button shows its state when the map makes its first selection.
    static constexpr int ExecutionOrder = -100;

    core::TravelStepState m_currentStepState = core::TravelStepState::E_LOCKED;
    int m_stepNumber = 0;
    std::string m_titleFirstLine;
    std::string m_titleSecondLine;
    std::string m_soundPlayEventName;
    std::string m_soundStopEventName;
    std::string m_soundPauseEventName;
    std::string m_soundResumeEventName;
    std::string m_soundSwitchGroupName;
    std::string m_soundSwitchStateName;
    float m_sixMinuteMeditationDuration = 6;
    float m_tenMinuteMeditationDuration = 10;
    float m_fifteenMinuteMeditationDuration = 15;
    float m_twentyMinuteMeditationDuration = 20;
    float m_thirtyMinuteMeditationDuration = 30;
    float m_fortyMinuteMeditationDuration = 40;
    engine::Handle<engine::SceneObject> m_winter_Background;
    engine::Handle<engine::SceneObject> m_spring_Background;
    engine::Handle<engine::SceneObject> m_summer_Background;
    engine::Handle<engine::SceneObject> m_fall_Background;
    bool m_isSelected = false;
    float m_startScale = 1;
    engine::Handle<engine::SceneObject> m_particlesFX;
    // Pictures of the states, each optional (the tint alone then shows the state); a step already
    // played shows the played picture when open.
    engine::AssetRef m_lockedSprite;
    engine::AssetRef m_availableSprite;
    engine::AssetRef m_playedSprite;
    engine::AssetRef m_selectedSprite;

    void OnStepSelected();
    void ApplySelected();
    void Reset();
    void SetIsLocked();
    void SetIsAvailable();
    void SetIsSelected();
    void ShowCurrentTravelPath();
    void SetBackgroundSeasonOnClick();

    // The reveal sequence of a newly opened step is running.
    bool isRevealing() const { return reveal_.isPlaying(); }

    void update() override;

    static void reflect(engine::TypeBuilder<StepBtn>& t) {
        t.executionOrder(ExecutionOrder)
            .field("m_currentStepState", &StepBtn::m_currentStepState)
            .field("m_stepNumber", &StepBtn::m_stepNumber)
            .field("m_titleFirstLine", &StepBtn::m_titleFirstLine)
            .field("m_titleSecondLine", &StepBtn::m_titleSecondLine)
            .field("m_soundPlayEventName", &StepBtn::m_soundPlayEventName)
            .field("m_soundStopEventName", &StepBtn::m_soundStopEventName)
            .field("m_soundPauseEventName", &StepBtn::m_soundPauseEventName)
            .field("m_soundResumeEventName", &StepBtn::m_soundResumeEventName)
            .field("m_soundSwitchGroupName", &StepBtn::m_soundSwitchGroupName)
            .field("m_soundSwitchStateName", &StepBtn::m_soundSwitchStateName)
            .field("m_sixMinuteMeditationDuration", &StepBtn::m_sixMinuteMeditationDuration)
            .field("m_tenMinuteMeditationDuration", &StepBtn::m_tenMinuteMeditationDuration)
            .field("m_fifteenMinuteMeditationDuration", &StepBtn::m_fifteenMinuteMeditationDuration)
            .field("m_twentyMinuteMeditationDuration", &StepBtn::m_twentyMinuteMeditationDuration)
            .field("m_thirtyMinuteMeditationDuration", &StepBtn::m_thirtyMinuteMeditationDuration)
            .field("m_fortyMinuteMeditationDuration", &StepBtn::m_fortyMinuteMeditationDuration)
            .field("m_winter_Background", &StepBtn::m_winter_Background)
            .field("m_spring_Background", &StepBtn::m_spring_Background)
            .field("m_summer_Background", &StepBtn::m_summer_Background)
            .field("m_fall_Background", &StepBtn::m_fall_Background)
            .field("m_particlesFX", &StepBtn::m_particlesFX)
            .field("m_lockedSprite", &StepBtn::m_lockedSprite)
            .field("m_availableSprite", &StepBtn::m_availableSprite)
            .field("m_playedSprite", &StepBtn::m_playedSprite)
            .field("m_selectedSprite", &StepBtn::m_selectedSprite)
            .operation("OnStepSelected", &StepBtn::OnStepSelected)
            .operation("ApplySelected", &StepBtn::ApplySelected)
            .operation("Reset", &StepBtn::Reset)
            .operation("SetIsLocked", &StepBtn::SetIsLocked)
            .operation("SetIsAvailable", &StepBtn::SetIsAvailable)
            .operation("SetIsSelected", &StepBtn::SetIsSelected)
            .operation("ShowCurrentTravelPath", &StepBtn::ShowCurrentTravelPath)
            .operation("SetBackgroundSeasonOnClick", &StepBtn::SetBackgroundSeasonOnClick);
    }

protected:
    void start() override;

private:
    void tint(engine::Color color, const engine::AssetRef& sprite);
    engine::Color availableColor() const;
    bool bonusSelectable() const;
    engine::Tween reveal_;
};

} // namespace map
