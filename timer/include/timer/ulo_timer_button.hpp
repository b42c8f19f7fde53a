#pragma once
// The home scene's shortcut to the timer, a squeezed button: its click sounds in the middle of the
// squeeze, and at its end the home scene opens the timer selection scene, or the download panel
// while a package comes down.

#include "shell/button_base.hpp"

namespace timer {

class UloTimerButton : public shell::ButtonBase {
public:
    void OnMiddleEvent() override;
    void OnEndEvent() override;

    static void reflect(engine::TypeBuilder<UloTimerButton>& t) { reflectButtonBase(t); }
};

} // namespace timer
