#pragma once
// A length button: tints its own image, and its label, selected or not.

#include "engine/engine.hpp"
#include "engine/ui/ui.hpp"

namespace map {

class HourGlassBtn : public engine::Component {
public:
    engine::Color m_selectedColor{1, 1, 1, 1};
    engine::Color m_unSelectedColor{1, 1, 1, 0.45f};
    // The length written on the button (may be absent), in its own colours.
    engine::Handle<engine::Text> m_label;
    engine::Color m_selectedLabelColor{1, 1, 1, 1};
    engine::Color m_unSelectedLabelColor{1, 1, 1, 0.7f};

    void SelectedHourglass();
    void UnselectedHourglass();
    bool isSelected() const { return selected_; }

    static void reflect(engine::TypeBuilder<HourGlassBtn>& t) {
        t.field("m_selectedColor", &HourGlassBtn::m_selectedColor)
            .field("m_unSelectedColor", &HourGlassBtn::m_unSelectedColor)
            .field("m_label", &HourGlassBtn::m_label)
            .field("m_selectedLabelColor", &HourGlassBtn::m_selectedLabelColor)
            .field("m_unSelectedLabelColor", &HourGlassBtn::m_unSelectedLabelColor)
            .operation("SelectedHourglass", &HourGlassBtn::SelectedHourglass)
            .operation("UnselectedHourglass", &HourGlassBtn::UnselectedHourglass);
    }

private:
    void tint(engine::Color color);
    bool selected_ = false;
};

} // namespace map
