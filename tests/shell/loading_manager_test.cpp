// The loading scene: titles, percentage, the timer case and the network lost while waiting.

#include "services/sound.hpp"
#include "shell_fixture.hpp"

namespace shell_test {

using shell::LoadingPercentageText;
using shell::ScreenManager;

// The fraction is dropped, not rounded: 37.9 shows 37 and 99.99 still shows 99, so 100 appears
// only when the download is complete. The percent sign belongs to the advice text, which is why
// the expected numbers stand without it.
TEST(LoadingPercentage, TruncatesToAWholeNumberBeforeTheAdvice) {
    const std::string advice =
        "%\n\nWifi connection recommended.\n\nThe download can take up to\n5 minutes the first time.";
    const std::pair<float, const char*> cases[] = {{37.9f, "37"}, {0, "0"}, {99.99f, "99"}, {100, "100"}};
    for (const auto& [percent, shown] : cases) {
        EXPECT_EQ(LoadingPercentageText(percent), shown + advice) << percent;
    }
}

// A first half that is ready leaves nothing to wait for but the title's six seconds, long enough
// to watch the titles go round once.
TEST_F(ShellTest, TitlesTurnEverySecondAndThePercentageStaysEmptyWhileNothingLoads) {
    selectTravel(0, kHimalayas);
    ASSERT_TRUE(harness().loadScene("MainScene"));
    ScreenManager::Instance().LoadMapScene();
    data(kHimalayas).m_dlcAmorceState = content::DlcState::E_READY; // 6 s of title
    harness().frame();
    auto* manager = loading();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->m_titleText->text(), manager->m_titles[0]);
    // The extra tenth keeps every check clear of the moment of change: 1.1, 2.1 and 3.1 seconds
    // fall inside the second, third and fourth turn. The fourth is back at title 0, so the cycle
    // has three titles.
    harness().advance(1.1);
    EXPECT_EQ(manager->m_titleText->text(), manager->m_titles[1]);
    harness().advance(1.0);
    EXPECT_EQ(manager->m_titleText->text(), manager->m_titles[2]);
    harness().advance(1.0);
    EXPECT_EQ(manager->m_titleText->text(), manager->m_titles[0]);
    EXPECT_EQ(manager->m_percentageText->text(), "");
    EXPECT_EQ(posted("4012024604"), 1);
}

// The state and progress are written by hand, so the download moves only when the test says so.
// The two progress values differ on purpose: seeing 37 and not 80 shows that the map's wait reads
// the first half, not the full package.
TEST_F(ShellTest, ThePercentageFollowsTheFirstHalfBeingDownloaded) {
    setNetwork(true);
    selectTravel(0, kHimalayas);
    auto& travel = data(kHimalayas);
    travel.m_dlcAmorceState = content::DlcState::E_LOADING; // a download already under way
    travel.m_amorceDowloadProgress = 37.9f;
    travel.m_fullDowloadProgress = 80;
    ASSERT_TRUE(harness().loadScene("MainScene"));
    ScreenManager::Instance().LoadMapScene();
    harness().advance(0.5);
    ASSERT_EQ(activeScene(), "LoadingScene");
    EXPECT_EQ(loading()->m_percentageText->text(), LoadingPercentageText(37.9f));
    // Done: the title still keeps its six seconds, then the map opens.
    travel.m_dlcAmorceState = content::DlcState::E_READY;
    // About 4.5 seconds have passed by now, short of the six, so the loading scene must still be
    // there although the first half is ready. The two seconds allowed next take it past six.
    harness().advance(4);
    EXPECT_EQ(activeScene(), "LoadingScene");
    ASSERT_TRUE(runUntilScene("MapScene", 2));
}

// A single frame without network is enough to put the state back to E_NONE and raise the error
// flag. The flag travels in GameManager because the home scene, which shows the panel, is not
// loaded yet.
TEST_F(ShellTest, NetworkLostDuringTheFirstHalfSendsTheUserHomeWithTheErrorPanel) {
    setNetwork(true);
    selectTravel(0, kHimalayas);
    data(kHimalayas).m_dlcAmorceState = content::DlcState::E_LOADING;
    ASSERT_TRUE(harness().loadScene("MainScene"));
    ScreenManager::Instance().LoadMapScene();
    harness().advance(0.5);
    ASSERT_EQ(activeScene(), "LoadingScene");
    setNetwork(false);
    harness().frame();
    EXPECT_EQ(data(kHimalayas).m_dlcAmorceState, content::DlcState::E_NONE);
    EXPECT_TRUE(core::GameManager::Instance().m_showNetworkErrorPanel);
    ASSERT_TRUE(runUntilScene("MainScene", 2));
    EXPECT_EQ(ScreenManager::Instance().m_sceneToLoad, "MainScene");
}

