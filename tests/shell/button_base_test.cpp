// The squeeze of a pressed button and its two hooks.

#include "shell_fixture.hpp"

#include <algorithm>

namespace shell_test {

TEST_F(ShellTest, ASqueezeGoesToNinetyFivePercentAndBackCallingBothHooksOnce) {
    ASSERT_TRUE(harness().loadScene("MainScene"));
    auto* button = harness().world().findComponent<CountingButton>();
    ASSERT_NE(button, nullptr);
    auto& rect = button->object().rect();
    const engine::Vec2 rest = rect.sizeDelta;
    button->OnClicked();
    float smallest = rest.x;
    int middlesAtSmallest = 0;
    for (int i = 0; i < 60; ++i) {
        harness().frame();
        if (rect.sizeDelta.x < smallest) {
            smallest = rect.sizeDelta.x;
            middlesAtSmallest = button->middles;
        }
    }
    EXPECT_NEAR(smallest, rest.x * 0.95f, rest.x * 0.03f);
    EXPECT_EQ(middlesAtSmallest, 0); // the middle hook comes as the squeeze turns back
    EXPECT_EQ(button->middles, 1);
    EXPECT_EQ(button->ends, 1);
    EXPECT_EQ(rect.sizeDelta.x, rest.x);
    EXPECT_EQ(rect.sizeDelta.y, rest.y);
}

TEST_F(ShellTest, FastTapsDuringASqueezeLeaveTheButtonItsOwnSize) {
    ASSERT_TRUE(harness().loadScene("MainScene"));
    auto* button = harness().world().findComponent<CountingButton>();
    auto& rect = button->object().rect();
    const engine::Vec2 rest = rect.sizeDelta;
    for (int tap = 0; tap < 6; ++tap) {
        button->OnClicked();
        harness().frames(4 + tap * 3); // pressed again at different points of the squeeze
    }
    harness().advance(1);
    EXPECT_FALSE(button->isSqueezing());
    EXPECT_EQ(rect.sizeDelta.x, rest.x);
    EXPECT_EQ(rect.sizeDelta.y, rest.y);
    EXPECT_EQ(button->ends, 1); // only the last press ran to its end
    // And a later press squeezes from the same resting size.
    button->OnClicked();
    harness().advance(1);
    EXPECT_EQ(rect.sizeDelta.x, rest.x);
}

} // namespace shell_test
