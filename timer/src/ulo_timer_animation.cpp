/*
 * Brings the timer screen in by stages: start() makes the birds, the frame's pictures and both
 * texts transparent, then starts a routine that fades in the birds, the frame and the texts in
 * turn. The frame's own alphas are stored in frameAlphas_ before they are zeroed, because the
 * frame stage fades back to them. The end methods set a stage's final alphas directly.
 */
#include "timer/ulo_timer_animation.hpp"

namespace timer {

namespace {

void setAlpha(engine::Graphic& graphic, float alpha) {
    engine::Color c = graphic.color();
    c.a = alpha;
    graphic.setColor(c);
}

// Images and raw images are fetched separately, but f is called with either, so a callable taking
// a Graphic& serves both.
template <class F>
void forFrameGraphics(engine::SceneObject* frame, F&& f) {
    if (!frame) {
        return;
    }
    for (auto* image : frame->getComponentsInChildren<engine::Image>(true)) {
        f(*image);
    }
    for (auto* raw : frame->getComponentsInChildren<engine::RawImage>(true)) {
        f(*raw);
    }
}

} // namespace

void UloTimerAnimation::start() {
    // Everything hidden at once, so nothing shows before its turn.
    if (auto* birds = m_birds ? m_birds->getComponent<engine::Graphic>() : nullptr) {
        setAlpha(*birds, 0);
    }
    forFrameGraphics(m_timerFrame.get(), [this](engine::Graphic& g) {
        // The alpha is read before the next line zeroes it; in the other order each picture would
        // be stored with 0 and fade to nothing.
        frameAlphas_.push_back({engine::Handle<engine::Graphic>(&g), g.color().a});
        setAlpha(g, 0);
    });
    // Alpha does not change a button's interactable flag, so the flag is cleared separately until
    // the frame stage.
    setFrameButtons(false);
    for (auto* text : {m_title.get(), m_subtitle.get()}) {
        if (text) {
            setAlpha(*text, 0);
        }
    }
    startRoutine(endAnimation());
}

void UloTimerAnimation::setFrameButtons(bool usable) {
    if (!m_timerFrame) {
        return;
    }
    for (auto* button : m_timerFrame->getComponentsInChildren<engine::Button>(true)) {
        button->interactable = usable;
    }
}

void UloTimerAnimation::startBirdsAnim() {
    if (auto* birds = m_birds ? m_birds->getComponent<engine::Graphic>() : nullptr) {
        birds_ = engine::tween::fade(*birds, 1, BirdsSeconds);
    }
}

void UloTimerAnimation::endBirdsAnim() {
    birds_.kill();
    if (auto* birds = m_birds ? m_birds->getComponent<engine::Graphic>() : nullptr) {
        setAlpha(*birds, 1);
    }
}

// Each picture of the frame comes back to the alpha it was drawn with (a translucent backing stays
// translucent).
void UloTimerAnimation::startTimerFrameAnim() {
    for (const auto& [graphic, alpha] : frameAlphas_) {
        if (graphic) {
            fades_.push_back(engine::tween::fade(*graphic, alpha, FrameSeconds));
        }
    }
    // The buttons become usable as the frame's fade begins, not when it ends.
    setFrameButtons(true);
}

void UloTimerAnimation::endtimerFrameAnim() {
    for (const auto& [graphic, alpha] : frameAlphas_) {
        if (graphic) {
            setAlpha(*graphic, alpha);
        }
    }
    setFrameButtons(true);
}

void UloTimerAnimation::startTextsAnim() {
    for (auto* text : {m_title.get(), m_subtitle.get()}) {
        if (text) {
            fades_.push_back(engine::tween::fade(*text, 1, TextsSeconds));
        }
    }
}

void UloTimerAnimation::endTextsAnim() {
    for (auto* text : {m_title.get(), m_subtitle.get()}) {
        if (text) {
            setAlpha(*text, 1);
        }
    }
}

// Each wait counts from the start of the stage before it, not from the end of its fade, so the
// stages can overlap. The texts begin FrameDelaySeconds + TextsDelaySeconds after the birds.
engine::Routine UloTimerAnimation::endAnimation() {
    startBirdsAnim();
    co_await engine::WaitForSeconds{FrameDelaySeconds};
    startTimerFrameAnim();
    co_await engine::WaitForSeconds{TextsDelaySeconds};
    startTextsAnim();
}

} // namespace timer
