/*
 * Looks up its targets when called, the sound sender on its own object and the live home scene,
 * and skips an absent one.
 */
#include "timer/ulo_timer_button.hpp"

#include "shell/main_scene.hpp"
#include "shell/sound_event_sender.hpp"

namespace timer {

void UloTimerButton::OnMiddleEvent() {
    if (auto* sound = object().getComponent<shell::SoundEventSender>()) {
        sound->SendSoundEvent();
    }
}

void UloTimerButton::OnEndEvent() {
    if (shell::MainScene* home = shell::MainScene::Instance()) {
        home->OnUloTimerClicked();
    }
}

} // namespace timer
