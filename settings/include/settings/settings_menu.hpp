#pragma once
// The settings menu of the home scene: the settings button unfolds three sub-buttons (progress
// reset, sound settings, downloaded content) and folds them again when pressed again or when a
// press lands anywhere outside it (a sub-button's picture and its label fade with it). The reset sub-button
// opens a confirmation panel whose "yes" resets the travels' progress.

#include "engine/engine.hpp"
#include "engine/ui/ui.hpp"
#include "shell/button_base.hpp"

#include <array>
#include <vector>

namespace settings {

class SettingsButton : public shell::ButtonBase {
public:
    // Anchored vertical positions of the sub-buttons (reset, sound, cloud), folded and unfolded.
    static constexpr float FoldedY = 75;
    static constexpr std::array<float, 3> UnfoldedY{250, 375, 500};

    engine::Handle<engine::SceneObject> m_resetButton;
    engine::Handle<engine::SceneObject> m_soundButton;
    engine::Handle<engine::SceneObject> m_cloudButton;
    // Optional: a veil over the screen behind the unfolded menu, so its labels read over the stones.
    engine::Handle<engine::SceneObject> m_backdrop;
    float m_animationSpeed = 0.5f;
    bool m_isShown = false;

    void onClickedSettings();
    void Show();
    void Hide();
    void OnMiddleEvent() override;
    void OnEndEvent() override;
    void update() override;

    static void reflect(engine::TypeBuilder<SettingsButton>& t) {
        reflectButtonBase(t);
        t.field("m_resetButton", &SettingsButton::m_resetButton)
            .field("m_soundButton", &SettingsButton::m_soundButton)
            .field("m_cloudButton", &SettingsButton::m_cloudButton)
            .field("m_backdrop", &SettingsButton::m_backdrop)
            .field("m_animationSpeed", &SettingsButton::m_animationSpeed)
            .operation("onClickedSettings", &SettingsButton::onClickedSettings)
            .operation("Show", &SettingsButton::Show)
            .operation("Hide", &SettingsButton::Hide);
    }

private:
    void moveAll(bool unfold);
    std::vector<engine::Tween> tweens_; // a fold stops an unfold still under way, and back
};

class ResetButton : public shell::ButtonBase {
public:
    engine::Handle<engine::SceneObject> m_resetPanel;

    void ShowResetPanel();
    void OnMiddleEvent() override;
    void OnEndEvent() override {}

    static void reflect(engine::TypeBuilder<ResetButton>& t) {
        reflectButtonBase(t);
        t.field("m_resetPanel", &ResetButton::m_resetPanel)
            .operation("ShowResetPanel", &ResetButton::ShowResetPanel);
    }
};

class ResetPanel : public engine::Component {
public:
    void HideResetPanel();
    void OnYesBtnClicked();

    static void reflect(engine::TypeBuilder<ResetPanel>& t) {
        t.operation("HideResetPanel", &ResetPanel::HideResetPanel)
            .operation("OnYesBtnClicked", &ResetPanel::OnYesBtnClicked);
    }
};

// Posts the click sound of the SoundEventSender on the component's object, if it has one.
void PostClickSound(const engine::Component& button);

} // namespace settings
