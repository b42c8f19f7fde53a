// The full-screen fades between scenes.

#include "shell/screen_fade.hpp"
#include "shell_fixture.hpp"

namespace shell_test {

TEST_F(ShellTest, TheSceneFadeImageComesOpaqueFadesAwayAndFadesBackBeforeLeaving) {
    ASSERT_TRUE(harness().loadScene("MainScene"));
    auto& object = harness().world().createObject("Fade");
    auto& image = object.addComponent<engine::Image>();
    // Starts inactive so that the next check proves ShowOpaque switches the object on itself.
    object.setActive(false);
    shell::ShowOpaque(image);
    EXPECT_TRUE(object.activeSelf());
    EXPECT_EQ(image.color().a, 1.0f);
    shell::FadeIn(image);
    // Still active after 0.1 s and gone after 0.2 s, so the fade must end between the two steps.
    harness().advance(0.1);
    EXPECT_TRUE(object.activeSelf());
    harness().advance(0.1);
    EXPECT_FALSE(object.activeSelf());
    EXPECT_EQ(image.color().a, 0.0f);

    int left = 0;
    shell::FadeOutThen(image, [&] { ++left; });
    EXPECT_TRUE(object.activeSelf());
    harness().advance(0.1);
    EXPECT_EQ(left, 0);
    harness().advance(0.1);
    EXPECT_EQ(left, 1);
    EXPECT_EQ(image.color().a, 1.0f);
    // A slower fade (the end of a meditation) and a scene that goes first.
    shell::FadeOutThen(
        image, [&] { ++left; }, 3);
    // At 2.9 of 3 seconds the callback is still due. Destroying the object and running to 3.4 must
    // leave the count at 1, because the callback goes with its image.
    harness().advance(2.9);
    EXPECT_EQ(left, 1);
    harness().world().destroy(object);
    harness().advance(0.5);
    EXPECT_EQ(left, 1);
}

} // namespace shell_test
