#pragma once
// A button that squeezes when pressed: down to 95 % of its size over 0.125 s, then OnMiddleEvent(),
// back over 0.5 s, then OnEndEvent(), the whole eased in-out back. Derived buttons play their click
// in the middle and act at the end. A press during a squeeze starts again from the size the running
// squeeze started from, so fast taps never leave the button smaller or larger.

#include "engine/engine.hpp"

namespace shell {

class ButtonBase : public engine::Component {
public:
    static constexpr float SqueezeScale = 0.95f;
    static constexpr float SqueezeInSeconds = 0.125f;
    static constexpr float SqueezeOutSeconds = 0.5f;

    void OnClicked();
    virtual void OnMiddleEvent() {}
    virtual void OnEndEvent() {}

    bool isSqueezing() const { return squeeze_.isPlaying(); }

    template <class T>
    static void reflectButtonBase(engine::TypeBuilder<T>& t) {
        t.operation("OnClicked", &ButtonBase::OnClicked);
    }
    static void reflect(engine::TypeBuilder<ButtonBase>& t) { reflectButtonBase(t); }

private:
    engine::Tween squeeze_;
    engine::Vec2 restingSize_{};
};

} // namespace shell
