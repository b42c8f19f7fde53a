/*
 * Follows a guided meditation from its start to its end, its stop or its bonus ending. At the
 * start the controller turns the progress record into audio switches and reports; afterwards it
 * advances its time with the audio, and the first of an end marker or a confirmed stop closes the
 * session. Later end signals must change nothing. Tests prepare the record and the selection
 * before opening a scene, because the switches are chosen at the start. Reports are kept across
 * scenes within a test, which lets several tests count an event over a series of replays.
 */
#include "meditation/meditation_scene.hpp"
#include "meditation/quit_meditation_panel.hpp"
#include "meditation/stop_meditation_ongoing.hpp"
#include "meditation_fixture.hpp"
#include "shell/screen_manager.hpp"

#include <gmock/gmock.h>

namespace meditation_test {
namespace {

using core::MediatationLength;
using core::TravelStepState;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

constexpr const char* TimeParameter = "Game_Parameter_Meditation_Current_Time";

// Reads the play counter of one length directly from the save data, with the enum value as the
// index. Both arguments must lie inside their arrays, since neither index is checked.
int playedLength(int travel, MediatationLength length) {
    return core::GameManager::Instance()
        .GetSaveContext()
        .m_travelSaveDataArray[static_cast<std::size_t>(travel)]
        .m_playedMeditationLengthArray[static_cast<std::size_t>(length)];
}

TEST_F(MeditationTest, TheSituationSwitchFollowsTheStepsLastPlay) {
    // A replay needs both a recorded play and a last duration above 120 s. So no plays with 900 s
    // is still a first time, as are three plays with 30 s, and 120.1 s is just enough.
    const struct {
        int playCount;
        float lastDuration;
        const char* state;
    } cases[] = {
        {0, 0, "Etat_1er_fois"},   {1, 120.0f, "Etat_1er_fois"}, {1, 120.1f, "Etat_rejoue"},
        {0, 900, "Etat_1er_fois"}, {3, 30, "Etat_1er_fois"},     {2, 900, "Etat_rejoue"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.playCount) + " plays, " + std::to_string(c.lastDuration) + " s");
        // Play counts only grow, so each case needs an empty record; otherwise the case with no
        // plays would inherit those before it.
        freshRecord();
        sound().clearCaptureLog();
        selectStep(2, 3);
        for (int i = 0; i < c.playCount; ++i) {
            game().IncrementTravelStepPlayCount(2, 3);
        }
        game().SetTravelStepLastPlayDuration(2, 3, c.lastDuration);
        openGuided();
        EXPECT_THAT(switchStates("Switch_Situation"), ElementsAre(c.state));
        closeScene();
    }
}

TEST_F(MeditationTest, TheTravelAndStepSwitchesTellWhereTheUserIs) {
    // The last state appears once the other travels, or the other steps, have been played. Five
    // other travels still give the intermediate state and six give "Etat_Dernier_Voyage"; five
    // steps give the intermediate state and six give "Etat_Derniere_Etape".
    const struct {
        int travelsWithAPlay; // travels 0 .. n-1 have their first step played (travel 6 aside)
        int stepsPlayedHere;  // steps of travel 6
        const char* travels;
        const char* steps;
    } cases[] = {
        {0, 0, "Etat_1er_Voyage", "Etat_1er_Etape"},
        {3, 0, "Etat_Intermediaire_Voyage", "Etat_1er_Etape"},
        {5, 5, "Etat_Intermediaire_Voyage", "Etat_Intermediaire_Etape"},
        {5, 6, "Etat_Intermediaire_Voyage", "Etat_Derniere_Etape"},
        {6, 7, "Etat_Dernier_Voyage", "Etat_Derniere_Etape"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.travels) + " " + c.steps);
        freshRecord();
        sound().clearCaptureLog();
        for (int t = 0; t < c.travelsWithAPlay; ++t) {
            playSteps(t, 1);
        }
        playSteps(6, c.stepsPlayedHere);
        // The selection is the next unplayed step, held at index 6. With seven steps played, index
        // 7 would select the bonus step instead of replaying the last regular one.
        selectStep(6, std::min(c.stepsPlayedHere, 6));
        openGuided();
        EXPECT_THAT(switchStates("Switch_Situation_Voyage"), ElementsAre(c.travels));
        EXPECT_THAT(switchStates("Switch_Situation_Etape"), ElementsAre(c.steps));
        EXPECT_THAT(switchStates("Switch_Etape"),
                    ElementsAre("Etape_0" + std::to_string(std::min(c.stepsPlayedHere, 6) + 1)));
        closeScene();
    }
}

