// The spoken parts of the maps: the one-time advice and the bonus steps' touch targets, with the
// travels' real voices when the build made them.
#include "map/meditation_on_condition.hpp"
#include "map_scene_fixture.hpp"

#include <gtest/gtest.h>

namespace map_test {

namespace {

// These tests count voices posted from a travel's package, so they run only where the built bucket
// can supply one.
class MapVoiceTest : public MapSceneTest {
protected:
    // The base set-up comes first because TearDown still runs after a skip and needs what it made.
    void SetUp() override {
        MapSceneTest::SetUp();
        if (!haveBuiltBucket()) {
            GTEST_SKIP() << "the travels' voices are not built";
        }
    }

    // Call it after selectTravel, which copies the package and sets the id used here, and before
    // openMap.
    void forgetPackage() {
        std::filesystem::remove_all(engine::Platform::persistentDataPath() /
                                    game().m_currentSelectedTravelId);
    }

    // The map must be open and hold the named object, since the lookup result is used at once. The
    // Sahara and Grand Nord components are both reached through this one type.
    map::MeditationOnCondition* target(const char* name) {
        return object(name)->getComponent<map::MeditationOnCondition>();
    }

    // Touches the target and lets its voice end.
    void touchAndListen(map::MeditationOnCondition* t) {
        t->OnButtonClicked();
        ASSERT_TRUE(harness().runUntil([&] { return !t->m_isStillPlaying; }, 120));
    }
};

} // namespace

TEST_F(MapVoiceTest, EachMapAdviceIsHeardOncePerRecord) {
    const std::pair<int, const char*> advice[] = {{3, "Play_Switch_Voyage_04_Map_Advise_Legend"},
                                                  {4, "Play_AI_Guide_Welcome_In_Our_Application"},
                                                  {5, "Play_Switch_Voyage_06_Map_Advise_Cosmos"},
                                                  {6, "Play_Switch_Voyage_07_Map_Advise_Legend"}};
    // Travel numbers start at 0 while event names start at 1, so travel 3 posts a Voyage_04 event.
    // The capture log outlives a map, so a total still at 1 after reopening means no second post.
    for (const auto& [travel, event] : advice) {
        SCOPED_TRACE(event);
        selectTravel(travel);
        openMap();
        EXPECT_EQ(posted(event), 1);
        closeMap();
        openMap();
        EXPECT_EQ(posted(event), 1);
        closeMap();
    }
    EXPECT_TRUE(game().m_isGrandNordAdvisePlayed());
    // Travels 0 and 2 have none; the camel camp waits for the first step of the second travel.
    selectTravel(1);
    openMap();
    EXPECT_EQ(posted("Play_Switch_Voyage_02_Map_Advise_Camel_Camp"), 0);
    closeMap();
    // Closing posts the stop event even though the advice was not played on this visit.
    EXPECT_EQ(posted("Stop_Switch_Voyage_02_Map_Advise_Camel_Camp"), 1);
    game().SetTravelStepPlayCount(1, 0, 1);
    openMap();
    EXPECT_EQ(posted("Play_Switch_Voyage_02_Map_Advise_Camel_Camp"), 1);
}

TEST_F(MapVoiceTest, AnAdviceThatCouldNotPlayStaysDue) {
    selectTravel(5);
    forgetPackage();
    openMap();
    EXPECT_FALSE(game().m_isCosmosAdvisePlayed());
    EXPECT_TRUE(harness().loggedSubstring("could not be played"));
}

TEST_F(MapVoiceTest, TheNotReadyVoiceChangesWithEachHearingAndIgnoresTouchesWhileItSpeaks) {
    selectTravel(1);
    // With step 0 played the bonus target shows, but its condition is not met, so it answers with
    // the not-ready voice.
    playSteps(1, 1);
    openMap();
    auto* sahara = target("SaharaBonusVoice");
    ASSERT_TRUE(object("SaharaBonusVoice")->activeSelf());
    sahara->OnButtonClicked();
    EXPECT_TRUE(sahara->m_isStillPlaying);
    sahara->OnButtonClicked(); // still speaking: ignored, not counted
    EXPECT_EQ(game().GetSecondTravelBonusMedNotReadyCount(), 1);
    ASSERT_TRUE(harness().runUntil([&] { return !sahara->m_isStillPlaying; }, 120));
    // One touch was counted above; four more make five hearings with counts 0 to 4 before each.
    // Counts 3 and 4 both give the fourth state, so it appears twice.
    for (int i = 0; i < 4; ++i) {
        touchAndListen(sahara);
    }
    EXPECT_EQ(switchStates("Switch_Situation"),
              (std::vector<std::string>{"Etat_1er_fois", "Etat_rejoue", "Etat_3iem_fois", "Etat_4iem_fois",
                                        "Etat_4iem_fois"}));
    EXPECT_EQ(posted("Play_Voyage02_Etape_Bonus_Asmedan_Not_Ready"), 5);
    closeMap();
    // Both voices are stopped on closing, including the ready one, which was not played here.
    EXPECT_EQ(posted("Stop_Voyage02_Etape_Bonus_Asmedan_Not_Ready"), 1);
    EXPECT_EQ(posted("Stop_Voyage02_Etape_Bonus_Asmedan_Ready"), 1);
}

TEST_F(MapVoiceTest, TheReadyVoiceAnswersOncePerVisit) {
    selectTravel(6);
    playSteps(6, 3);
    // This flag selects the Unlock voice in place of the Lock voice.
    game().SetSevenTravelBonusOursMeditationPlayed(true);
    openMap();
    auto* bear = target("GrandNordBonusVoice");
    bear->OnButtonClicked();
    // A minute passes so that the second touch does not directly follow the first.
    harness().advance(60);
    bear->OnButtonClicked();
    EXPECT_EQ(posted("Play_VO_Voyage07_Esprit_Ours_Unlock"), 1);
    EXPECT_EQ(posted("Play_Switch_Voyage07_esprit_Ours_Lock"), 0);
}

TEST_F(MapVoiceTest, AVoiceThatCouldNotBePostedNeitherBlocksNorCounts) {
    selectTravel(1);
    playSteps(1, 1);
    forgetPackage();
    openMap();
    auto* sahara = target("SaharaBonusVoice");
    sahara->OnButtonClicked();
    EXPECT_FALSE(sahara->m_isStillPlaying);
    // The count stays at 0, so a later successful hearing would still begin with the first state.
    EXPECT_EQ(game().GetSecondTravelBonusMedNotReadyCount(), 0);
}

TEST(SituationStates, FollowTheNumberOfHearings) {
    EXPECT_EQ(map::SituationStateForCount(0), "Etat_1er_fois");
    EXPECT_EQ(map::SituationStateForCount(1), "Etat_rejoue");
    EXPECT_EQ(map::SituationStateForCount(2), "Etat_3iem_fois");
    EXPECT_EQ(map::SituationStateForCount(3), "Etat_4iem_fois");
    EXPECT_EQ(map::SituationStateForCount(40), "Etat_4iem_fois");
}

} // namespace map_test
