/*
 * Switches the panel's object on and off, but leaves it as it is when asked to show after the
 * meditation has ended.
 */
#include "meditation/quit_meditation_panel.hpp"

#include "meditation/meditation_scene.hpp"

namespace meditation {

void QuitMeditationPanel::ShowQuitMeditationPanel() {
    // With no current scene the panel still opens.
    if (const MeditationScene* scene = MeditationScene::current(); scene && scene->hasEnded()) {
        return;
    }
    object().setActive(true);
}

void QuitMeditationPanel::HideQuitMeditationPanel() {
    object().setActive(false);
}

} // namespace meditation