TEST_F(MeditationTest, EveryOfferedLengthSetsItsStateAndTheTwoLongestSetNone) {
    // An empty list means that the switch is never set, not that it is set to an empty state. The
    // play event is still posted for these lengths.
    const struct {
        MediatationLength length;
        std::vector<std::string> states;
    } cases[] = {
        {MediatationLength::E_SIX_MINUTES, {"duree_06min"}},
        {MediatationLength::E_TEN_MINUTES, {"duree_10min"}},
        {MediatationLength::E_FIFTEEN_MINUTES, {"duree_15min"}},
        {MediatationLength::E_TWENTY_MINUTES, {"duree_20min"}},
        {MediatationLength::E_THIRTY_MINUTES, {"duree_30min"}},
        {MediatationLength::E_FORTY_MINUTES, {"duree_40min"}},
        {MediatationLength::E_FIFTY_MINUTES, {}},
        {MediatationLength::E_SIXTY_MINUTES, {}},
    };
    for (const auto& c : cases) {
        sound().clearCaptureLog();
        selectStep(0, 0, c.length);
        openGuided();
        EXPECT_EQ(switchStates("Switch_Temps_Meditation"), c.states);
        EXPECT_EQ(posted("Play_Meditation_Voyage_01_Etape_01"), 1);
        closeScene();
    }
}

TEST_F(MeditationTest, StartReportsTheSceneTheStartAndAFirstMeditation) {
    selectStep(6, 6);
    auto* scene = openGuided();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(game().m_travelMedScene.get(), scene);
    // Set as soon as the scene starts, not when it ends.
    EXPECT_TRUE(game().m_backFromIngame);
    EXPECT_THAT(screenViews(), ElementsAre("My Travel Meditation Scene"));
    EXPECT_THAT(actions(), ElementsAre("Travel 7 / Guided Meditation 7 : Started"));
    // Step 0 of the travel was never played, whichever step starts.
    EXPECT_THAT(appEvents(), ElementsAre("first_meditation_started"));
    EXPECT_TRUE(active("PauseButton"));
    EXPECT_FALSE(active("ResumeButton"));
    closeScene();
    // The game's reference to the controller must become null with the scene, so that no later
    // code reaches a destroyed object.
    EXPECT_EQ(game().m_travelMedScene.get(), nullptr);

    // With step 0 now played, another start adds no report; the single entry below is the one from
    // the first scene.
    playSteps(6, 1);
    selectStep(6, 1);
    openGuided();
    EXPECT_THAT(appEvents(), ElementsAre("first_meditation_started")); // not again
}

// Two different causes hold the session: the user's pause, and a suspended audio engine with no
// pause set. In both cases the time and the sand level must stand still and then go on from the
// same value.
TEST_F(MeditationTest, TimeRunsUnpausedAndFollowsTheAudioWhileItIsSuspended) {
    selectStep(0, 0, MediatationLength::E_TEN_MINUTES);
    auto* scene = openGuided();
    ASSERT_NE(scene, nullptr);
    marker(*scene, meditation::StartMarker);
    harness().advance(10);
    EXPECT_NEAR(scene->m_meditationTime, 10, 0.05);
    EXPECT_NEAR(lastParameter(TimeParameter), scene->m_meditationTime, 0.05);

    ASSERT_TRUE(harness().tap("PauseButton"));
    EXPECT_TRUE(scene->m_isPause);
    EXPECT_EQ(posted("Pause_Meditation_Voyage_01_Etape_01"), 1);
    EXPECT_TRUE(active("ResumeButton"));
    EXPECT_FALSE(active("PauseButton"));
    const float paused = scene->m_meditationTime;
    const float sandPaused = sand()->level();
    harness().advance(20);
    // Compared exactly, without a tolerance: even one frame's worth of added time would show.
    EXPECT_EQ(scene->m_meditationTime, paused);
    EXPECT_EQ(lastParameter(TimeParameter), paused); // sent frozen every frame
    EXPECT_EQ(sand()->level(), sandPaused);
    ASSERT_TRUE(harness().tap("ResumeButton"));
    EXPECT_EQ(posted("Resume_Meditation_Voyage_01_Etape_01"), 1);
    EXPECT_FALSE(sand()->isPaused());

    // The window loses the focus: the audio engine is suspended, and the session waits for it.
    sound().suspend();
    const float suspended = scene->m_meditationTime;
    const float sandSuspended = sand()->level();
    harness().advance(30);
    EXPECT_EQ(scene->m_meditationTime, suspended);
    EXPECT_EQ(sand()->level(), sandSuspended);
    sound().wakeUp();
    harness().advance(5);
    // Only the 5 s after the wake-up count. The 30 s of suspension are not made up later.
    EXPECT_NEAR(scene->m_meditationTime, suspended + 5, 0.05);
    EXPECT_GT(sand()->level(), sandSuspended);
}