// Opened from the timer scene, a travel's drawings library may lack the first half it comes with: the
// loading scene fetches it as for a map, and a network lost meanwhile sends the user home.
TEST_F(ShellTest, TheDrawingsLibraryFromTheTimerWaitsForItsTravelsFirstHalf) {
    // The second pass starts over from a fresh E_LOADING, since the first ended with the package
    // ready.
    for (const bool networkLost : {false, true}) {
        setNetwork(true);
        selectTravel(0, kHimalayas);
        data(kHimalayas).m_dlcAmorceState = content::DlcState::E_LOADING;
        data(kHimalayas).m_amorceDowloadProgress = 37.9f;
        ASSERT_TRUE(harness().loadScene("UloTimerScene"));
        auto& screens = ScreenManager::Instance();
        // The harness loads the scene directly, without ScreenManager, so the test itself records
        // the timer scene as the one the user is in. The timer tests below do the same.
        screens.m_sceneToLoad = "UloTimerScene";
        screens.LoadDrawingsLibraryScene();
        harness().advance(1);
        ASSERT_EQ(activeScene(), "LoadingScene");
        EXPECT_TRUE(loading()->isAmorceOnly);
        EXPECT_EQ(loading()->m_percentageText->text(), LoadingPercentageText(37.9f));
        if (networkLost) {
            setNetwork(false);
            ASSERT_TRUE(runUntilScene("MainScene", 3));
            EXPECT_TRUE(core::GameManager::Instance().m_showNetworkErrorPanel);
        } else {
            data(kHimalayas).m_dlcAmorceState = content::DlcState::E_READY;
            ASSERT_TRUE(runUntilScene("DrawingsLibraryScene", 7));
        }
    }
}

// In the timer case the percentage is the timer package's, and a full download that fails with the
// network up ends the wait and goes back to the timer scene.
TEST_F(ShellTest, TimerMeditationWaitsForItsPackageAndShowsItsProgress) {
    // The travel is also loading, at 10 percent, to show that it is ignored here: the text must
    // come from the timer's 42.5, shown as 42.
    setNetwork(true);
    selectTravel(0, kHimalayas);
    data(kHimalayas).m_dlcAmorceState = content::DlcState::E_LOADING;
    data(kHimalayas).m_amorceDowloadProgress = 10;
    data(kHimalayas).m_fullDowloadProgress = 10;
    core::GameManager::Instance().m_currentSelectedTimerId = kTimerSahara1;
    auto& timer = data(kTimerSahara1);
    timer.m_dlcFullState = content::DlcState::E_LOADING;
    timer.m_fullDowloadProgress = 42.5f;
    ASSERT_TRUE(harness().loadScene("UloTimerScene"));
    auto& screens = ScreenManager::Instance();
    screens.m_sceneToLoad = "UloTimerScene";
    screens.LoadUloTimerMeditationScene();
    harness().advance(0.5);
    ASSERT_EQ(activeScene(), "LoadingScene");
    EXPECT_FALSE(loading()->isAmorceOnly);
    EXPECT_FALSE(loading()->m_assetShownMainToMap->activeSelf());
    EXPECT_EQ(loading()->m_percentageText->text(), LoadingPercentageText(42.5f));
    // Falling back from E_LOADING to E_NONE with the network still up is how a failed download
    // looks to the loading scene.
    timer.m_dlcFullState = content::DlcState::E_NONE;
    ASSERT_TRUE(runUntilScene("UloTimerScene", 1));
    EXPECT_EQ(screens.m_sceneToLoad, "UloTimerScene");
}

// With no timer selected there is no package to wait for, and the title's six seconds do not apply
// either: the meditation scene opens in under 0.3 seconds. The loading scene is still passed
// through, as its one sound post shows.
TEST_F(ShellTest, TimerMeditationWithoutATimerGoesStraightOn) {
    ASSERT_TRUE(harness().loadScene("UloTimerScene"));
    auto& screens = ScreenManager::Instance();
    screens.m_sceneToLoad = "UloTimerScene";
    screens.LoadUloTimerMeditationScene();
    const double started = engine::Time::time();
    ASSERT_TRUE(runUntilScene("UloTimerMeditationScene", 1));
    EXPECT_LT(engine::Time::time() - started, 0.3);
    EXPECT_EQ(posted("4012024604"), 1);
}

// The state is reset and the error flag raised as for a travel, but the way back differs: a timer
// download returns to the timer scene, a travel's first half to the home scene.
TEST_F(ShellTest, NetworkLostDuringATimerDownloadReturnsToTheTimerScene) {
    setNetwork(true);
    core::GameManager::Instance().m_currentSelectedTimerId = kTimerSahara1;
    data(kTimerSahara1).m_dlcFullState = content::DlcState::E_LOADING;
    ASSERT_TRUE(harness().loadScene("UloTimerScene"));
    auto& screens = ScreenManager::Instance();
    screens.m_sceneToLoad = "UloTimerScene";
    screens.LoadUloTimerMeditationScene();
    harness().advance(0.5);
    setNetwork(false);
    ASSERT_TRUE(runUntilScene("UloTimerScene", 2));
    EXPECT_EQ(data(kTimerSahara1).m_dlcFullState, content::DlcState::E_NONE);
    EXPECT_TRUE(core::GameManager::Instance().m_showNetworkErrorPanel);
}

// The timer scene is requested just to get the loading scene running. Each change of focus is
// given a frame before the audio is looked at.
TEST_F(ShellTest, TheLoadingSceneSuspendsTheAudioWithoutFocus) {
    ASSERT_TRUE(harness().loadScene("MainScene"));
    ScreenManager::Instance().LoadUloTimerScene();
    harness().frame();
    harness().app().notifyFocus(false);
    harness().frame();
    EXPECT_TRUE(audio_->suspended());
    harness().app().notifyFocus(true);
    harness().frame();
    EXPECT_FALSE(audio_->suspended());
}

} // namespace shell_test
