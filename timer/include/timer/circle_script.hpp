#pragma once
// A page dot that knows its page's title and subtitle, for a carousel of the timer scene or for the
// home scene's pager (NavigationSystemBtwPanels).

#include "engine/engine.hpp"
#include "shell/navigation_system_btw_panels.hpp"
#include "shell/pager_dot.hpp"
#include "timer/carousel.hpp"

#include <string>

namespace timer {

class CircleScript : public engine::Component, public shell::PagerDot {
public:
    std::string m_title;
    std::string m_subtitle;
    engine::Handle<shell::NavigationSystemBtwPanels> m_navigationSystm;
    engine::Handle<CarouselBase> m_carousel;

    void ShowCarouselText();
    void ShowNavigationSystemText() override;

    static void reflect(engine::TypeBuilder<CircleScript>& t) {
        t.field("m_title", &CircleScript::m_title)
            .field("m_subtitle", &CircleScript::m_subtitle)
            .field("m_navigationSystm", &CircleScript::m_navigationSystm)
            .field("m_carousel", &CircleScript::m_carousel)
            .operation("ShowCarouselText", &CircleScript::ShowCarouselText)
            .operation("ShowNavigationSystemText", &CircleScript::ShowNavigationSystemText);
    }
};

} // namespace timer
