// The soundscape and advice carousels of the timer scene: arrows that wrap, the automatic turn after
// five minutes, and the dots' colours and texts.

#include "timer/carousel.hpp"
#include "timer_fixture.hpp"

namespace timer_test {

TEST_F(TimerTest, TheCarouselWrapsAndShowsTheDotOfItsPage) {
    ASSERT_NE(openSelection(), nullptr);
    auto* carousel = object("Soundscapes")->getComponent<timer::Carousel>();
    ASSERT_NE(carousel, nullptr);
    // Seven pages make 6 the last index, which the wrap below relies on.
    ASSERT_EQ(carousel->pageCount(), 7);
    auto* title = object("CarouselTitle")->getComponent<engine::Text>();
    EXPECT_EQ(title->text(), "The Himalayas");
    carousel->previousBtn();
    carousel->previousBtn();
    harness().frame();
    EXPECT_EQ(carousel->m_currentPanel, 6);
    EXPECT_TRUE(object("PageTravel6")->activeSelf());
    EXPECT_FALSE(object("PageTravels")->activeSelf());
    EXPECT_EQ(title->text(), "Cosmos");
    EXPECT_EQ(object("Dot6")->getComponent<engine::Image>()->color(), carousel->activeColor);
    EXPECT_EQ(object("Dot0")->getComponent<engine::Image>()->color(), carousel->disableColor);
    // One step forward from the last page, 6, wraps to 0. The index changes within the call, so it
    // is checked without running a frame.
    carousel->nextBtn();
    EXPECT_EQ(carousel->m_currentPanel, 0);
    carousel->ShowPage(4);
    harness().frame();
    EXPECT_EQ(title->text(), "Broceliande Forest");
}

TEST_F(TimerTest, TheCarouselsTurnByThemselvesAfterFiveMinutes) {
    ASSERT_NE(openSelection(), nullptr);
    auto* tips = object("Tips")->getComponent<timer::Carouseltimer>();
    ASSERT_NE(tips, nullptr);
    ASSERT_EQ(tips->pageCount(), 5);
    // Starting on the last of the five pages makes the automatic turn prove the wrap as well, from
    // 4 to 0.
    tips->m_currentPanel = 4;
    tips->ShowPage(4);
    // 299 s stays just under the 300 s of the turn. The 1.1 s that follow bring the total to 300.1
    // s, enough for one turn and far from a second.
    harness().advance(299);
    EXPECT_EQ(tips->m_currentPanel, 4);
    harness().advance(1.1);
    EXPECT_EQ(tips->m_currentPanel, 0);
    EXPECT_TRUE(object("Tip0")->activeSelf());
}

} // namespace timer_test
