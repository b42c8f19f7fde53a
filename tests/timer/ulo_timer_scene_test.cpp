// The timer selection scene: the first timer at start, lengths, previews with and without the
// package's first half, the network lost and back during a preview, a stale preview routine, and
// play with and without the full package.

#include "content/panels/download_travel_package_panel.hpp"
#include "core/travels.hpp"
#include "engine/platform.hpp"
#include "engine/render/texture.hpp"
#include "journal/drawing_paths.hpp"
#include "map/hour_glass_btn.hpp"
#include "timer_fixture.hpp"

#include <chrono>
#include <filesystem>

using content::DlcState;
using content_test::Half;
using core::MediatationLength;

namespace timer_test {

namespace {

// The whole set, so that each length is also checked against the five hourglasses that must not be
// selected.
const char* const kHourglasses[] = {"Length10", "Length15", "Length20", "Length30", "Length40", "Length60"};

} // namespace

TEST_F(TimerTest, StartsOnTheBuiltInTimerAtTenMinutesWithoutPreview) {
    // Raised beforehand to show that opening the selection lowers it again.
    game().m_backFromTimerMeditationScene = true;
    timer::UloTimerScene* scene = openSelection();
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(scene->currentTimer(), nullptr);
    EXPECT_EQ(scene->currentTimer(), timerButton(1, 1));
    EXPECT_EQ(game().m_currentSelectedTimerStep, 0);
    EXPECT_EQ(game().m_currentSelectedTimerId, "");
    EXPECT_EQ(game().m_currentSoundPlayEventName, "Play_Timer_Voyage_01_01");
    EXPECT_EQ(game().m_mediationLength, MediatationLength::E_TEN_MINUTES);
    EXPECT_FALSE(game().m_backFromTimerMeditationScene);
    // The selection made by the scene itself stays silent, whereas choosing the same timer by hand
    // does play its preview.
    EXPECT_EQ(posted("Play_Timer_Preview_Voyage_01_01"), 0);
    EXPECT_EQ(scene->previewsWaiting(), 0);
}

TEST_F(TimerTest, EachLengthLeavesExactlyOneHourglassSelected) {
    timer::UloTimerScene* scene = openSelection();
    ASSERT_NE(scene, nullptr);
    // Ten minutes comes last because it is the starting length: placed first, its row would pass
    // even if the handler did nothing.
    const struct {
        void (timer::UloTimerScene::*handler)();
        const char* hourglass;
        MediatationLength length;
    } cases[] = {
        {&timer::UloTimerScene::OnSixtyMinSelected, "Length60", MediatationLength::E_SIXTY_MINUTES},
        {&timer::UloTimerScene::OnFifteenMinSelected, "Length15", MediatationLength::E_FIFTEEN_MINUTES},
        {&timer::UloTimerScene::OnTwentyMinSelected, "Length20", MediatationLength::E_TWENTY_MINUTES},
        {&timer::UloTimerScene::OnThirtyMinSelected, "Length30", MediatationLength::E_THIRTY_MINUTES},
        {&timer::UloTimerScene::OnFourtyMinSelected, "Length40", MediatationLength::E_FORTY_MINUTES},
        {&timer::UloTimerScene::OnTenMinSelected, "Length10", MediatationLength::E_TEN_MINUTES},
    };
    for (const auto& c : cases) {
        (scene->*c.handler)();
        EXPECT_EQ(game().m_mediationLength, c.length) << c.hourglass;
        for (const char* name : kHourglasses) {
            const auto* hourglass = object(name)->getComponent<map::HourGlassBtn>();
            EXPECT_EQ(hourglass->isSelected(), std::string(name) == c.hourglass)
                << c.hourglass << " / " << name;
        }
    }
}

TEST_F(TimerTest, APreviewWaitsForItsFirstHalfThenPlays) {
    // The two timers take different paths: one first half must be downloaded, the other is already
    // on the device.
    putInBucket(kSahara1, Half::Amorce);
    putOnDevice(kSahara2, Half::Amorce);
    ASSERT_NE(openSelection(), nullptr);

    select(2, 2); // first half on the device: heard at once
    harness().frame();
    EXPECT_EQ(posted("Play_Timer_Preview_Voyage_02_02"), 1);

    select(2, 1); // first half in the bucket: heard once it is here
    // The previous preview stops as soon as another timer is chosen, without waiting for the new
    // one to be ready.
    EXPECT_EQ(posted("Stop_Timer_Preview_Voyage_02_02"), 1);
    EXPECT_EQ(posted("Play_Timer_Preview_Voyage_02_01"), 0);
    ASSERT_TRUE(runUntil([&] { return posted("Play_Timer_Preview_Voyage_02_01") > 0; }));
    EXPECT_TRUE(dlc().IsDlcAmorceReady(kSahara1));
    // Travel 2, soundscape 1 is step (2 - 1) * 6 + (1 - 1) = 6.
    EXPECT_EQ(game().m_currentSelectedTimerStep, 6);
    EXPECT_EQ(game().m_currentSelectedTimerId, kSahara1);
}

TEST_F(TimerTest, APreviewWaitingOfflineAsksAgainWhenTheNetworkReturns) {
    putInBucket(kSahara1, Half::Amorce);
    timer::UloTimerScene* scene = openSelection();
    ASSERT_NE(scene, nullptr);
    // The network goes before the timer is chosen, so the first request is already made offline.
    setNetwork(false);
    select(2, 1);
    harness().advance(3);
    // No download is left pending or failed, yet the routine keeps waiting, as the count of 1
    // below shows.
    EXPECT_EQ(dlc().getAmorceDlcState(kSahara1), DlcState::E_NONE);
    EXPECT_EQ(posted("Play_Timer_Preview_Voyage_02_01"), 0);
    EXPECT_EQ(scene->previewsWaiting(), 1);

    setNetwork(true);
    // The timer is not chosen again: the waiting routine itself has to notice the network and ask
    // once more.
    ASSERT_TRUE(runUntil([&] { return posted("Play_Timer_Preview_Voyage_02_01") > 0; }));
    // Exactly one, so the time spent offline must not pile up previews that all play on return.
    EXPECT_EQ(posted("Play_Timer_Preview_Voyage_02_01"), 1);
    EXPECT_EQ(scene->previewsWaiting(), 0);
}

TEST_F(TimerTest, APreviewWhoseDownloadFailsEndsWithoutPlaying) {
    timer::UloTimerScene* scene = openSelection(); // nothing in the bucket
    ASSERT_NE(scene, nullptr);
    select(2, 1);
    // A failed download must end the wait too; a routine that stayed would keep this count above
    // zero until the time limit.
    ASSERT_TRUE(runUntil([&] { return scene->previewsWaiting() == 0; }));
    EXPECT_EQ(posted("Play_Timer_Preview_Voyage_02_01"), 0);
    EXPECT_EQ(logCount("No preview for timer"), 1);
}

TEST_F(TimerTest, ALateRoutineNeverPlaysOverTheTimerChosenSince) {
    putInBucket(kSahara1, Half::Amorce);
    timer::UloTimerScene* scene = openSelection();
    ASSERT_NE(scene, nullptr);
    select(2, 1);
    select(1, 1); // the built-in timer, previewed by its own routine at once
    // The stop is posted although this preview never started, since its first half was still on
    // the way.
    EXPECT_EQ(posted("Stop_Timer_Preview_Voyage_02_01"), 1);
    // Waits for both routines to finish, so that a late preview would have had its chance to play
    // before the counts are read.
    ASSERT_TRUE(runUntil([&] { return scene->previewsWaiting() == 0; }));
    EXPECT_TRUE(dlc().IsDlcAmorceReady(kSahara1)); // fetched all the same
    EXPECT_EQ(posted("Play_Timer_Preview_Voyage_02_01"), 0);
    EXPECT_EQ(posted("Play_Timer_Preview_Voyage_01_01"), 1);
}

TEST_F(TimerTest, TheBuiltInTimerCountsDownAtOnceAndLeavesOnce) {
    timer::UloTimerScene* scene = openSelection();
    ASSERT_NE(scene, nullptr);
    scene->OnClick();
    EXPECT_TRUE(scene->m_isPlayBtnClicked);
    EXPECT_FALSE(object("PlayButton")->activeSelf());
    EXPECT_TRUE(object("ClickDisabledPanel")->activeSelf());
    EXPECT_EQ(posted("Stop_MUS_1MM_Ecran_Principal"), 1);
    // The countdown writes its text during a frame, not within OnClick().
    harness().frame();
    EXPECT_EQ(object("Countdown")->getComponent<engine::Text>()->text(), "5");
    // The 6 s limit has to hold the whole countdown from 5.
    ASSERT_TRUE(runUntil([&] { return requestedScene() == "UloTimerMeditationScene"; }, 6));
    // The extra second gives a repeated start time to show up in the log count below.
    harness().advance(1); // the active fade image blocks a second start
    EXPECT_EQ(logCount("Himalaya current timer step 0"), 1);
}

TEST_F(TimerTest, PlayWithoutTheFullPackageDownloadsItThenCountsDown) {
    // The preview needs only the first half, but play needs the full package, so the bucket holds
    // both.
    putInBucket(kSahara1, Half::Amorce);
    putInBucket(kSahara1, Half::Full);
    timer::UloTimerScene* scene = openSelection();
    ASSERT_NE(scene, nullptr);
    select(2, 1);
    scene->OnClick();
    auto* panel =
        object("DownloadTravelPackagePanel")->getComponent<content::panels::DownloadTravelPackagePanel>();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->object().activeSelf());
    EXPECT_EQ(panel->m_currentdlcId, kSahara1);
    // The click opens the panel and does not start the countdown. The flag turns true later,
    // without a second click, once the download is done, and so serves as the signal to wait for.
    EXPECT_FALSE(scene->m_isPlayBtnClicked);
    ASSERT_TRUE(runUntil([&] { return scene->m_isPlayBtnClicked; }));
    EXPECT_FALSE(panel->object().activeSelf());
    ASSERT_TRUE(runUntil([&] { return requestedScene() == "UloTimerMeditationScene_Sahara"; }, 6));
    harness().advance(1);
    EXPECT_EQ(logCount("Sahara current timer step 6"), 1);
}

