/*
 * Answers a click by animating the button to SqueezeScale times its size and back, with
 * OnMiddleEvent at the turn and OnEndEvent at the end.
 */
#include "shell/button_base.hpp"

namespace shell {

void ButtonBase::OnClicked() {
    auto& target = object();
    if (squeeze_.isPlaying()) {
        // Mid-squeeze the current size is only a passing one; taking it as the resting size would
        // leave the button there.
        squeeze_.kill(); // keeps the size read when it started
    } else {
        restingSize_ = target.rect().sizeDelta;
    }
    const engine::Vec2 rest = restingSize_;
    const engine::Handle<ButtonBase> self(*this);
    squeeze_ = engine::tween::sequence(engine::Handle<engine::Object>(target));
    squeeze_.append(engine::tween::size(target, rest * SqueezeScale, SqueezeInSeconds))
        .appendCallback([self] {
            if (self) {
                self->OnMiddleEvent();
            }
        })
        .append(engine::tween::size(target, rest, SqueezeOutSeconds))
        .appendCallback([self] {
            if (self) {
                self->OnEndEvent();
            }
        })
        .setEase(engine::Ease::InOutBack);
}

} // namespace shell
