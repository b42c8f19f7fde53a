#pragma once
// Small page carousels: one page shown at a time, arrows that wrap around, and an automatic turn to
// the next page after five minutes on one. Each dot takes the active colour when its page is shown,
// and the dot of the page shown (a CircleScript) puts its title and subtitle on the carousel's texts.
// `Carousel` pages through `carousel`, `Carouseltimer` through `carouseltimer`; both work alike.

#include "engine/engine.hpp"
#include "engine/ui/ui.hpp"

#include <string>
#include <vector>

namespace timer {

class CarouselBase : public engine::Component {
public:
    static constexpr float AutomaticSwipeSeconds = 300;

    int m_currentPanel = 0;
    float m_myAutomaticSwipeTimer = 0;
    std::vector<engine::Handle<engine::Image>> circle;
    engine::Color activeColor{1, 1, 1, 1};
    engine::Color disableColor{1, 1, 1, 0.35f};
    engine::Handle<engine::Text> m_title;
    engine::Handle<engine::Text> m_subtitle;

    void nextBtn();
    void previousBtn();
    // Straight to a page (an index page's entries); out of range does nothing.
    void ShowPage(int index);
    void ShowText(const std::string& title, const std::string& subtitle);
    int pageCount() const { return static_cast<int>(pages_.size()); }

    void update() override;

protected:
    template <class T>
    static void reflectCarousel(engine::TypeBuilder<T>& t, const char* pagesField) {
        t.field(pagesField, &CarouselBase::pages_)
            .field("m_currentPanel", &CarouselBase::m_currentPanel)
            .field("circle", &CarouselBase::circle)
            .field("activeColor", &CarouselBase::activeColor)
            .field("disableColor", &CarouselBase::disableColor)
            .field("m_title", &CarouselBase::m_title)
            .field("m_subtitle", &CarouselBase::m_subtitle)
            .operation("nextBtn", &CarouselBase::nextBtn)
            .operation("previousBtn", &CarouselBase::previousBtn)
            .operation("ShowPage", &CarouselBase::ShowPage);
    }

    void start() override;

private:
    void turnTo(int index);
    void updateDots();

    std::vector<engine::Handle<engine::SceneObject>> pages_;
};

class Carousel : public CarouselBase {
public:
    static void reflect(engine::TypeBuilder<Carousel>& t) { reflectCarousel(t, "carousel"); }
};

class Carouseltimer : public CarouselBase {
public:
    static void reflect(engine::TypeBuilder<Carouseltimer>& t) { reflectCarousel(t, "carouseltimer"); }
};

} // namespace timer
