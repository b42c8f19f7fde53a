#pragma once
// The debug panel's look: a persistent canvas with a veil, a rounded sheet holding a title, a
// scrolling list of the sections' buttons and a close button. Built in code from the sections,
// since the list is whatever the registered containers offer.

#include "services/debug_panel/debug_panel.hpp"

#include <string_view>
#include <vector>

namespace engine {
class World;
}

namespace services::debug_panel {

class DebugPanelView : public engine::Component {
public:
    // Makes the whole panel (persistent, above every scene) and returns its canvas object.
    static engine::SceneObject& make(engine::World& world, const std::vector<PanelSection>& sections);

    engine::Button* buttonFor(std::string_view operation) const;
    // Canvas units the list is scrolled down from its top.
    float scroll() const;
    void setScroll(float units);

    void update() override;

private:
    struct Row {
        engine::Handle<engine::Button> button;
        std::string operation;
        float top = 0; // canvas units below the top of the list
        float bottom = 0;
    };
    void keepFocusInView();

    std::vector<Row> rows_;
    engine::Handle<engine::SceneObject> content_;
    float viewportHeight_ = 0;
    float contentHeight_ = 0;
    engine::Handle<engine::Component> lastFocused_;
};

} // namespace services::debug_panel
