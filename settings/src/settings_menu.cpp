/*
 * Folds and unfolds the settings menu and drives the reset button and its panel. m_isShown holds
 * the state the menu is heading for, not what is on screen yet: Show() and Hide() set it, then
 * moveAll() animates the backdrop and the three buttons towards it. SettingsButton sounds its
 * click in the middle event and toggles the menu in the end event.
 */
#include "settings/settings_menu.hpp"

#include "core/game_manager.hpp"
#include "settings/sound_settings.hpp"
#include "shell/sound_event_sender.hpp"

namespace settings {

void PostClickSound(const engine::Component& button) {
    if (auto* sender = button.getComponent<shell::SoundEventSender>()) {
        sender->SendSoundEvent();
    }
}

void SettingsButton::onClickedSettings() {
    if (m_isShown) {
        Hide();
    } else {
        Show();
    }
}

void SettingsButton::Show() {
    m_isShown = true;
    moveAll(true);
}

void SettingsButton::Hide() {
    m_isShown = false;
    moveAll(false);
}

void SettingsButton::moveAll(bool unfold) {
    // Tweens of an earlier move are stopped first; otherwise a quick reversal would leave two of
    // them pulling the same button in opposite directions.
    for (auto& tween : tweens_) {
        tween.kill();
    }
    tweens_.clear();
    if (engine::SceneObject* backdrop = m_backdrop.get()) {
        constexpr float veilAlpha = 0.5f;
        for (auto* graphic : backdrop->getComponentsInChildren<engine::Graphic>(true)) {
            tweens_.push_back(engine::tween::fade(*graphic, unfold ? veilAlpha : 0.0f, m_animationSpeed));
        }
    }
    // The order must match UnfoldedY, whose entry i is the height of button i. An unset button
    // keeps its place in the array, so the others keep their heights.
    const std::array<engine::SceneObject*, 3> buttons{m_resetButton.get(), m_soundButton.get(),
                                                      m_cloudButton.get()};
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        engine::SceneObject* button = buttons[i];
        if (!button) {
            continue;
        }
        tweens_.push_back(
            engine::tween::anchorMoveY(*button, unfold ? UnfoldedY[i] : FoldedY, m_animationSpeed)
                .setEase(engine::Ease::InOutBack));
        // The picture (a raw image or an image) and whatever labels it carries.
        for (auto* graphic : button->getComponentsInChildren<engine::Graphic>(true)) {
            tweens_.push_back(engine::tween::fade(*graphic, unfold ? 1.0f : 0.0f, m_animationSpeed)
                                  .setEase(engine::Ease::InOutBack));
        }
    }
}

void SettingsButton::OnMiddleEvent() {
    PostClickSound(*this);
}

void SettingsButton::OnEndEvent() {
    onClickedSettings();
}

void SettingsButton::update() {
    // A press anywhere but on the settings button folds the menu (a sub-button still does its job).
    if (engine::Input::touchCount() == 0) {
        return;
    }
    const engine::Touch& touch = engine::Input::getTouch(0);
    // Only the start of a touch counts, or a finger held down would restart the folding each
    // frame. A press on the button itself is left out because its own click toggles the menu:
    // folding here first would make that click unfold it again.
    if (touch.phase == engine::TouchPhase::Began && !ScreenPointInside(object(), touch.position)) {
        Hide();
    }
}

void ResetButton::ShowResetPanel() {
    if (m_resetPanel) {
        m_resetPanel->setActive(true);
    }
}

void ResetButton::OnMiddleEvent() {
    PostClickSound(*this);
}

void ResetPanel::HideResetPanel() {
    object().setActive(false);
}

void ResetPanel::OnYesBtnClicked() {
    core::GameManager::Instance().ResetTravelSaveData();
}

} // namespace settings
