/*
 * Pages through a fixed set of panels with arrows and dots, without wrapping at either end.
 * nextBtn and previousBtn change the page through turnTo, which swaps the active panel and tells
 * the contents of both pages. Arrows and dots are not touched there: update derives them from
 * m_currentPanel every frame, so that index is the single state to keep right.
 */
#include "shell/navigation_system_btw_panels.hpp"

#include "shell/pager_dot.hpp"
#include "shell/pager_page_content.hpp"

#include <algorithm>

namespace shell {

namespace {

constexpr int LastPage = NavigationSystemBtwPanels::PageCount - 1;

void setActive(const engine::Handle<engine::SceneObject>& object, bool active) {
    // updateButtons calls this every frame, so an object already in the wanted state is left
    // alone.
    if (object && object->activeSelf() != active) {
        object->setActive(active);
    }
}

// Presses the button on an arrow object as a click would, when the arrow is on screen.
void clickIfActive(const engine::Handle<engine::SceneObject>& arrow) {
    // A hidden arrow means there is no page on that side, so a flip past the end does nothing.
    if (!arrow || !arrow->activeInHierarchy()) {
        return;
    }
    if (auto* button = arrow->getComponent<engine::Button>()) {
        button->Click();
    }
}

// Inactive contents too: a page that was just left is already inactive when it is told so.
std::vector<PagerPageContent*> contentsOf(engine::SceneObject* page) {
    return page ? page->getComponentsInChildren<PagerPageContent>(true) : std::vector<PagerPageContent*>{};
}

} // namespace

void NavigationSystemBtwPanels::start() {
    // The starting page may come from outside this code; clamping keeps a value such as -1 from
    // leaving no page shown.
    m_currentPanel = std::clamp(m_currentPanel, 0, LastPage);
    for (int i = 0; i < PageCount; ++i) {
        setActive(drawingsLibraryPanel[static_cast<std::size_t>(i)], i == m_currentPanel);
    }
    Show(page(m_currentPanel));
}

// Null for an index out of range and for a panel that is not set; contentsOf accepts that null, so
// Show and Hide need no check.
engine::SceneObject* NavigationSystemBtwPanels::page(int index) const {
    if (index < 0 || index > LastPage) {
        return nullptr;
    }
    return drawingsLibraryPanel[static_cast<std::size_t>(index)].get();
}

void NavigationSystemBtwPanels::nextBtn() {
    if (m_currentPanel < LastPage) {
        turnTo(m_currentPanel + 1);
    }
}

void NavigationSystemBtwPanels::previousBtn() {
    if (m_currentPanel > 0) {
        turnTo(m_currentPanel - 1);
    }
}

// Expects an index from 0 to LastPage, which both callers ensure.
void NavigationSystemBtwPanels::turnTo(int index) {
    engine::SceneObject* left = page(m_currentPanel);
    if (left) {
        left->setActive(false);
    }
    m_currentPanel = index;
    engine::SceneObject* shown = page(m_currentPanel);
    if (shown) {
        shown->setActive(true);
    }
    // The old page is told before the new one, so whatever the new contents set on being shown,
    // such as texts, is not overwritten by the old page's Hide.
    Hide(left);
    Show(shown);
}

// Goes through the arrow's button rather than calling previousBtn, so a flip has the same effects
// as a click on it.
void NavigationSystemBtwPanels::FlipLeft() {
    clickIfActive(leftBtn);
}

void NavigationSystemBtwPanels::FlipRight() {
    clickIfActive(rightBtn);
}

void NavigationSystemBtwPanels::ShowText(const std::string& title, const std::string& subtitle) {
    if (m_title) {
        m_title->setText(title);
    }
    if (m_subtitle) {
        m_subtitle->setText(subtitle);
    }
}

void NavigationSystemBtwPanels::Show(engine::SceneObject* shownPage) {
    for (PagerPageContent* content : contentsOf(shownPage)) {
        content->Show();
    }
}

void NavigationSystemBtwPanels::Hide(engine::SceneObject* leftPage) {
    for (PagerPageContent* content : contentsOf(leftPage)) {
        content->Hide();
    }
}

void NavigationSystemBtwPanels::update() {
    updateButtons();
    updateDots();
}

void NavigationSystemBtwPanels::updateButtons() {
    if (m_currentPanel >= LastPage) {
        setActive(rightBtn, false);
        setActive(leftBtn, true);
    } else {
        setActive(rightBtn, true);
        // On page 0 only the right arrow remains, on the pages between both are shown, and on the
        // last page only the left one.
        setActive(leftBtn, m_currentPanel > 0);
    }
}

void NavigationSystemBtwPanels::updateDots() {
    // Runs over the dots that exist, so their number may differ from PageCount; a page without a
    // dot simply highlights none.
    for (std::size_t i = 0; i < circle.size(); ++i) {
        engine::Image* dot = circle[i].get();
        if (!dot) {
            continue;
        }
        if (static_cast<int>(i) == m_currentPanel) {
            dot->setColor(activeColor);
            // Repeated every frame for the current dot, so the text follows the page without
            // turnTo having to set it.
            if (auto* text = dot->object().getComponent<PagerDot>()) {
                text->ShowNavigationSystemText();
            }
        } else {
            dot->setColor(disableColor);
        }
    }
}

} // namespace shell
