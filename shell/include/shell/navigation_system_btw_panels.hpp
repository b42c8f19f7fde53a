#pragma once
// A pager through seven pages: arrow buttons, page dots coloured after the page shown, swipes
// bound to FlipLeft / FlipRight. Only the page shown is active; the contents of a page are told
// when it is shown and when it is left, so pictures are held for one page at a time.

#include "engine/engine.hpp"
#include "engine/ui/ui.hpp"

#include <array>
#include <string>
#include <vector>

namespace shell {

class NavigationSystemBtwPanels : public engine::Component {
public:
    static constexpr int PageCount = 7;

    std::array<engine::Handle<engine::SceneObject>, PageCount> drawingsLibraryPanel{};
    int m_currentPanel = 0;
    engine::Handle<engine::SceneObject> leftBtn;
    engine::Handle<engine::SceneObject> rightBtn;
    std::vector<engine::Handle<engine::Image>> circle; // optional, one dot per page
    engine::Color activeColor{1, 1, 1, 1};
    engine::Color disableColor{1, 1, 1, 0.4f};
    engine::Handle<engine::Text> m_title;
    engine::Handle<engine::Text> m_subtitle;

    void nextBtn();
    void previousBtn();
    void FlipLeft();
    void FlipRight();
    void ShowText(const std::string& title, const std::string& subtitle);
    void Show(engine::SceneObject* page);
    void Hide(engine::SceneObject* page);

    void update() override;

    static void reflect(engine::TypeBuilder<NavigationSystemBtwPanels>& t) {
        t.field("drawingsLibraryPanel", &NavigationSystemBtwPanels::drawingsLibraryPanel)
            .field("m_currentPanel", &NavigationSystemBtwPanels::m_currentPanel)
            .field("leftBtn", &NavigationSystemBtwPanels::leftBtn)
            .field("rightBtn", &NavigationSystemBtwPanels::rightBtn)
            .field("circle", &NavigationSystemBtwPanels::circle)
            .field("activeColor", &NavigationSystemBtwPanels::activeColor)
            .field("disableColor", &NavigationSystemBtwPanels::disableColor)
            .field("m_title", &NavigationSystemBtwPanels::m_title)
            .field("m_subtitle", &NavigationSystemBtwPanels::m_subtitle)
            .operation("nextBtn", &NavigationSystemBtwPanels::nextBtn)
            .operation("previousBtn", &NavigationSystemBtwPanels::previousBtn)
            .operation("FlipLeft", &NavigationSystemBtwPanels::FlipLeft)
            .operation("FlipRight", &NavigationSystemBtwPanels::FlipRight);
    }

protected:
    void start() override;

private:
    engine::SceneObject* page(int index) const;
    void turnTo(int index);
    void updateButtons();
    void updateDots();
};

} // namespace shell
