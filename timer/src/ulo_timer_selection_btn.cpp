/*
 * Lets one button stand for one timer: choosing it copies that timer's sound event names,
 * durations, id and step into the shared GameManager. A press enters at OnTimerSelected and goes
 * through ApplySelected, which first marks the button with SetIsSelected and then fills the
 * manager. SetIsSelected tells the scene, if there is one, which button is current and whether a
 * preview is wanted, then colours the button. PlayPreview and StopPreview post the preview's sound
 * events on the button's own object.
 */
#include "timer/ulo_timer_selection_btn.hpp"

#include "core/game_manager.hpp"
#include "services/sound.hpp"
#include "timer/ulo_timer_scene.hpp"

namespace timer {

using core::MediatationLength;

void UloTimerSelectionBtn::reflect(engine::TypeBuilder<UloTimerSelectionBtn>& t) {
    // The strings are the registered names and are not tied to the C++ identifiers: renaming a
    // member leaves its string as it was, and changing a string changes the name that the engine
    // is given.
    t.field("m_selectedColor", &UloTimerSelectionBtn::m_selectedColor)
        .field("m_unSelectedColor", &UloTimerSelectionBtn::m_unSelectedColor)
        .field("m_timerStepNumber", &UloTimerSelectionBtn::m_timerStepNumber)
        .field("m_soundPlayEventName", &UloTimerSelectionBtn::m_soundPlayEventName)
        .field("m_soundStopEventName", &UloTimerSelectionBtn::m_soundStopEventName)
        .field("m_soundPauseEventName", &UloTimerSelectionBtn::m_soundPauseEventName)
        .field("m_soundResumeEventName", &UloTimerSelectionBtn::m_soundResumeEventName)
        .field("m_soundPlayPreviewEventName", &UloTimerSelectionBtn::m_soundPlayPreviewEventName)
        .field("m_soundStopPreviewEventName", &UloTimerSelectionBtn::m_soundStopPreviewEventName)
        .field("m_tenMinuteMeditationDuration", &UloTimerSelectionBtn::m_tenMinuteMeditationDuration)
        .field("m_fifteenMinuteMeditationDuration", &UloTimerSelectionBtn::m_fifteenMinuteMeditationDuration)
        .field("m_twentyMinuteMeditationDuration", &UloTimerSelectionBtn::m_twentyMinuteMeditationDuration)
        .field("m_thirtyMinuteMeditationDuration", &UloTimerSelectionBtn::m_thirtyMinuteMeditationDuration)
        .field("m_fortyMinuteMeditationDuration", &UloTimerSelectionBtn::m_fortyMinuteMeditationDuration)
        .field("m_sixtyMinuteMeditationDuration", &UloTimerSelectionBtn::m_sixtyMinuteMeditationDuration)
        .field("m_dlcId", &UloTimerSelectionBtn::m_dlcId)
        .field("m_selectAtStart", &UloTimerSelectionBtn::m_selectAtStart)
        .field("m_targetImage", &UloTimerSelectionBtn::m_targetImage)
        .operation("OnTimerSelected", &UloTimerSelectionBtn::OnTimerSelected)
        .operation("SelectedUloTimer", &UloTimerSelectionBtn::SelectedUloTimer)
        .operation("UnselectedUloTimer", &UloTimerSelectionBtn::UnselectedUloTimer)
        .operation("PlayPreview", &UloTimerSelectionBtn::PlayPreview)
        .operation("StopPreview", &UloTimerSelectionBtn::StopPreview);
}

void UloTimerSelectionBtn::onDestroy() {
    // m_isSelected is set in SetIsSelected, so a button that was never chosen posts no stop event
    // when it goes away.
    if (m_isSelected) {
        StopPreview();
    }
}

void UloTimerSelectionBtn::OnTimerSelected() {
    ApplySelected(true);
}

void UloTimerSelectionBtn::ApplySelected(bool playPreview) {
    // playPreview is only passed on to the scene; the values copied below are the same whether it
    // is true or false.
    SetIsSelected(playPreview);
    auto& game = core::GameManager::Instance();
    game.m_currentSoundPlayEventName = m_soundPlayEventName;
    game.m_currentSoundStopEventName = m_soundStopEventName;
    game.m_currentSoundPauseEventName = m_soundPauseEventName;
    game.m_currentSoundResumeEventName = m_soundResumeEventName;
    game.m_currentSelectedTimerId = m_dlcId;
    game.SetMeditationLength(MediatationLength::E_TEN_MINUTES, m_tenMinuteMeditationDuration);
    game.SetMeditationLength(MediatationLength::E_FIFTEEN_MINUTES, m_fifteenMinuteMeditationDuration);
    game.SetMeditationLength(MediatationLength::E_TWENTY_MINUTES, m_twentyMinuteMeditationDuration);
    game.SetMeditationLength(MediatationLength::E_THIRTY_MINUTES, m_thirtyMinuteMeditationDuration);
    game.SetMeditationLength(MediatationLength::E_FORTY_MINUTES, m_fortyMinuteMeditationDuration);
    game.SetMeditationLength(MediatationLength::E_SIXTY_MINUTES, m_sixtyMinuteMeditationDuration);
    game.m_currentSelectedTimerStep = m_timerStepNumber;
    // Set last, when the names, durations, id and step above are all in place, so code that tests
    // the flag after this call finds a complete selection.
    game.m_canPlay = true;
}

void UloTimerSelectionBtn::SetIsSelected(bool playPreview) {
    // With no scene instance the button still takes its selected colour and flag; only the notice
    // to the scene is left out.
    if (UloTimerScene* scene = UloTimerScene::Instance()) {
        scene->SetCurrentTimer(this, playPreview);
    }
    // Comes after the call to the scene, so this button ends in its selected colour even if the
    // scene recolours buttons during that call.
    SelectedUloTimer();
    m_isSelected = true;
}

void UloTimerSelectionBtn::tint(engine::Color color) {
    // An assigned m_targetImage takes the colour; otherwise the button's own object does. A target
    // with no Graphic component is left as it is.
    engine::SceneObject* target = m_targetImage ? m_targetImage.get() : &object();
    if (auto* graphic = target->getComponent<engine::Graphic>()) {
        graphic->setColor(color);
    }
}

void UloTimerSelectionBtn::SelectedUloTimer() {
    tint(m_selectedColor);
}

void UloTimerSelectionBtn::UnselectedUloTimer() {
    tint(m_unSelectedColor);
}

void UloTimerSelectionBtn::PlayPreview() {
    if (!m_soundPlayPreviewEventName.empty()) {
        services::Sound::postEvent(m_soundPlayPreviewEventName, object());
    }
}

void UloTimerSelectionBtn::StopPreview() {
    // An empty name means there is no stop event to post. The event goes to the same object() as
    // in PlayPreview, so both act on one sound source.
    if (!m_soundStopPreviewEventName.empty()) {
        services::Sound::postEvent(m_soundStopPreviewEventName, object());
    }
}

} // namespace timer
