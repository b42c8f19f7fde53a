#pragma once
// One timer soundscape of the selection scene: its index 0 to 35, the audio events of its timed
// meditation and of its preview, the durations of its six lengths and its package (none for the
// built-in first timer). Touching it makes it the current timer, previews it and hands it to the
// shared state for the timer meditation.

#include "engine/engine.hpp"
#include "engine/ui/ui.hpp"

#include <string>

namespace timer {

class UloTimerSelectionBtn : public engine::Component {
public:
    engine::Color m_selectedColor{1, 1, 1, 1};
    engine::Color m_unSelectedColor{1, 1, 1, 0.55f};
    int m_timerStepNumber = 0;
    std::string m_soundPlayEventName;
    std::string m_soundStopEventName;
    std::string m_soundPauseEventName;
    std::string m_soundResumeEventName;
    std::string m_soundPlayPreviewEventName;
    std::string m_soundStopPreviewEventName;
    float m_tenMinuteMeditationDuration = 10;
    float m_fifteenMinuteMeditationDuration = 15;
    float m_twentyMinuteMeditationDuration = 20;
    float m_thirtyMinuteMeditationDuration = 30;
    float m_fortyMinuteMeditationDuration = 40;
    float m_sixtyMinuteMeditationDuration = 60;
    std::string m_dlcId;
    bool m_selectAtStart = false;
    engine::Handle<engine::SceneObject> m_targetImage;
    bool m_isSelected = false;

    void OnTimerSelected();
    void ApplySelected(bool playPreview);
    void SetIsSelected(bool playPreview);
    void SelectedUloTimer();
    void UnselectedUloTimer();
    void PlayPreview();
    void StopPreview();

    static void reflect(engine::TypeBuilder<UloTimerSelectionBtn>& t);

protected:
    void onDestroy() override;

private:
    void tint(engine::Color color);
};

} // namespace timer