TEST_F(MeditationTest, TwentyMinutesOfFramesKeepTheTimeWithTheAudio) {
    selectStep(0, 0, MediatationLength::E_TWENTY_MINUTES);
    auto* scene = openGuided();
    ASSERT_NE(scene, nullptr);
    // The first frame has already moved the meditation time, so its value is subtracted to find
    // where the session began on the audio clock.
    const double audioStart = sound().time() - scene->m_meditationTime;
    harness().advance(1200);
    // Small errors per frame would add up over 1200 s; the limit of 0.02 s holds only if the time
    // keeps in step with the audio clock.
    EXPECT_NEAR(scene->m_meditationTime, sound().time() - audioStart, 0.02);
}

TEST_F(MeditationTest, TheEndMarkerRecordsTheStepOnceAndFadesToTheDrawing) {
    selectStep(0, 0, MediatationLength::E_TWENTY_MINUTES);
    auto* scene = openGuided();
    ASSERT_NE(scene, nullptr);
    harness().advance(12);
    marker(*scene, meditation::EndMarker);
    // A second marker, a debug skip and a confirmed stop after the end change nothing.
    marker(*scene, meditation::EndMarker);
    // These calls go straight to the methods, because the panel and the stop button are out of
    // reach after the end. The method must refuse by itself, without relying on a hidden button.
    scene->EndMeditation();
    object("QuitPanel")->getComponent<meditation::QuitMeditationPanel>()->ShowQuitMeditationPanel();
    EXPECT_FALSE(active("QuitPanel"));
    EXPECT_FALSE(active("StopButton"));
    object("QuitPanel")->getComponent<meditation::StopMeditationOngoing>()->OnStopMeditationOngoingBtn();

    EXPECT_TRUE(scene->hasEnded());
    EXPECT_EQ(game().GetTravelStepPlayCount(0, 0), 1);
    // The stored duration is the time that has run, 12 s here, and not the 20 minutes selected.
    EXPECT_NEAR(game().GetTravelStepLastPlayDuration(0, 0), 12, 0.05);
    EXPECT_EQ(game().GetTravelStepState(0, 1), TravelStepState::E_AVAILABLE);
    EXPECT_EQ(game().getLastMeditationPlayed(0), 0);
    EXPECT_FALSE(game().IsLastMedPlayedSoundscape(0));
    EXPECT_FALSE(game().GetSecondTravelBonusMedS20MinPlayed()); // only the second travel's
    EXPECT_EQ(posted("Stop_Meditation_Voyage_01_Etape_01"), 1);
    EXPECT_THAT(actions(), ElementsAre("Travel 1 / Guided Meditation 1 : Started",
                                       "Travel 1 / Guided Meditation 1 : NormalEnding",
                                       "Travel 1 / Guided Meditation 1 : Play Count"));
    EXPECT_EQ(valueOf("Guided Meditation 1 : Play Count"), 1);
    EXPECT_THAT(appEvents(), ElementsAre("first_meditation_started", "first_meditation_complete"));

    // The two checks enclose the three-second fade: no request after 2.9 s, and the request made
    // by 3.1 s.
    harness().advance(2.9);
    EXPECT_NE(requestedScene(), "ActivityScene");
    harness().advance(0.2);
    EXPECT_EQ(requestedScene(), "ActivityScene");
}

