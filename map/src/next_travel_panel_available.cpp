#include "map/next_travel_panel_available.hpp"

namespace map {

void NextTravelPanelAvailable::start() {
    if (m_panelText) {
        m_panelText->setColor(m_panelText->color().withAlpha(1));
    }
}

void NextTravelPanelAvailable::Show() {
    slideTo(0, engine::Ease::InSine);
}

void NextTravelPanelAvailable::Hide() {
    slideTo(engine::rectGeometryOf(object()).size().x * 0.5f, engine::Ease::OutSine);
}

void NextTravelPanelAvailable::slideTo(float x, engine::Ease ease) {
    // A new slide replaces one under way, so a quick show and hide do not pull against each other.
    slide_.kill();
    slide_ = engine::tween::anchorMoveX(object(), x, m_animationSpeed).setEase(ease);
}

} // namespace map
