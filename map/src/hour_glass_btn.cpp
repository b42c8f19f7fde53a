/*
 * Colours an hourglass button's picture and label for its selected or unselected look; selected_
 * must be set before tint, which reads it for the label.
 */
#include "map/hour_glass_btn.hpp"

namespace map {

void HourGlassBtn::tint(engine::Color color) {
    if (auto* image = object().getComponent<engine::Image>()) {
        image->setColor(color);
    }
    if (engine::Text* label = m_label.get()) {
        label->setColor(selected_ ? m_selectedLabelColor : m_unSelectedLabelColor);
    }
}

void HourGlassBtn::SelectedHourglass() {
    selected_ = true;
    tint(m_selectedColor);
}

void HourGlassBtn::UnselectedHourglass() {
    selected_ = false;
    tint(m_unSelectedColor);
}

} // namespace map
