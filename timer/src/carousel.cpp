/*
 * Keeps one page of a set active and turns to the next one when AutomaticSwipeSeconds pass without
 * a turn. The buttons, the direct choice and the automatic swipe all go through turnTo(), which
 * swaps the active page, restarts the swipe timer and redraws the dots. The dot of the current
 * page then has its CircleScript send its title and subtitle.
 */
#include "timer/carousel.hpp"

#include "timer/circle_script.hpp"

namespace timer {

void CarouselBase::start() {
    if (pages_.empty()) {
        return;
    }
    if (m_currentPanel < 0 || m_currentPanel >= pageCount()) {
        m_currentPanel = 0;
    }
    for (int i = 0; i < pageCount(); ++i) {
        if (pages_[static_cast<std::size_t>(i)]) {
            pages_[static_cast<std::size_t>(i)]->setActive(i == m_currentPanel);
        }
    }
    updateDots();
}

void CarouselBase::turnTo(int index) {
    const int n = pageCount();
    // Without pages the modulo below would divide by zero.
    if (n == 0) {
        return;
    }
    if (auto& page = pages_[static_cast<std::size_t>(m_currentPanel)]) {
        page->setActive(false);
    }
    // In C++ the remainder keeps the sign, so n is added before the second modulo: with 4 pages,
    // -1 becomes (-1 + 4) % 4 = 3, and 4 becomes 0.
    m_currentPanel = ((index % n) + n) % n;
    if (auto& page = pages_[static_cast<std::size_t>(m_currentPanel)]) {
        page->setActive(true);
    }
    m_myAutomaticSwipeTimer = 0;
    updateDots();
}

void CarouselBase::nextBtn() {
    turnTo(m_currentPanel + 1);
}

void CarouselBase::previousBtn() {
    turnTo(m_currentPanel + pageCount() - 1);
}

void CarouselBase::ShowPage(int index) {
    if (index >= 0 && index < pageCount() && index != m_currentPanel) {
        turnTo(index);
    }
}

void CarouselBase::ShowText(const std::string& title, const std::string& subtitle) {
    if (m_title) {
        m_title->setText(title);
    }
    if (m_subtitle) {
        m_subtitle->setText(subtitle);
    }
}

void CarouselBase::update() {
    m_myAutomaticSwipeTimer += engine::Time::deltaTime();
    if (m_myAutomaticSwipeTimer >= AutomaticSwipeSeconds) {
        nextBtn();
    }
    updateDots();
}

void CarouselBase::updateDots() {
    for (std::size_t i = 0; i < circle.size(); ++i) {
        engine::Image* dot = circle[i].get();
        if (!dot) {
            continue;
        }
        const bool shown = static_cast<int>(i) == m_currentPanel;
        dot->setColor(shown ? activeColor : disableColor);
        if (shown) {
            if (auto* script = dot->object().getComponent<CircleScript>()) {
                script->ShowCarouselText();
            }
        }
    }
}

} // namespace timer