TEST_F(MeditationTest, TravelCompleteOnlyByTheCompletionThatFinishesTheTravel) {
    // Six of the seven steps are played, so finishing the selected seventh one completes the
    // travel.
    playSteps(3, 6);
    selectStep(3, 6);
    auto* scene = openGuided();
    ASSERT_NE(scene, nullptr);
    marker(*scene, meditation::EndMarker);
    EXPECT_THAT(appEvents(), Contains("travel_complete"));
    EXPECT_EQ(game().GetTravelStepState(3, 6), TravelStepState::E_AVAILABLE); // no eighth step opened
    closeScene();

    // Replays of a finished travel, of the first step included, report neither again.
    for (int step : {2, 0}) {
        selectStep(3, step);
        scene = openGuided();
        ASSERT_NE(scene, nullptr);
        marker(*scene, meditation::EndMarker);
        closeScene();
    }
    // The events of the three scenes are still in the list, so a repeated report from a replay
    // would raise this count to two or three.
    int completes = 0;
    for (const auto& e : appEvents()) {
        completes += e == "travel_complete" ? 1 : 0;
    }
    EXPECT_EQ(completes, 1);
    // playSteps had already given step 0 a play, so ending it here is not its first completion.
    EXPECT_THAT(appEvents(), Not(Contains("first_meditation_complete")));
}

TEST_F(MeditationTest, FirstMeditationCompleteOnlyForTheFirstStepsFirstCompletion) {
    selectStep(1, 0);
    // The pointer is used unchecked, so a scene that fails to open would end the test run here
    // instead of failing one check.
    marker(*openGuided(), meditation::EndMarker);
    closeScene();
    // Another step while step 0 has been played once, then step 0 again.
    for (int step : {1, 0}) {
        selectStep(1, step);
        marker(*openGuided(), meditation::EndMarker);
        closeScene();
    }
    int firsts = 0;
    for (const auto& e : appEvents()) {
        firsts += e == "first_meditation_complete" ? 1 : 0;
    }
    EXPECT_EQ(firsts, 1);
}

TEST_F(MeditationTest, TwentyMinutesOfTheSecondTravelOpenItsBonus) {
    // Both conditions must hold exactly: 30 minutes in the second travel does not open the bonus,
    // nor do 20 minutes in the third.
    const struct {
        int travel;
        MediatationLength length;
        bool bonus;
    } cases[] = {{1, MediatationLength::E_TWENTY_MINUTES, true},
                 {1, MediatationLength::E_THIRTY_MINUTES, false},
                 {2, MediatationLength::E_TWENTY_MINUTES, false}};
    for (const auto& c : cases) {
        freshRecord();
        selectStep(c.travel, 0, c.length);
        marker(*openGuided(), meditation::EndMarker);
        EXPECT_EQ(game().GetSecondTravelBonusMedS20MinPlayed(), c.bonus);
        // A normal end also counts the chosen length, whether or not the bonus opens.
        EXPECT_EQ(playedLength(c.travel, c.length), 1);
        closeScene();
    }
}

TEST_F(MeditationTest, TheBonusStepEndsOnTheMapWithNoProgress) {
    const struct {
        int travel;
        bool backFromIngame;
    } cases[] = {{1, true}, {3, false}, {6, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.travel);
        freshRecord();
        // Index 7 is the eighth step, which lies outside the seven that count as progress.
        selectStep(c.travel, 7);
        auto* scene = openGuided();
        ASSERT_NE(scene, nullptr);
        marker(*scene, meditation::EndMarker);
        // The start has set this flag. The bonus ending leaves it set for travel 1 and clears it
        // for travels 3 and 6.
        EXPECT_EQ(game().m_backFromIngame, c.backFromIngame);
        EXPECT_EQ(posted(game().m_currentSoundStopEventName), 1);
        // Still seven unplayed steps, and -1 for no last meditation: the bonus step has left the
        // record as it was.
        EXPECT_EQ(game().GetTravelStepNotPlayedCount(c.travel), 7);
        EXPECT_EQ(game().getLastMeditationPlayed(c.travel), -1);
        harness().advance(3.1);
        EXPECT_EQ(requestedScene(), c.travel == 6 ? "MapScene7" : "MapScene" + std::to_string(c.travel + 1));
        closeScene();
        // The requested scene stays in the manager until it is reset, so an old request could
        // otherwise be taken for the next case's.
        shell::ScreenManager::Instance().ResetForTests();
    }
}

