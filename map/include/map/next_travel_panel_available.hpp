#pragma once
// The information panel of a home-scene travel that slides in from the side and back out. The
// panel's anchored x is 0 when shown and half its width when hidden.

#include "engine/engine.hpp"
#include "engine/ui/ui.hpp"

namespace map {

class NextTravelPanelAvailable : public engine::Component {
public:
    float m_animationSpeed = 1; // seconds of a slide
    engine::Handle<engine::Text> m_panelText;

    void Show();
    void Hide();

    static void reflect(engine::TypeBuilder<NextTravelPanelAvailable>& t) {
        t.field("m_animationSpeed", &NextTravelPanelAvailable::m_animationSpeed)
            .field("m_panelText", &NextTravelPanelAvailable::m_panelText)
            .operation("Show", &NextTravelPanelAvailable::Show)
            .operation("Hide", &NextTravelPanelAvailable::Hide);
    }

protected:
    void start() override;

private:
    void slideTo(float x, engine::Ease ease);

    engine::Tween slide_;
};

} // namespace map
