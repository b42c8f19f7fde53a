/*
 * Checks the soundscape controller from its start to its two ways out: the end marker, which
 * records a play and fades to the map, and the confirmed stop, which records none. The tests
 * choose a soundscape in the shared game state, open the scene and compare switches, reports and
 * the saved progress. Loops close the scene after each pass, so that the next controller starts
 * from the new selection.
 */
#include "engine/platform.hpp"
#include "meditation/meditation_scene.hpp"
#include "meditation_fixture.hpp"
#include "shell/screen_manager.hpp"

#include <fstream>
#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

namespace meditation_test {
namespace {

using core::MediatationLength;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST_F(MeditationTest, ASoundscapeSetsAllEightLengthsAndNoSituationOutsideTheSeventhTravel) {
    // Indexed by the value of MediatationLength, so the order must match the enum.
    const char* states[] = {"duree_06min", "duree_10min", "duree_15min", "duree_20min",
                            "duree_30min", "duree_40min", "duree_50min", "duree_60min"};
    for (int l = 0; l < core::MediatationLengthCount; ++l) {
        // Without this the states of earlier passes would still be in the log and ElementsAre
        // would find more than one.
        sound().clearCaptureLog();
        selectSoundscape(2, 3, static_cast<MediatationLength>(l));
        openSoundscape();
        EXPECT_THAT(switchStates("Switch_Temps_Meditation"), ElementsAre(states[l]));
        EXPECT_THAT(switchStates("Switch_Situation"), IsEmpty());
        EXPECT_EQ(posted("Play_Soundscape_Voyage_03_04"), 1);
        closeScene();
    }
    // Opening a guided scene sets this flag; eight soundscapes leave it unset.
    EXPECT_FALSE(game().m_backFromIngame);
}

TEST_F(MeditationTest, TheSeventhTravelsSoundscapeSituationFollowsItsStoredDuration) {
    // The limit itself still counts as a first time: 120 s gives "Etat_1er_fois" and 121 s gives
    // "Etat_rejoue".
    const struct {
        float stored;
        const char* state;
    } cases[] = {{0, "Etat_1er_fois"}, {120, "Etat_1er_fois"}, {121, "Etat_rejoue"}};
    for (const auto& c : cases) {
        sound().clearCaptureLog();
        game().SetTravelSoundScapeStepLastPlayDuration(6, 2, c.stored);
        selectSoundscape(6, 2);
        openSoundscape();
        EXPECT_THAT(switchStates("Switch_Situation"), ElementsAre(c.state));
        closeScene();
    }
}

TEST_F(MeditationTest, ASoundscapeEndRecordsItSavesAndFadesToTheMap) {
    selectSoundscape(0, 2, MediatationLength::E_TEN_MINUTES);
    game().m_currentSelectedStep = 4; // the play-count report names the selected step
    auto* scene = openSoundscape();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(game().m_myMedScene.get(), scene);
    harness().advance(8);
    // The marker is sent twice on purpose: the play count, the stop event and the reports below
    // must each show a single end.
    marker(*scene, meditation::EndMarker);
    marker(*scene, meditation::EndMarker);
    EXPECT_EQ(game().GetSoundscapePlayCount(0, 2), 1);
    EXPECT_TRUE(game().IsLastMedPlayedSoundscape(0));
    EXPECT_EQ(game().getLastSoundscapePlayed(0), 2);
    EXPECT_FLOAT_EQ(game().GetTravelSoundScapeStepLastPlayDuration(0, 2), 0); // the seventh travel's only
    EXPECT_EQ(posted("Stop_Soundscape_Voyage_01_03"), 1);
    EXPECT_THAT(screenViews(), ElementsAre("My Meditation Scene"));
    EXPECT_THAT(actions(), ElementsAre("Travel 1 / Soundscape Meditation (linked step) 3 : Started",
                                       "Travel 1 / Soundscape Meditation (linked step) 3 : NormalEnding",
                                       "Travel 1 / Soundscape Meditation 5 : Play Count"));
    EXPECT_EQ(valueOf("Soundscape Meditation 5 : Play Count"), 1);
    // Saved with the last-played soundscape.
    std::ifstream saved(engine::Platform::persistentDataPath() / "SavedData.json");
    // Parsing without exceptions turns a missing or broken file into a discarded value, which the
    // is_object check then reports.
    const auto record = nlohmann::json::parse(saved, nullptr, false);
    ASSERT_TRUE(record.is_object());
    EXPECT_EQ(record["m_travelSaveDataArray"][0]["m_lastMedWasSoundscape"], true);
    EXPECT_EQ(record["m_travelSaveDataArray"][0]["m_lastSoundScapePlayed"], 2);
    // The fade lasts about three seconds, so the map is requested only now, while the record above
    // was already on disk.
    harness().advance(3.1);
    EXPECT_EQ(requestedScene(), "MapScene");
}

TEST_F(MeditationTest, TheSeventhTravelsSoundscapesOfSteps1To6OpenTheBonus) {
    // The mixed order shows that the bonus depends on which soundscapes were played and not on
    // their sequence. The check at the top of each pass proves that it stays closed through six of
    // them and opens with the seventh.
    for (int k : {6, 2, 0, 5, 1, 4, 3}) {
        EXPECT_FALSE(game().GetSevenTravelBonusOursMeditationPlayed()) << k;
        selectSoundscape(6, k);
        auto* scene = openSoundscape();
        ASSERT_NE(scene, nullptr);
        harness().advance(1);
        marker(*scene, meditation::EndMarker);
        EXPECT_NEAR(game().GetTravelSoundScapeStepLastPlayDuration(6, k), 1, 0.05);
        closeScene();
    }
    EXPECT_TRUE(game().GetSevenTravelBonusOursMeditationPlayed());
}

TEST_F(MeditationTest, ASoundscapeStopRecordsNoPlayAndLeavesForTheMap) {
    // One stored duration lies above 120 s and one below. After a stop at 20 s, the 600 stays
    // while the 60 is replaced by 20.
    game().SetTravelSoundScapeStepLastPlayDuration(6, 3, 600);
    game().SetTravelSoundScapeStepLastPlayDuration(6, 4, 60);
    for (int k : {3, 4}) {
        selectSoundscape(6, k);
        auto* scene = openSoundscape();
        ASSERT_NE(scene, nullptr);
        harness().advance(20);
        ASSERT_TRUE(harness().tap("StopButton"));
        ASSERT_TRUE(harness().tap("LeaveButton"));
        EXPECT_TRUE(scene->hasEnded());
        EXPECT_EQ(posted("Stop_Soundscape_Voyage_07_0" + std::to_string(k + 1)), 1);
        // A stop skips the three-second fade, so 0.3 s is enough for the map request.
        harness().advance(0.3);
        EXPECT_EQ(requestedScene(), "MapScene7");
        closeScene();
    }
    EXPECT_FLOAT_EQ(game().GetTravelSoundScapeStepLastPlayDuration(6, 3), 600); // above 120 s: kept
    EXPECT_NEAR(game().GetTravelSoundScapeStepLastPlayDuration(6, 4), 20, 0.1);
    EXPECT_EQ(game().GetSoundscapePlayCount(6, 3), 0);
    EXPECT_EQ(game().GetSoundscapePlayCount(6, 4), 0);
    EXPECT_THAT(actions(),
                ::testing::Contains("Travel 7 / Soundscape Meditation (linked step) 5 : StoppedBeforeEnd"));
}

} // namespace
} // namespace meditation_test
