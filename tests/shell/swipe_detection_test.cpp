// Which strokes flip a page and which way.

#include "navigation_fixture.hpp"
#include "shell/swipe_detection.hpp"

namespace shell_test {

namespace {

// Named for the page flip, not for the finger: a stroke to the right flips left, and a stroke to
// the left flips right.
enum class Flip { None, Left, Right };

struct Stroke {
    const char* what;
    engine::Vec2 move;
    double seconds;
    bool cancelled;
    Flip expected;
};

class SwipeTest : public NavigationTest {
protected:
    void SetUp() override {
        NavigationTest::SetUp();
        swipe = &world().createObject("Swipe").addComponent<shell::SwipeDetection>();
        swipe->m_flipLeftEvent.addListener([this](const engine::Value&) { ++lefts; });
        swipe->m_flipRightEvent.addListener([this](const engine::Value&) { ++rights; });
        harness().frame();
    }
    // Down, a few moves over the stroke's time, then up (or cancelled) at its end.
    void play(const Stroke& s) {
        const engine::Vec2 from{270, 480};
        harness().touchDown(from);
        harness().frame();
        const double start = engine::Time::time();
        // Stops one frame early, because the frame after the release completes the stroke. For 0.2
        // s at 1/60 s a frame, 11 frames pass here and the 12th follows the release; the 1e-6
        // keeps rounding from adding another.
        while (engine::Time::time() - start + 1.0 / 60.0 < s.seconds - 1e-6) {
            // Each move goes to the same halfway point, so the full distance is reached only by
            // the release.
            harness().touchMove(from + s.move * 0.5f);
            harness().frame();
        }
        if (s.cancelled) {
            Input::touchCancel(0);
        } else {
            harness().touchUp(from + s.move);
        }
        harness().frame();
    }
    using Input = engine::Input;

    shell::SwipeDetection* swipe = nullptr;
    int lefts = 0;
    int rights = 0;
};

} // namespace

TEST_F(SwipeTest, OnlyQuickLongMostlyHorizontalStrokesFlip) {
    // The border rows fix the comparisons as strict: exactly 50 px does not flip, and neither does
    // a stroke with equal horizontal and vertical parts.
    const Stroke strokes[] = {
        {"60 px right in 0.4 s", {60, 0}, 0.4, false, Flip::Left},
        {"60 px left in 0.4 s", {-60, 0}, 0.4, false, Flip::Right},
        {"mostly horizontal", {-70, 30}, 0.2, false, Flip::Right},
        {"40 px", {40, 0}, 0.4, false, Flip::None},
        {"exactly the least distance", {50, 0}, 0.2, false, Flip::None},
        {"60 px lasting 0.6 s", {60, 0}, 0.6, false, Flip::None},
        {"equal diagonal", {60, 60}, 0.2, false, Flip::None},
        {"vertical", {0, -120}, 0.2, false, Flip::None},
        {"cancelled", {90, 0}, 0.2, true, Flip::None},
    };
    for (const Stroke& s : strokes) {
        // One component plays all the strokes, so the counts must restart for each row.
        lefts = rights = 0;
        play(s);
        EXPECT_EQ(lefts, s.expected == Flip::Left ? 1 : 0) << s.what;
        EXPECT_EQ(rights, s.expected == Flip::Right ? 1 : 0) << s.what;
    }
}

TEST_F(SwipeTest, TheThresholdsAreTheInspectorsValues) {
    // Both limits are raised: 80 px would pass the default distance but not 100, and 0.8 s would
    // fail the default time but fits in 1 s.
    swipe->minSwipeDist = 100;
    swipe->maxSwipeTime = 1;
    play({"80 px", {80, 0}, 0.2, false, Flip::None});
    play({"120 px in 0.8 s", {-120, 0}, 0.8, false, Flip::Right});
    EXPECT_EQ(lefts, 0);
    EXPECT_EQ(rights, 1);
}

} // namespace shell_test
