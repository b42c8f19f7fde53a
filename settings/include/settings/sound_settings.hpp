#pragma once
// The sound settings: three sliders (music, ambience, voice, each 0 to 1) that set the volumes as
// they move (applied at once and saved, through GameManager), a reset to the default 0.75, and a
// double tap on a slider's handle that puts that volume back to 0.75.

#include "engine/engine.hpp"
#include "engine/ui/ui.hpp"
#include "shell/button_base.hpp"

namespace settings {

inline constexpr float DefaultVolume = 0.75f;

// The settings menu's sound sub-button: squeezes with its click sound; its press opens the panel.
class SoundButton : public shell::ButtonBase {
public:
    engine::Handle<engine::SceneObject> m_soundPanel;

    void ShowSoundPanel();
    void OnMiddleEvent() override;
    void OnEndEvent() override {}

    static void reflect(engine::TypeBuilder<SoundButton>& t) {
        reflectButtonBase(t);
        t.field("m_soundPanel", &SoundButton::m_soundPanel)
            .operation("ShowSoundPanel", &SoundButton::ShowSoundPanel);
    }
};

class SoundPanel : public engine::Component {
public:
    engine::Handle<engine::Slider> m_musicSlider;
    engine::Handle<engine::Slider> m_ambiancesSlider;
    engine::Handle<engine::Slider> m_voicesSlider;

    void OnMusicSliderChanged(float value);
    void OnAmbianceSliderChanged(float value);
    void OnVoiceSliderChanged(float value);
    void HideSoundPanel();
    void ResetSoundSetting();

    void update() override;

    static void reflect(engine::TypeBuilder<SoundPanel>& t) {
        t.field("m_musicSlider", &SoundPanel::m_musicSlider)
            .field("m_ambiancesSlider", &SoundPanel::m_ambiancesSlider)
            .field("m_voicesSlider", &SoundPanel::m_voicesSlider)
            .operation("OnMusicSliderChanged", &SoundPanel::OnMusicSliderChanged)
            .operation("OnAmbianceSliderChanged", &SoundPanel::OnAmbianceSliderChanged)
            .operation("OnVoiceSliderChanged", &SoundPanel::OnVoiceSliderChanged)
            .operation("HideSoundPanel", &SoundPanel::HideSoundPanel)
            .operation("ResetSoundSetting", &SoundPanel::ResetSoundSetting);
    }

protected:
    void start() override;

private:
    void showStored();
};

// On a slider's handle: two taps less than 0.3 s apart, the second on the handle, reset the
// slider to 0.75 (and so the volume). Taps anywhere count; only the second must hit the handle,
// and a tap that comes later than that after the previous one is the first of a new pair.
class AudioSliderHandlerScript : public engine::Component {
public:
    static constexpr float DoubleTapSeconds = 0.3f;

    engine::Handle<engine::Slider> m_parentSlider;
    float lastTouchTime = -1;
    int touchCount = 0;
    float m_accum = 0;

    void ResetHandlePosition();
    void update() override;

    static void reflect(engine::TypeBuilder<AudioSliderHandlerScript>& t) {
        t.field("m_parentSlider", &AudioSliderHandlerScript::m_parentSlider)
            .operation("ResetHandlePosition", &AudioSliderHandlerScript::ResetHandlePosition);
    }
};

// Whether a window point (pixels from the bottom left, as touches are) lies inside the object's
// rectangle on its canvas.
bool ScreenPointInside(const engine::SceneObject& object, engine::Vec2 pixels);

} // namespace settings
