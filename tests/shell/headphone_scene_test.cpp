// The headphone advice: four seconds, then the home scene through the loading scene.

#include "home_fixture.hpp"
#include "shell/screen_manager.hpp"

namespace home_test {

TEST_F(HomeTest, TheHeadphoneAdviceRequestsTheHomeSceneAfterFourSecondsAndItsFades) {
    ASSERT_TRUE(harness().loadScene("HeadphoneScene"));
    const double started = engine::Time::time();
    harness().frame();
    EXPECT_EQ(reports("screen-view", "Headphone Scene"), 1);
    EXPECT_EQ(engine::Platform::sleepTimeout(), engine::SleepTimeout::NeverSleep);
    EXPECT_TRUE(core::GameManager::Instance().IsInit());
    harness().advance(0.2);
    EXPECT_FALSE(active("Fade"));
    // A touch does not shorten the advice.
    harness().tap(engine::Vec2{540, 960});
    harness().advance(3.7);
    EXPECT_EQ(activeScene(), "HeadphoneScene");
    EXPECT_FALSE(active("Fade"));
    ASSERT_TRUE(runUntilScene("LoadingScene", 1));
    EXPECT_NEAR(engine::Time::time() - started, 4.15, 0.05);
    EXPECT_EQ(shell::ScreenManager::Instance().m_sceneToLoad, "MainScene");
    // The loading scene opens home at once, waiting for no package; home restores the sleep setting.
    ASSERT_TRUE(runUntilScene("MainScene", 0.3));
    harness().frame();
    EXPECT_EQ(engine::Platform::sleepTimeout(), engine::SleepTimeout::SystemSetting);
}

} // namespace home_test
