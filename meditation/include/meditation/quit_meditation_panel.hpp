#pragma once
// The panel that asks before a running meditation is left: the stop control shows it, its cancel
// control hides it (the meditation goes on meanwhile). Once the meditation has ended it no longer
// opens, so an end can never be followed by a stop.

#include "engine/engine.hpp"

namespace meditation {

class QuitMeditationPanel : public engine::Component {
public:
    void ShowQuitMeditationPanel();
    void HideQuitMeditationPanel();

    static void reflect(engine::TypeBuilder<QuitMeditationPanel>& t) {
        t.operation("ShowQuitMeditationPanel", &QuitMeditationPanel::ShowQuitMeditationPanel)
            .operation("HideQuitMeditationPanel", &QuitMeditationPanel::HideQuitMeditationPanel);
    }
};

} // namespace meditation
