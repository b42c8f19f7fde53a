#pragma once
// A length button: tints its own image selected or not.

#include "engine/engine.hpp"
#include "engine/ui/ui.hpp"

namespace map {

class HourGlassBtn : public engine::Component {
public:
    engine::Color m_selectedColor{1, 1, 1, 1};
    engine::Color m_unSelectedColor{1, 1, 1, 0.45f};
    // The label beside the hourglass takes the same tint when set.
    engine::Handle<engine::Text> m_label;

    void SelectedHourglass();
    void UnselectedHourglass();
    bool isSelected() const { return selected_; }

    static void reflect(engine::TypeBuilder<HourGlassBtn>& t) {
        t.field("m_selectedColor", &HourGlassBtn::m_selectedColor)
            .field("m_unSelectedColor", &HourGlassBtn::m_unSelectedColor)
            .field("m_label", &HourGlassBtn::m_label)
            .operation("SelectedHourglass", &HourGlassBtn::SelectedHourglass)
            .operation("UnselectedHourglass", &HourGlassBtn::UnselectedHourglass);
    }

private:
    void tint(engine::Color color);
    bool selected_ = false;
};

} // namespace map
