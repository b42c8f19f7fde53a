#include "timer/ulo_timer_button.hpp"

#include "shell/main_scene.hpp"

namespace timer {

void UloTimerButton::reflect(engine::TypeBuilder<UloTimerButton>& t) {
    t.operation("OnClicked", &UloTimerButton::OnClicked);
}

void UloTimerButton::OnClicked() {
    if (shell::MainScene* home = shell::MainScene::Instance()) {
        home->OnUloTimerClicked();
    }
}

} // namespace timer
