// The home scene: choosing a travel, starting it, the timer shortcut, the download and error panels,
// the newsletter veil and the fades.

#include "home_fixture.hpp"
#include "services/rating/rating_prompt.hpp"
#include "services/remote/remote_services.hpp"
#include "shell/screen_manager.hpp"

namespace home_test {

using shell::MainScene;
using shell::ScreenManager;

// ShowPanel() counts from 0 in order of presentation, whereas the ShowPanel_1 to ShowPanel_7
// operations count from 1.
TEST_F(HomeTest, EachStoneSelectsItsTravelHighlightsItsStoneAndSlidesInItsPanelAlone) {
    struct Row {
        int travel;
        const char* id;
        const char* action;
    };
    // The row's position is the presentation index and its first field the travel index. Row 0
    // holds travel 4, matching the fixture's table, where travel 4 has presentation number 1.
    const Row rows[] = {
        {4, kAmazon, "5th Travel Clicked"},
        {0, kHimalayas, "1st Travel Clicked"},
        {1, "59cbb5c5-d53f-4a24-9730-56b290e80d52", "2nd Travel Clicked"},
        {2, "436e470e-3910-4537-9186-a27fab8847a9", "3rd Travel Clicked"},
        {3, "349bfa81-95e6-4d5d-9c25-4423aab31e29", "4th Travel Clicked"},
        {5, "616a4e57-1212-4db9-ba97-5f1a163bd1ac", "Cosmoso 6th Travel Clicked"},
        {6, "1cfa6f4b-0406-480c-b68b-898050167f43", "Deep North 7th Travel Clicked"},
    };
    MainScene& home = openHome();
    auto& game = core::GameManager::Instance();
    // No frame runs inside the loop, so selection, highlight and panels must all be settled within
    // the call. From the second pass on, a selection is already in place, which tests that the
    // former stone and panel are released.
    for (int p = 0; p < 7; ++p) {
        const Row& row = rows[p];
        home.ShowPanel(p);
        EXPECT_EQ(game.m_currentSelectedTravel, row.travel) << p;
        EXPECT_EQ(game.m_currentSelectedTravelId, row.id) << p;
        EXPECT_EQ(reports("event", row.action), 1) << p;
        EXPECT_EQ(home.currentSelectedStone(), &stone(row.travel)) << p;
        for (int t = 0; t < 7; ++t) {
            EXPECT_EQ(stone(t).selected, t == row.travel) << p << " stone " << t;
        }
        EXPECT_EQ(home.currentTravelPanel(), &panel(p)) << p;
        for (int q = 0; q < 7; ++q) {
            EXPECT_EQ(panel(q).shown, q == p) << p << " panel " << q;
            // Only the panel in view takes clicks and the keyboard focus.
            EXPECT_EQ(component<engine::Button>("Start" + std::to_string(q + 1)).interactable, q == p);
        }
    }
    // Seven selections later the screen has still been reported once: choosing a travel is an
    // event, not a new view.
    EXPECT_EQ(reports("screen-view", "Main Scene"), 1);
}

// Goes through the button's click operation instead of calling the controller. Stones cannot be
// pressed until the advice ends at four seconds, hence the wait. The single stop on Stone4 comes
// from the second tap, which moves the selection to Stone0.
TEST_F(HomeTest, TouchingTheFirstStoneOnScreenSelectsTheAmazon) {
    core::GameManager::Instance().init();
    core::GameManager::Instance().set_m_isEmailSend(true); // no invitation over the stones
    openHome();
    harness().advance(4.2); // the advice is over
    ASSERT_TRUE(harness().tap("Stone4"));
    EXPECT_EQ(core::GameManager::Instance().m_currentSelectedTravel, 4);
    EXPECT_EQ(reports("event", "5th Travel Clicked"), 1);
    EXPECT_TRUE(stone(4).selected);
    ASSERT_TRUE(harness().tap("Stone0"));
    EXPECT_FALSE(stone(4).selected);
    EXPECT_EQ(stone(4).stops, 1);
    EXPECT_TRUE(stone(0).selected);
}

// A first half that is still downloading does not hold the user on the home scene: the map is
// requested and the loading scene does the waiting.
TEST_F(HomeTest, StartingATravelFadesOutSetsItsAudioStateAndOpensItsMapThroughTheLoadingScene) {
    setNetwork(true);
    MainScene& home = openHome();
    data(kAmazon).m_dlcAmorceState = content::DlcState::E_LOADING; // a download already under way
    // Lets the fade-in finish, so that an active Fade after ShowTravel_1() can only be the
    // fade-out.
    harness().advance(1);
    home.ShowPanel_1();
    home.ShowTravel_1();
    EXPECT_FALSE(panel(0).shown); // slid out as the scene leaves
    EXPECT_EQ(switches("Switch_Situation_Voyage", "Etat_1er_Voyage"), 1);
    EXPECT_TRUE(active("Fade"));
    harness().advance(0.1);
    EXPECT_EQ(activeScene(), "MainScene"); // still fading
    // Together with the check at 0.1 seconds this places the scene change between 0.1 and 0.3
    // seconds after the press. The seven seconds allowed further down cover the loading title's
    // six.
    ASSERT_TRUE(runUntilScene("LoadingScene", 0.2));
    EXPECT_EQ(ScreenManager::Instance().m_sceneToLoad, "MapScene5");
    EXPECT_EQ(ScreenManager::Instance().m_previousScene, "MainScene");
    EXPECT_EQ(MainScene::Instance(), nullptr);                   // gone with its scene
    data(kAmazon).m_dlcAmorceState = content::DlcState::E_READY; // and now done
    ASSERT_TRUE(runUntilScene("MapScene5", 7));
}

// The map follows the selected travel, not the number of the start button: ShowPanel_3 selects
// travel 1, whose map is MapScene2, and ShowTravel_6 leaves that as it is. The button decides the
// audio state, which differs from that of ShowTravel_1.
TEST_F(HomeTest, TheOtherStartButtonsSetTheIntermediateStateOnTheTravelSelectedLast) {
    setNetwork(true);
    MainScene& home = openHome();
    home.ShowPanel_3(); // the Sahara
    home.ShowTravel_6();
    EXPECT_EQ(switches("Switch_Situation_Voyage", "Etat_Intermediaire_Voyage"), 1);
    ASSERT_TRUE(runUntilScene("LoadingScene", 1));
    EXPECT_EQ(ScreenManager::Instance().m_sceneToLoad, "MapScene2");
}

// The first press sets a half-second inhibition, and the second tap falls 0.1 seconds into it.
// Were it let through, the audio state would be set a second time and the count of switches would
// be 2.
TEST_F(HomeTest, TwoTapsOnAStartButtonOpenTheMapOnce) {
    setNetwork(true);
    MainScene& home = openHome();
    data(kAmazon).m_dlcAmorceState = content::DlcState::E_READY;
    home.ShowPanel_1();
    home.ShowTravel_1();
    EXPECT_FLOAT_EQ(home.inhibitionTimer(), 0.5f);
    harness().advance(0.1);
    home.ShowTravel_1();
    ASSERT_TRUE(runUntilScene("LoadingScene", 1));
    harness().advance(0.3);
    EXPECT_EQ(posted("4012024604"), 1); // one loading scene
    EXPECT_EQ(switches("Switch_Situation_Voyage", "Etat_1er_Voyage"), 1);
    EXPECT_EQ(ScreenManager::Instance().m_previousScene, "MainScene");
}

// The travel's full package is loading, so the press shows its progress and leaves everything else
// alone: no audio state is set, and the inhibition timer stays at -1, so the buttons are not
// blocked.
TEST_F(HomeTest, AFullPackageComingDownOpensTheDownloadPanelInsteadOfTheMap) {
    setNetwork(true);
    MainScene& home = openHome();
    home.ShowPanel_2();
    data(kHimalayas).m_dlcFullState = content::DlcState::E_LOADING;
    home.ShowTravel_2();
    auto& download = component<FakeDownloadPanel>("DownloadPanel");
    ASSERT_EQ(download.shownFor.size(), 1u);
    EXPECT_EQ(download.shownFor[0], kHimalayas);
    EXPECT_TRUE(active("DownloadPanel"));
    EXPECT_FLOAT_EQ(home.inhibitionTimer(), -1);
    EXPECT_EQ(switches("Switch_Situation_Voyage", "Etat_Intermediaire_Voyage"), 0);
    // Longer than the fade-out, so a scene change started by the press would have shown by now.
    harness().advance(1);
    EXPECT_EQ(activeScene(), "MainScene");
}

// SetUp has switched the network off and no package is ready. The refusal comes before the
// departure steps: the travel panel stays in view and the audio state is untouched.
TEST_F(HomeTest, OfflineWithoutTheFirstHalfShowsTheErrorPanelAndStays) {
    MainScene& home = openHome();
    home.ShowPanel_1();
    home.ShowTravel_1();
    EXPECT_TRUE(active("ErrorPanel"));
    EXPECT_TRUE(panel(0).shown);
    EXPECT_EQ(switches("Switch_Situation_Voyage", "Etat_1er_Voyage"), 0);
    harness().advance(1);
    EXPECT_EQ(activeScene(), "MainScene");
    home.HideErrorManagementPanel();
    EXPECT_FALSE(active("ErrorPanel"));
}

// The flag is set ahead of the load, as the loading scene leaves it after losing the network. The
// home scene clears it when it shows the panel, so the next visit opens without one.
TEST_F(HomeTest, TheNetworkErrorFlagShowsTheErrorPanelOnceAtTheNextStart) {
    core::GameManager::Instance().m_showNetworkErrorPanel = true;
    openHome();
    EXPECT_TRUE(active("ErrorPanel"));
    EXPECT_FALSE(core::GameManager::Instance().m_showNetworkErrorPanel);
    ASSERT_TRUE(harness().loadScene("OtherScene"));
    openHome();
    EXPECT_FALSE(active("ErrorPanel"));
}

// The first fade-in ends between 0.6 and 0.8 seconds, the later one within 0.17. Both use the same
// Fade object, which is deactivated at the end so that it no longer counts as active.
TEST_F(HomeTest, TheFadeInTakesLongerOnTheFirstShowingOfTheRun) {
    openHome();
    EXPECT_TRUE(active("Fade"));
    harness().advance(0.6);
    EXPECT_TRUE(active("Fade"));
    harness().advance(0.2);
    EXPECT_FALSE(active("Fade"));
    EXPECT_EQ(engine::Platform::sleepTimeout(), engine::SleepTimeout::SystemSetting);

    ASSERT_TRUE(harness().loadScene("OtherScene"));
    MainScene& again = openHome();
    EXPECT_FALSE(again.isFirstLaunch());
    EXPECT_TRUE(active("Fade"));
    harness().advance(0.17);
    EXPECT_FALSE(active("Fade"));
}

// The target is set within the call itself, and the 0.05 seconds allowed for the loading scene are
// less than a fade-out takes.
TEST_F(HomeTest, TheTimerShortcutOpensTheTimerSceneAtOnceWhenNothingDownloads) {
    MainScene& home = openHome();
    home.OnUloTimerClicked();
    EXPECT_EQ(ScreenManager::Instance().m_sceneToLoad, "UloTimerScene"); // no fade first
    ASSERT_TRUE(runUntilScene("LoadingScene", 0.05));
    ASSERT_TRUE(runUntilScene("UloTimerScene", 1));
}

// The panel is for the package being downloaded, which need not belong to the selected travel.
TEST_F(HomeTest, TheTimerShortcutShowsThePanelOfThePackageThatIsComingDown) {
    MainScene& home = openHome();
    home.ShowPanel_2(); // the Himalayas selected, a timer soundscape downloading
    auto& dlc = content::DLCManager::Instance();
    dlc.m_currentlyDownloadedDlcId = kTimerSahara1;
    data(kTimerSahara1).m_dlcFullState = content::DlcState::E_LOADING;
    EXPECT_EQ(MainScene::DownloadingDlcId(), kTimerSahara1);
    home.OnUloTimerClicked();
    auto& download = component<FakeDownloadPanel>("DownloadPanel");
    ASSERT_EQ(download.shownFor.size(), 1u);
    EXPECT_EQ(download.shownFor[0], kTimerSahara1);
    harness().advance(0.5);
    EXPECT_EQ(activeScene(), "MainScene");

    // The last download started is done while an earlier one still runs: that one is shown.
    data(kTimerSahara1).m_dlcFullState = content::DlcState::E_READY;
    // m_currentlyDownloadedDlcId still names the timer package, but that one is ready, so the
    // search goes on to a package that is really loading. A first half under way counts as much as
    // a full download.
    data(kHimalayas).m_dlcAmorceState = content::DlcState::E_LOADING;
    home.OnUloTimerClicked();
    ASSERT_EQ(download.shownFor.size(), 2u);
    EXPECT_EQ(download.shownFor[1], kHimalayas);
}

// Closing resets both states to E_NONE, so nothing counts as downloading any more. The panel is
// switched off through its object and its own Hide() is not called, which the count of 0 at the
// end holds fast.
TEST_F(HomeTest, ClosingTheDownloadPanelStopsBothHalvesForGoodWithoutPressingAPendingPlay) {
    setNetwork(true);
    MainScene& home = openHome();
    home.ShowPanel_2();
    auto& dlc = content::DLCManager::Instance();
    dlc.m_currentlyDownloadedDlcId = kHimalayas;
    data(kHimalayas).m_dlcAmorceState = content::DlcState::E_LOADING;
    data(kHimalayas).m_dlcFullState = content::DlcState::E_LOADING;
    home.ShowTravel_2();
    ASSERT_TRUE(active("DownloadPanel"));
    home.HideDownladTravelPackagePanel();
    EXPECT_FALSE(active("DownloadPanel"));
    EXPECT_EQ(data(kHimalayas).m_dlcAmorceState, content::DlcState::E_NONE);
    EXPECT_EQ(data(kHimalayas).m_dlcFullState, content::DlcState::E_NONE);
    EXPECT_FALSE(dlc.IsSomethingDownloading());
    EXPECT_EQ(component<FakeDownloadPanel>("DownloadPanel").hides, 0);
}

// On a second visit the veil would be down in any case, so ShowEmailPanelAtStart() is called
// outright: with the address sent, it must do nothing.
TEST_F(HomeTest, TheNewsletterVeilIsUpFromCreationOnlyWhileTheAddressWasNeverSent) {
    openHome();
    EXPECT_TRUE(active("EmailVeil"));
    EXPECT_FALSE(active("Invitation"));

    core::GameManager::Instance().set_m_isEmailSend(true);
    ASSERT_TRUE(harness().loadScene("OtherScene"));
    MainScene& home = openHome();
    EXPECT_FALSE(active("EmailVeil"));
    home.ShowEmailPanelAtStart();
    EXPECT_FALSE(active("EmailVeil"));
}

// Code that runs outside the home scene has to expect a null Instance().
TEST_F(HomeTest, TheInstanceIsAbsentOnceTheHomeSceneIsGone) {
    openHome();
    EXPECT_NE(MainScene::Instance(), nullptr);
    ASSERT_TRUE(harness().loadScene("OtherScene"));
    harness().frame();
    EXPECT_EQ(MainScene::Instance(), nullptr);
}

// The listener object is not part of the scene text, so finding it shows that it was created while
// the home scene started.
TEST_F(HomeTest, TheHomeSceneStartsTheSharedServices) {
    openHome();
    EXPECT_TRUE(core::GameManager::Instance().IsInit());
    EXPECT_TRUE(content::DLCManager::Instance().m_isInit);
    EXPECT_NE(harness().find("SoundListener"), nullptr);
    EXPECT_EQ(engine::Time::targetFrameRate(), 60);
}

// The check is replaced before the home scene opens, because opening it starts the services.
TEST_F(HomeTest, TheRemoteServicesStartOnceAndTheirHandleReachesTheHomeOnTheMainThread) {
    auto& remote = services::remote::RemoteServices::Instance();
    remote.setCheckForTesting([](const services::remote::RemoteServicesConfig&) {
        return services::remote::DependencyAnswer{services::remote::DependencyStatus::Available, ""};
    });
    MainScene& home = openHome();
    EXPECT_TRUE(remote.started());
    remote.waitForCheck(); // the check runs on a thread of its own, in real time, not on the virtual clock
    // The finished check is not enough by itself: frames have to run before the handle is handed
    // over on the main thread.
    ASSERT_TRUE(harness().runUntil([&] { return home.m_remoteServicesApp != nullptr; }, 2));
    EXPECT_EQ(home.m_remoteServicesApp, remote.DefaultInstance());
    EXPECT_EQ(reports("login"), 1);
    // The services outlive the scene. A new home scene has the handle after its first frame, and
    // no second login is reported.
    ASSERT_TRUE(harness().loadScene("OtherScene"));
    MainScene& again = openHome();
    EXPECT_EQ(again.m_remoteServicesApp, remote.DefaultInstance()); // the same handle, at once
    harness().advance(1);
    EXPECT_EQ(reports("login"), 1);
}

// A failed dependency check leaves the home scene running without a handle and without a login
// report, so users of m_remoteServicesApp must allow for null.
TEST_F(HomeTest, UnavailableRemoteServicesLeaveTheHandleEmpty) {
    services::remote::RemoteServices::Instance().setCheckForTesting(
        [](const services::remote::RemoteServicesConfig&) {
            return services::remote::DependencyAnswer{services::remote::DependencyStatus::UnavailableMissing,
                                                      "none"};
        });
    MainScene& home = openHome();
    harness().advance(1);
    EXPECT_EQ(home.m_remoteServicesApp, nullptr);
    EXPECT_EQ(reports("login"), 0);
}

TEST_F(HomeTest, TheRatingPromptGetsItsChanceWhenTheFadeInEnds) {
    openHome();
    auto& prompt = services::rating::RatingPrompt::Instance();
    harness().advance(0.5);
    EXPECT_FALSE(prompt.record().firstChanceAt.has_value());
    harness().advance(0.4);
    EXPECT_TRUE(prompt.record().firstChanceAt.has_value());
}

// The veil is already up at the first showing, so it is taken down first; what is seen afterwards
// is then the work of ShowNewsletterInvitation(). Its opacity is the same 164 of 255 as when the
// invitation opens by itself.
TEST_F(HomeTest, TheMenuEntriesOpenTheInformationSceneAndTheNewsletterInvitation) {
    MainScene& home = openHome();
    home.HideEmailPanel();
    home.ShowNewsletterInvitation();
    EXPECT_TRUE(active("Invitation"));
    EXPECT_TRUE(active("EmailVeil"));
    EXPECT_NEAR(component<engine::Image>("EmailVeil").color().a * 255, 164, 0.01);
    home.OnInformationClicked();
    EXPECT_EQ(ScreenManager::Instance().m_sceneToLoad, "InformationScene");
}

} // namespace home_test
