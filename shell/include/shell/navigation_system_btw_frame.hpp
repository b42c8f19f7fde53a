#pragma once
// One subtitle for a row of frame buttons: the selected frame's subtitle is shown, the first
// frame's when the scene starts.

#include "engine/engine.hpp"
#include "engine/ui/ui.hpp"

#include <string>
#include <vector>

namespace shell {

class NavigationSystemBtwFrame : public engine::Component {
public:
    engine::Handle<engine::Text> m_subtitle;
    std::vector<engine::Handle<engine::Button>> frameButton; // each with a SubtitleSelectedFrame

    void ShowText(const std::string& subtitle);

    static void reflect(engine::TypeBuilder<NavigationSystemBtwFrame>& t) {
        t.field("m_subtitle", &NavigationSystemBtwFrame::m_subtitle)
            .field("frameButton", &NavigationSystemBtwFrame::frameButton)
            .operation("ShowText", &NavigationSystemBtwFrame::ShowText);
    }

protected:
    void start() override;
};

} // namespace shell
