#pragma once
// The home scene's shortcut to the timer: opens the timer selection scene, or the download panel
// while a package comes down.

#include "shell/button_base.hpp"

namespace timer {

class UloTimerButton : public shell::ButtonBase {
public:
    void OnClicked();

    static void reflect(engine::TypeBuilder<UloTimerButton>& t);
};

} // namespace timer