// A stop counts as a play of the step and opens the next one, but it neither counts the chosen
// length nor reports a normal ending or a play count.
TEST_F(MeditationTest, AConfirmedStopCountsTheStepAndReturnsToTheMapAtOnce) {
    selectStep(0, 1);
    auto* scene = openGuided();
    ASSERT_NE(scene, nullptr);
    harness().advance(30);
    ASSERT_TRUE(harness().tap("StopButton"));
    EXPECT_TRUE(active("QuitPanel"));
    EXPECT_FALSE(scene->m_isPause); // the panel does not pause the meditation
    ASSERT_TRUE(harness().tap("StayButton"));
    EXPECT_FALSE(active("QuitPanel"));
    ASSERT_TRUE(harness().tap("StopButton"));
    ASSERT_TRUE(harness().tap("LeaveButton"));

    // Checked without advancing the time, because a stop requests the map directly and has no fade
    // to wait for.
    EXPECT_EQ(requestedScene(), "MapScene");
    EXPECT_EQ(game().GetTravelStepPlayCount(0, 1), 1);
    EXPECT_NEAR(game().GetTravelStepLastPlayDuration(0, 1), 30, 0.3); // the taps take a few frames
    EXPECT_EQ(game().GetTravelStepState(0, 2), TravelStepState::E_AVAILABLE);
    EXPECT_EQ(game().getLastMeditationPlayed(0), 1);
    EXPECT_EQ(playedLength(0, MediatationLength::E_SIX_MINUTES), 0);
    EXPECT_EQ(posted("Stop_Meditation_Voyage_01_Etape_02"), 1);
    EXPECT_THAT(actions(), ElementsAre("Travel 1 / Guided Meditation 2 : Started",
                                       "Travel 1 / Guided Meditation 2 : StoppedBeforeEnd"));
    // The end marker that the stopping audio may still deliver records nothing more.
    marker(*scene, meditation::EndMarker);
    EXPECT_EQ(game().GetTravelStepPlayCount(0, 1), 1);
    closeScene();

    // 30 s is not above 120 s: the replay is still a first play.
    sound().clearCaptureLog();
    // The stop has given step 1 a play, so the stored 30 s alone decides the switch here.
    selectStep(0, 1);
    openGuided();
    EXPECT_THAT(switchStates("Switch_Situation"), ElementsAre("Etat_1er_fois"));
}

TEST_F(MeditationTest, AStopKeepsALongStoredDuration) {
    // Step 2 gets a stored duration of 900 s, well above the 120 s limit. The stop after 40 s must
    // not replace it, or the next start would pass for a first time.
    playSteps(0, 3, 900);
    selectStep(0, 2);
    auto* scene = openGuided();
    ASSERT_NE(scene, nullptr);
    harness().advance(40);
    ASSERT_TRUE(scene->StopMeditationBeforeNormalEnding());
    EXPECT_FLOAT_EQ(game().GetTravelStepLastPlayDuration(0, 2), 900);
    // The result tells whether this call ended the session, so a second call returns false.
    EXPECT_FALSE(scene->StopMeditationBeforeNormalEnding()); // once
}

// Without a bank the play event is requested but returns the id 0. The session still runs, and
// leaving it must send the stop event and record the step as usual.
TEST_F(MeditationTest, APlayThatCannotBePostedIsLoggedOnceAndTheStopStillWorks) {
    selectStep(0, 0);
    auto* scene = openGuided();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->playingId(), 0u); // no bank is loaded here
    // Several seconds of frames show that the failed play is not tried and logged again on later
    // frames.
    harness().advance(5);
    EXPECT_EQ(logCount("\"Play_Meditation_Voyage_01_Etape_01\" could not be played"), 1);
    ASSERT_TRUE(harness().tap("StopButton"));
    ASSERT_TRUE(harness().tap("LeaveButton"));
    EXPECT_EQ(posted("Stop_Meditation_Voyage_01_Etape_01"), 1);
    EXPECT_EQ(requestedScene(), "MapScene");
    EXPECT_EQ(game().GetTravelStepPlayCount(0, 0), 1);
}

} // namespace
} // namespace meditation_test
