#pragma once
// The entrance of a timer meditation: the birds fade in over 5 s; 2 s in, the frame of controls
// fades in over 5 s (each picture to its own alpha) and its buttons become usable; 3 s in, the title
// and subtitle fade in over 1 s.

#include "engine/engine.hpp"
#include "engine/ui/ui.hpp"

#include <utility>
#include <vector>

namespace timer {

class UloTimerAnimation : public engine::Component {
public:
    static constexpr float BirdsSeconds = 5;
    static constexpr float FrameDelaySeconds = 2;
    static constexpr float FrameSeconds = 5;
    static constexpr float TextsDelaySeconds = 1;
    static constexpr float TextsSeconds = 1;

    engine::Handle<engine::SceneObject> m_timerFrame;
    engine::Handle<engine::SceneObject> m_birds;
    engine::Handle<engine::Text> m_title;
    engine::Handle<engine::Text> m_subtitle;

    void startBirdsAnim();
    void endBirdsAnim();
    void startTimerFrameAnim();
    void endtimerFrameAnim();
    void startTextsAnim();
    void endTextsAnim();
    engine::Routine endAnimation();

    static void reflect(engine::TypeBuilder<UloTimerAnimation>& t) {
        t.field("m_timerFrame", &UloTimerAnimation::m_timerFrame)
            .field("m_birds", &UloTimerAnimation::m_birds)
            .field("m_title", &UloTimerAnimation::m_title)
            .field("m_subtitle", &UloTimerAnimation::m_subtitle)
            .operation("startBirdsAnim", &UloTimerAnimation::startBirdsAnim)
            .operation("endBirdsAnim", &UloTimerAnimation::endBirdsAnim)
            .operation("startTimerFrameAnim", &UloTimerAnimation::startTimerFrameAnim)
            .operation("endtimerFrameAnim", &UloTimerAnimation::endtimerFrameAnim)
            .operation("startTextsAnim", &UloTimerAnimation::startTextsAnim)
            .operation("endTextsAnim", &UloTimerAnimation::endTextsAnim);
    }

protected:
    void start() override;

private:
    void setFrameButtons(bool usable);
    std::vector<std::pair<engine::Handle<engine::Graphic>, float>> frameAlphas_;
    engine::Tween birds_;
    std::vector<engine::Tween> fades_;
};

} // namespace timer
