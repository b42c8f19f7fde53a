// The veil of a long-running scene, and the focus rule of every scene.

#include "shell_fixture.hpp"

namespace shell_test {

namespace {

// Gives null when the loaded scene has no such component.
VeilScene* controller(engine::testing::Harness& h) {
    return h.world().findComponent<VeilScene>();
}

// Needs the veil to exist and to carry an Image, so call it only once the dark screen has been
// created.
float veilAlpha(const VeilScene& scene) {
    return scene.m_darkScreen->getComponent<engine::Image>()->color().a;
}

} // namespace

TEST_F(ShellTest, TheVeilComesAfterThreeMinutesAndLowersTheFrameRate) {
    ASSERT_TRUE(harness().loadScene("VeilScene"));
    auto* scene = controller(harness());
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(scene->m_darkScreen);
    EXPECT_EQ(scene->m_darkScreen->parent(), scene->m_canvas.get());
    EXPECT_FALSE(scene->m_darkScreen->activeSelf());
    // Touches do not put it off.
    harness().advance(90);
    harness().tap(engine::Vec2{540, 960});
    // With the 90 s before the tap this makes about 179.5 s, just short of the 180 s limit. Had
    // the tap restarted the count, the veil would not appear 0.6 s later.
    harness().advance(89.5);
    EXPECT_FALSE(scene->m_darkScreen->activeSelf());
    harness().advance(0.6);
    EXPECT_TRUE(scene->m_darkScreen->activeSelf());
    EXPECT_TRUE(scene->m_text_android->activeSelf());
    // Gives the fade time to finish; it ends at 0.8, so the scene stays faintly visible beneath.
    harness().advance(0.6);
    EXPECT_FLOAT_EQ(veilAlpha(*scene), 0.8f);
    EXPECT_EQ(engine::Time::targetFrameRate(), 10);
}

TEST_F(ShellTest, TwoQuickTapsOnTheVeilDismissItOnceAndTheNextComesThreeMinutesLater) {
    ASSERT_TRUE(harness().loadScene("VeilScene"));
    auto* scene = controller(harness());
    // One second beyond the limit leaves room for the veil to fade in fully before it is tapped.
    harness().advance(181);
    ASSERT_EQ(engine::Time::targetFrameRate(), 10);
    ASSERT_TRUE(harness().tap("DarkScreen"));
    EXPECT_TRUE(scene->m_hideRequested);
    // The text goes at once, while the dark screen stays active until its fade is over.
    EXPECT_FALSE(scene->m_text_android->activeSelf());
    harness().advance(0.2);
    ASSERT_TRUE(harness().tap("DarkScreen"));
    harness().advance(0.2);
    EXPECT_TRUE(scene->m_darkScreen->activeSelf()); // still the first 0.5 s fade
    // About 0.7 s have now passed since the first tap, which is beyond the 0.5 s fade.
    harness().advance(0.3);
    EXPECT_FALSE(scene->m_darkScreen->activeSelf());
    EXPECT_FALSE(scene->m_showRequested);
    EXPECT_EQ(engine::Time::targetFrameRate(), 30);
    // The fade ended about 0.2 s ago, so a count restarted there is near 0.2, whereas one
    // restarted at the tap would be near 0.7.
    EXPECT_LT(scene->m_darkScreenTimer, 0.5f); // reset when the fade ended
    // Brings the new count to about 179.2 s, still short of 180; the next 1.5 s pass it.
    harness().advance(179);
    EXPECT_FALSE(scene->m_darkScreen->activeSelf());
    harness().advance(1.5);
    EXPECT_TRUE(scene->m_darkScreen->activeSelf());
}

TEST_F(ShellTest, TheDrawingActivityVeilsAfterNinetySecondsAndQuitsAfterThreeHundredTen) {
    ASSERT_TRUE(harness().loadScene("ActivityVeilScene"));
    auto* scene = controller(harness());
    harness().advance(89);
    EXPECT_FALSE(scene->m_darkScreen->activeSelf());
    harness().advance(1.5);
    EXPECT_TRUE(scene->m_darkScreen->activeSelf());
    // The total is now 308.5 s and the next step makes it 310.5. The quitting time therefore runs
    // from the start of the scene, not from the veil.
    harness().advance(218);
    EXPECT_FALSE(engine::Platform::quitRequested());
    harness().advance(2);
    EXPECT_TRUE(engine::Platform::quitRequested());
}

TEST_F(ShellTest, WithoutACanvasTheIdleRuleShowsNothing) {
    ASSERT_TRUE(harness().loadScene("NoCanvasScene"));
    auto* scene = controller(harness());
    ASSERT_NE(scene, nullptr);
    // Well past the 180 s at which a scene with a canvas shows its veil, yet the frame rate stays
    // at 60.
    harness().advance(200);
    EXPECT_FALSE(scene->m_darkScreen);
    EXPECT_FALSE(scene->m_showRequested);
    EXPECT_EQ(engine::Time::targetFrameRate(), 60);
}

TEST_F(ShellTest, EveryBaseSceneSuspendsTheAudioWhileInTheBackground) {
    ASSERT_TRUE(harness().loadScene("VeilScene"));
    harness().app().notifyFocus(false);
    // The focus change is checked after a frame has run, on the way out and on the way back.
    harness().frame();
    EXPECT_TRUE(audio_->suspended());
    harness().app().notifyFocus(true);
    harness().frame();
    EXPECT_FALSE(audio_->suspended());
}

} // namespace shell_test