// Kept drawings of two travels, the newer one the Amazon's: the drawings control opens its library.
// Offline and without that travel's first half, the error panel shows instead and nothing is asked.
TEST_F(TimerTest, TheDrawingsControlOpensTheLibraryOfTheTravelPlayedLast) {
    ASSERT_NE(openSelection(), nullptr);
    EXPECT_FALSE(object("DrawingsButton")->activeSelf()) << "no drawing kept yet";
    // Closed before the drawings are made, so that the second opening looks at them afresh.
    closeScene();
    const auto data = engine::Platform::persistentDataPath();
    const auto now = std::filesystem::file_time_type::clock::now();
    const struct {
        int travel, step;
        // Write times are set by hand, an hour apart, because files saved in quick succession
        // could hardly be told apart by age.
        std::filesystem::file_time_type written;
    } kept[] = {{1, 3, now - std::chrono::hours(2)}, {4, 0, now - std::chrono::hours(1)}};
    for (const auto& k : kept) {
        // The record call below receives a travel and a path but no step, so the step goes into
        // the game state first.
        game().m_currentSelectedStep = k.step;
        const auto relative = journal::drawingRelativePath(k.travel, k.step, 0);
        std::filesystem::create_directories((data / relative).parent_path());
        engine::Texture::create(8, 8, {200, 180, 140, 255})->savePNG(data / relative);
        // Must follow savePNG, which would otherwise set the time back to now.
        std::filesystem::last_write_time(data / relative, k.written);
        game().addCurrentTravelStepActivityImage(k.travel, relative.string());
    }
    game().m_currentSelectedTravel = 1; // the travel opened last in this run is not what counts

    timer::UloTimerScene* scene = openSelection();
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(object("DrawingsButton")->activeSelf());
    setNetwork(false);
    scene->OnDrawingsLibraryClicked();
    EXPECT_TRUE(object("ErrorManagementPanel")->activeSelf());
    // Gives a wrongly started scene change time to appear before the check.
    harness().advance(1);
    EXPECT_NE(requestedScene(), "DrawingsLibraryScene5");
    // Hidden by hand, so the second attempt starts without the error panel.
    object("ErrorManagementPanel")->setActive(false);

    setNetwork(true);
    scene->OnDrawingsLibraryClicked();
    // Travels count from 0 here and library scenes from 1, so travel 4 leads to scene 5.
    ASSERT_TRUE(runUntil([&] { return requestedScene() == "DrawingsLibraryScene5"; }, 1));
    // Opening the library also moves the selection, from the 1 set above to the travel of the
    // newest drawing.
    EXPECT_EQ(game().m_currentSelectedTravel, 4);
    EXPECT_EQ(game().m_currentSelectedTravelId, core::TravelIdentifier(4));
    std::error_code ec;
    // The drawings lie in the persistent data folder, which the fixture's own TearDown does not
    // empty of them, so the test removes them itself.
    std::filesystem::remove_all(data / journal::ActivityScreenshotsRoot, ec);
}

} // namespace timer_test
