/*
 * Keeps the three volume sliders and the volumes held by GameManager in step, and resets a slider
 * on a double tap. GameManager is the only store: slider changes are written to it, and each frame
 * the panel copies its values back to the sliders. ScreenPointInside() is the hit test used here
 * and by the settings menu.
 */
#include "settings/sound_settings.hpp"

#include "core/game_manager.hpp"
#include "settings/settings_menu.hpp"

namespace settings {

bool ScreenPointInside(const engine::SceneObject& object, engine::Vec2 pixels) {
    const engine::Canvas* canvas = nullptr;
    const engine::RectGeometry geometry = engine::rectGeometryOf(object, &canvas);
    // Touches come in screen pixels, so they are converted to the canvas's units before the test.
    // Without a canvas the pixels are compared as they are.
    return geometry.contains(canvas ? canvas->screenToCanvas(pixels) : pixels);
}

void SoundButton::ShowSoundPanel() {
    if (m_soundPanel) {
        m_soundPanel->setActive(true);
    }
}

void SoundButton::OnMiddleEvent() {
    PostClickSound(*this);
}

void SoundPanel::start() {
    auto& game = core::GameManager::Instance();
    // A damaged or hand-edited file may hold a negative volume: back to the default.
    if (game.GetMusicVolume() < 0) {
        game.SetMusicVolume(DefaultVolume);
    }
    if (game.GetAmbiancesVolume() < 0) {
        game.SetAmbiancesVolume(DefaultVolume);
    }
    if (game.GetVoicesVolume() < 0) {
        game.SetVoicesVolume(DefaultVolume);
    }
    showStored();
    OnMusicSliderChanged(game.GetMusicVolume());
    OnAmbianceSliderChanged(game.GetAmbiancesVolume());
    OnVoiceSliderChanged(game.GetVoicesVolume());
}

// The sliders show what is stored, also after a change made elsewhere; no notification, so
// nothing is saved again.
void SoundPanel::showStored() {
    const auto& game = core::GameManager::Instance();
    if (m_musicSlider) {
        m_musicSlider->setValueWithoutNotify(game.GetMusicVolume());
    }
    if (m_ambiancesSlider) {
        m_ambiancesSlider->setValueWithoutNotify(game.GetAmbiancesVolume());
    }
    if (m_voicesSlider) {
        m_voicesSlider->setValueWithoutNotify(game.GetVoicesVolume());
    }
}

void SoundPanel::update() {
    showStored();
}

void SoundPanel::OnMusicSliderChanged(float value) {
    core::GameManager::Instance().SetMusicVolume(value);
}

void SoundPanel::OnAmbianceSliderChanged(float value) {
    core::GameManager::Instance().SetAmbiancesVolume(value);
}

void SoundPanel::OnVoiceSliderChanged(float value) {
    core::GameManager::Instance().SetVoicesVolume(value);
}

void SoundPanel::HideSoundPanel() {
    object().setActive(false);
}

// Writes the stored volumes only; the sliders follow at the next update().
void SoundPanel::ResetSoundSetting() {
    OnMusicSliderChanged(DefaultVolume);
    OnAmbianceSliderChanged(DefaultVolume);
    OnVoiceSliderChanged(DefaultVolume);
}

void AudioSliderHandlerScript::ResetHandlePosition() {
    if (m_parentSlider) {
        // Set with notification, unlike in showStored(): the value has to reach GameManager, or
        // the next frame would put the old one back.
        m_parentSlider->setValue(DefaultVolume);
    }
}

void AudioSliderHandlerScript::update() {
    // A running clock in seconds, advanced before the early return so that frames without a touch
    // count too.
    m_accum += engine::Time::deltaTime();
    if (engine::Input::touchCount() == 0 || engine::Input::getTouch(0).phase != engine::TouchPhase::Began) {
        return;
    }
    const engine::Touch& touch = engine::Input::getTouch(0);
    // A negative lastTouchTime stands for no earlier tap. If the limit were 0.3 s, taps at 1.0,
    // 3.0 and 3.2 would give the counts 1, 1 and 2, and the third would complete a double tap.
    if (lastTouchTime < 0 || m_accum - lastTouchTime < DoubleTapSeconds) {
        ++touchCount;
    } else {
        touchCount = 1; // a slow tap starts a new pair: two quick taps always make a double tap
    }
    if (touchCount == 2) {
        touchCount = 0;
        if (ScreenPointInside(object(), touch.position)) {
            ResetHandlePosition();
        }
    }
    lastTouchTime = m_accum;
}

} // namespace settings
