// Navigation: the two names a request keeps, the cases of the loading scene, and the fall-backs
// that never leave the user on the loading scene.

#include "shell_fixture.hpp"

namespace shell_test {

using shell::ScreenManager;
using shell::TypeOfScene;

TEST_F(ShellTest, ARequestKeepsTwoNamesAndGoesThroughTheLoadingScene) {
    ASSERT_TRUE(harness().loadScene("MainScene"));
    auto& screens = ScreenManager::Instance();
    screens.LoadUloTimerScene();
    // Both names and the type are set by the request itself, before the frame that brings up the
    // loading scene.
    EXPECT_EQ(screens.m_previousScene, "MainScene");
    EXPECT_EQ(screens.m_sceneToLoad, "UloTimerScene");
    EXPECT_EQ(screens.m_sceneType, TypeOfScene::E_ULO_TIMER_SCENE);
    harness().frame();
    EXPECT_EQ(activeScene(), "LoadingScene");
    // Any other request fades out at once (0.15 s) and opens the target.
    const double started = engine::Time::time();
    ASSERT_TRUE(runUntilScene("UloTimerScene", 1));
    // The clock was read once the loading scene was up, so this bounds the stay there, not the
    // whole request.
    EXPECT_LT(engine::Time::time() - started, 0.3);
    EXPECT_EQ(engine::Platform::quitRequested(), false);
}

// The first half is ready, so there is nothing to wait for, and coming from the meditation also
// drops the title. The map must open within 0.4 s, against six seconds from MainScene.
TEST_F(ShellTest, FromAMeditationBackToTheMapNeitherWaitsNorShowsATitle) {
    selectTravel(0, kHimalayas);
    data(kHimalayas).m_dlcAmorceState = content::DlcState::E_READY;
    ASSERT_TRUE(harness().loadScene("MyTravelMeditationScene"));
    auto& screens = ScreenManager::Instance();
    // The harness opened this scene without a request, so the test sets the navigator's last name
    // by hand.
    screens.m_sceneToLoad = "MyTravelMeditationScene";
    screens.LoadMapScene();
    harness().frame();
    ASSERT_NE(loading(), nullptr);
    EXPECT_FALSE(loading()->m_nameOfTravelArray[0]->activeSelf());
    EXPECT_FALSE(loading()->m_assetShownMainToMap->activeSelf());
    ASSERT_TRUE(runUntilScene("MapScene", 0.4));
}

TEST_F(ShellTest, TravelMapWithFirstHalfOnDeviceShowsItsTitleForSixSeconds) {
    selectTravel(0, kHimalayas);
    data(kHimalayas).m_dlcAmorceState = content::DlcState::E_READY;
    ASSERT_TRUE(harness().loadScene("MainScene"));
    ScreenManager::Instance().LoadMapScene();
    EXPECT_EQ(ScreenManager::Instance().m_sceneToLoad, "MapScene");
    harness().frame();
    auto* manager = loading();
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(manager->isAmorceOnly);
    // Entry 0 matches the index given to selectTravel; the other travel's title must stay off.
    EXPECT_TRUE(manager->m_nameOfTravelArray[0]->activeSelf());
    EXPECT_FALSE(manager->m_nameOfTravelArray[1]->activeSelf());
    EXPECT_TRUE(manager->m_assetShownMainToMap->activeSelf());
    EXPECT_EQ(engine::Time::targetFrameRate(), 60);
    // Still loading after 5.9 s, then at most 0.5 s more, so the map has to open at about six
    // seconds.
    harness().advance(5.9);
    EXPECT_EQ(activeScene(), "LoadingScene");
    ASSERT_TRUE(runUntilScene("MapScene", 0.5));
}

// After a failed first half the user is back where they came from, both names say so, and the next
// start of the travel waits for its first half again instead of opening a map that cannot load.
TEST_F(ShellTest, AFailedFirstHalfFallsBackAndTheNextStartWaitsAgain) {
    // The travel's state is not set to ready here, and the fixture has switched the network off,
    // so the first half cannot arrive.
    selectTravel(0, kHimalayas);
    ASSERT_TRUE(harness().loadScene("MainScene"));
    auto& screens = ScreenManager::Instance();
    // The second round starts from what the first failure left behind; a state wrongly kept as
    // ready would show up as isAmorceOnly being false.
    for (int attempt = 0; attempt < 2; ++attempt) {
        screens.LoadMapScene();
        harness().frame();
        ASSERT_NE(loading(), nullptr);
        EXPECT_TRUE(loading()->isAmorceOnly) << "attempt " << attempt;
        ASSERT_TRUE(runUntilScene("MainScene", 2)) << "attempt " << attempt;
        EXPECT_EQ(screens.m_sceneToLoad, "MainScene");
        EXPECT_EQ(screens.m_previousScene, "MainScene");
    }
}

// Starts from the scene that skips the wait when the first half is ready, to show that a missing
// half takes precedence over where the user came from.
TEST_F(ShellTest, AMapWhoseFirstHalfIsMissingIsWaitedForFromAnyScene) {
    selectTravel(0, kHimalayas);
    ASSERT_TRUE(harness().loadScene("MyTravelMeditationScene"));
    auto& screens = ScreenManager::Instance();
    screens.m_sceneToLoad = "MyTravelMeditationScene";
    screens.LoadMapScene();
    harness().frame();
    ASSERT_NE(loading(), nullptr);
    EXPECT_TRUE(loading()->isAmorceOnly);
    ASSERT_TRUE(runUntilScene("MyTravelMeditationScene", 2)); // no network: back where it was
}

struct RefusedCase {
    const char* target;
    const char* nameBefore; // the navigator's last name before the request
    const char* shown;      // where the user lands
};

class RefusedName : public ShellTest, public ::testing::WithParamInterface<RefusedCase> {};

// Sends a request that cannot be met and checks the landing scene, then that both names agree with
// it, so that a later request starts from where the user really is.
TEST_P(RefusedName, NeverStrandsTheUserOnTheLoadingScene) {
    const RefusedCase c = GetParam();
    ASSERT_TRUE(harness().loadScene("UloTimerScene"));
    auto& screens = ScreenManager::Instance();
    screens.m_sceneToLoad = c.nameBefore;
    screens.RequestSceneLoading(c.target, TypeOfScene::E_INFORMATION_SCENE);
    harness().frame();
    ASSERT_EQ(activeScene(), "LoadingScene");
    ASSERT_TRUE(runUntilScene(c.shown, 2)) << "on " << activeScene();
    EXPECT_EQ(screens.m_sceneToLoad, c.shown);
    EXPECT_EQ(screens.m_previousScene, c.shown);
    // Exactly one line: the refusal is reported once, not on each frame spent in the loading
    // scene.
    EXPECT_EQ(logLines("cannot be opened; back to \"" + std::string(c.shown) + "\""), 1);
    // One more second shows that the landing is final and no late load moves the user on.
    harness().advance(1);
    EXPECT_EQ(activeScene(), c.shown);
}

// An empty and an unknown target both go back to the last name. In the third case that name has no
// scene either, so the user lands on MainScene.
INSTANTIATE_TEST_SUITE_P(Cases, RefusedName,
                         ::testing::Values(RefusedCase{"", "UloTimerScene", "UloTimerScene"},
                                           RefusedCase{"NoSuchScene", "UloTimerScene", "UloTimerScene"},
                                           RefusedCase{"NoSuchScene", "GoneToo", "MainScene"}));

TEST_F(ShellTest, WithoutHomeTheLastShownSceneTakesTheUserBack) {
    // Removes the final fall-back for this test; the fixture's SetUp writes the file again for the
    // next one.
    std::filesystem::remove(content_ / "scenes" / "MainScene.scene.json");
    ASSERT_TRUE(harness().loadScene("UloTimerScene"));
    auto& screens = ScreenManager::Instance();
    // Target, last name and home now all fail to open, which leaves the scene last on screen.
    screens.m_sceneToLoad = "Gone";
    screens.RequestSceneLoading("AlsoGone", TypeOfScene::E_INFORMATION_SCENE);
    harness().frame();
    ASSERT_TRUE(runUntilScene("UloTimerScene", 2));
}

TEST_F(ShellTest, UnknownTravelAsksTheCatalogueAndFallsBack) {
    selectTravel(3, "not-a-travel");
    ASSERT_TRUE(harness().loadScene("MainScene"));
    ScreenManager::Instance().LoadMapScene();
    // An id the catalogue does not know gives an empty target, which then takes the same way back
    // as any refused name.
    EXPECT_EQ(ScreenManager::Instance().m_sceneToLoad, "");
    EXPECT_TRUE(harness().logged("Scene not found!"));
    ASSERT_TRUE(runUntilScene("MainScene", 2));
}

} // namespace shell_test
