#pragma once
// The subtitle of one frame button: on selection it goes to the row's subtitle and to a second
// text of the frame's own.

#include "engine/engine.hpp"
#include "engine/ui/ui.hpp"

#include <string>

namespace shell {

class NavigationSystemBtwFrame;

class SubtitleSelectedFrame : public engine::Component {
public:
    std::string m_subtitle;
    engine::Handle<NavigationSystemBtwFrame> m_navigationSystem;
    engine::Handle<engine::Text> m_subtitleText; // the second text that also receives the subtitle

    void ShowSubtitle();

    static void reflect(engine::TypeBuilder<SubtitleSelectedFrame>& t) {
        t.field("m_subtitle", &SubtitleSelectedFrame::m_subtitle)
            .field("m_navigationSystem", &SubtitleSelectedFrame::m_navigationSystem)
            .field("m_subtitleText", &SubtitleSelectedFrame::m_subtitleText)
            .operation("ShowSubtitle", &SubtitleSelectedFrame::ShowSubtitle);
    }
};

} // namespace shell
