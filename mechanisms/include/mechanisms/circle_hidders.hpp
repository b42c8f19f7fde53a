#pragma once
// The hider buttons of the sword's rune circle and of the bear's circle: a tap closes the circle at
// once and silences it. The set piece's own routines go on and find the circle hidden.

#include "engine/engine.hpp"

namespace mechanisms {

class RuneCircleHidder : public engine::Component {
public:
    void OnBtnClicked();

    static void reflect(engine::TypeBuilder<RuneCircleHidder>& t) {
        t.operation("OnBtnClicked", &RuneCircleHidder::OnBtnClicked);
    }

private:
    engine::Routine stopRuneCircleAnim();
};

class OursCircleHidder : public engine::Component {
public:
    void OnBtnClicked();

    static void reflect(engine::TypeBuilder<OursCircleHidder>& t) {
        t.operation("OnBtnClicked", &OursCircleHidder::OnBtnClicked);
    }

private:
    engine::Routine stopOursCircleAnim();
};

} // namespace mechanisms
