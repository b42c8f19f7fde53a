// Progress questions and events: the last open step, the guards, drawings, timers, what saves.
#include "core_fixture.hpp"

#include <functional>

using namespace core;

namespace {

using S = TravelStepState;

// Travels 0 to 6 are asked the same questions straight after init(), so a default that is right
// for one travel and wrong for another fails here.
TEST_F(CoreTest, FreshStateAnswers) {
    gm().init();
    for (int t = 0; t < 7; ++t) {
        // The answer 0 is not proof that step 0 is open, because a travel with seven locked steps
        // answers 0 as well. The check that step 0 counts as not played settles it, since that
        // answer needs an available step.
        EXPECT_EQ(gm().GetLastAvailable(t), 0);
        // Locked steps are counted too: only step 0 can be played at this point, yet the answer is
        // 7 and not 1.
        EXPECT_EQ(gm().GetTravelStepNotPlayedCount(t), 7);
        // -1 stands for "none yet". It cannot be 0, which is the index of a real step.
        EXPECT_EQ(gm().getLastMeditationPlayed(t), -1);
        EXPECT_EQ(gm().getLastSoundscapePlayed(t), -1);
        EXPECT_FALSE(gm().IsLastMedPlayedSoundscape(t));
        EXPECT_EQ(gm().GetLastNotShown(t), 6);
        EXPECT_TRUE(gm().IsNotPlayedMeditation(t, 0));
        EXPECT_FALSE(gm().IsNotPlayedMeditation(t, 1)) << "locked";
    }
    EXPECT_EQ(gm().GetTravelNotPlayedCount(), 7);
    EXPECT_EQ(gm().m_mediationLength, MediatationLength::E_TEN_MINUTES);
    EXPECT_EQ(gm().m_currentSelectedStamp, -1);
    EXPECT_EQ(gm().m_stepCount, 7);
    EXPECT_TRUE(gm().m_canPlay);
    EXPECT_TRUE(gm().m_isTravelJournalScene);
    EXPECT_FALSE(gm().m_travelMedScene);
}

TEST_F(CoreTest, LastOpenStepIsTheHighestOpenOne) {
    struct Case {
        // One state for each step, in step order. A row needs all seven entries, because the loop
        // below indexes 0 to 6 without a size check.
        std::vector<S> states;
        int expected;
    };
    const S L = S::E_LOCKED, A = S::E_AVAILABLE, X = S::E_SELECTED;
    // The first row has a gap: steps 0 and 3 are open and 1 and 2 are locked, and the answer is 3,
    // so the search cannot stop at the first locked step. The third row shows that a selected step
    // counts as open. With nothing open the answer falls back to 0.
    const std::vector<Case> cases = {
        {{A, L, L, A, L, L, L}, 3}, {{A, L, L, L, L, L, A}, 6}, {{L, L, X, L, L, L, L}, 2},
        {{L, L, L, L, L, L, L}, 0}, {{A, A, A, A, A, A, A}, 6}, {{A, A, A, A, A, X, L}, 5},
    };
    gm().init();
    for (const Case& c : cases) {
        // All seven steps are set for each row, so no open step of the row before can leak into
        // this one.
        for (int s = 0; s < 7; ++s) {
            gm().SetTravelStepState(5, s, c.states[static_cast<std::size_t>(s)]);
        }
        EXPECT_EQ(gm().GetLastAvailable(5), c.expected) << "case expecting " << c.expected;
        EXPECT_EQ(gm().IsLastAvailable(5, 6), c.states[6] != L);
        // In the last row step 5 really is the highest open step, and the answer is still false.
        // IsLastAvailable asks whether the travel's final step, index 6, is open; it does not
        // compare the index with GetLastAvailable.
        EXPECT_FALSE(gm().IsLastAvailable(5, 5)) << "only the last index can answer true";
    }
}

TEST_F(CoreTest, OutOfRangeCallsChangeNothingAndDoNotWriteTheFile) {
    // Most calls go just past an end of the valid range: steps and travels run from 0 to 6, so 7
    // and -1 are the nearest wrong values, where an off-by-one guard would show. The text in front
    // names the call in a failure message.
    const std::vector<std::pair<const char*, std::function<void(GameManager&)>>> calls = {
        {"state of the step after the last",
         [](GameManager& g) {
             g.SetTravelStepState(0, 7, S::E_AVAILABLE);
         }},
        {"state of a negative step",
         [](GameManager& g) {
             g.SetTravelStepState(0, -1, S::E_AVAILABLE);
         }},
        {"state in an eighth travel",
         [](GameManager& g) {
             g.SetTravelStepState(7, 0, S::E_LOCKED);
         }},
        {"play count",
         [](GameManager& g) {
             g.SetTravelStepPlayCount(1, 7, 4);
         }},
        {"play count increment",
         [](GameManager& g) {
             g.IncrementTravelStepPlayCount(-1, 0);
         }},
        {"last play duration",
         [](GameManager& g) {
             g.SetTravelStepLastPlayDuration(2, 7, 60.0f);
         }},
        {"soundscape count",
         [](GameManager& g) {
             g.IncrementSoundscapePlayCount(3, 7);
         }},
        {"soundscape duration",
         [](GameManager& g) {
             g.SetTravelSoundScapeStepLastPlayDuration(6, 7, 300.0f);
         }},
        {"was shown",
         [](GameManager& g) {
             g.SetWasShown(0, 7);
         }},
        {"soundscape was shown",
         [](GameManager& g) {
             g.SetSoundscapeWasShown(9, 0);
         }},
        {"length counter",
         [](GameManager& g) {
             // E_MINUTES_COUNT is the number of lengths and not a length, so as an index it lies
             // one past the last counter.
             g.IncTravelPlayedMeditationLength(0, MediatationLength::E_MINUTES_COUNT);
         }},
        {"length counter of an eighth travel",
         [](GameManager& g) {
             g.IncTravelPlayedMeditationLength(7, MediatationLength::E_SIX_MINUTES);
         }},
        {"timer soundscape 36",
         [](GameManager& g) {
             // Index 36 has a slot in the record, so a guard that relied on the list's size would
             // let this call through.
             g.IncTimerStepPlayCount(0, 36);
         }},
        {"second timer record",
         [](GameManager& g) {
             g.IncTimerStepPlayCount(1, 0);
         }},
        {"drawing of the bonus step",
         [](GameManager& g) {
             // The drawing calls take a travel but no step; they read the step from
             // m_currentSelectedStep. The bad index therefore has to be planted in the field, and
             // it is put back to 0 afterwards.
             g.m_currentSelectedStep = 7;
             g.addCurrentTravelStepActivityImage(
                 0, "ActivityScreenshots/travel_0/travelStep_7/activityImage_0.png");
             g.m_currentSelectedStep = 0;
         }},
    };
    gm().init();
    // One snapshot serves the whole table, because a refused call must leave the record exactly as
    // it was. A call that does change something also makes the calls after it fail, so the first
    // name reported is the one to look at.
    const std::string record = engine::recordToText(gm().GetSaveContext());
    for (const auto& [name, call] : calls) {
        SCOPED_TRACE(name);
        call(gm());
        // This also relies on init() not writing a file by itself when none exists.
        EXPECT_FALSE(saveExists());
        EXPECT_EQ(engine::recordToText(gm().GetSaveContext()), record);
    }
}

TEST_F(CoreTest, GuardedReadsAnswerTheNeutralValue) {
    gm().init();
    // The value goes into the very last valid slot, travel 6 and step 6. If a guard clamped step 7
    // to 6 instead of refusing it, the read below would give 300 and not 0.
    gm().SetTravelSoundScapeStepLastPlayDuration(6, 6, 300.0f);
    EXPECT_FLOAT_EQ(gm().GetTravelSoundScapeStepLastPlayDuration(6, 6), 300.0f);
    EXPECT_FLOAT_EQ(gm().GetTravelSoundScapeStepLastPlayDuration(6, 7), 0.0f);
    // An unknown step reads as locked, so a caller with a bad index treats it as closed and does
    // not offer it for play.
    EXPECT_EQ(gm().GetTravelStepState(0, 7), S::E_LOCKED);
    EXPECT_EQ(gm().GetTravelStepState(-1, 0), S::E_LOCKED);
    EXPECT_EQ(gm().GetTravelStepPlayCount(0, 7), 0);
    EXPECT_EQ(gm().GetSoundscapePlayCount(7, 0), 0);
    EXPECT_FLOAT_EQ(gm().GetTravelStepLastPlayDuration(0, -2), 0.0f);
    EXPECT_EQ(gm().GetTravelStepPlayCountForAllTravels(7), 0);
    EXPECT_FALSE(gm().IsPlayedMeditation(0, 7));
    // The neutral value here is -1 and not 0, since 0 would name the first step as played.
    EXPECT_EQ(gm().getLastMeditationPlayed(8), -1);
    EXPECT_EQ(gm().GetTravelMeditationLengthPlayedCount(0, MediatationLength::E_MINUTES_COUNT), 0);
}

TEST_F(CoreTest, TimerCountsOnlyItsThirtySixSoundscapesAndWaitsForTheNextSave) {
    gm().init();
    // This has to be an ASSERT: slot 36 is indexed directly below, and with a shorter list that
    // read would run past its end. Of the 37 slots, 0 to 35 count plays.
    ASSERT_EQ(gm().GetSaveContext().m_timerSaveDataArray[0].m_timerStepSaveDataArray.size(), 37u);
    EXPECT_EQ(gm().GetTimerStepPlayCount(0, 36), 0);
    gm().IncTimerStepPlayCount(0, 36);
    // Reads the slot from the record itself, so the check does not depend on what the getter
    // answers for index 36.
    EXPECT_EQ(gm().GetSaveContext().m_timerSaveDataArray[0].m_timerStepSaveDataArray[36].m_playCount, 0);

    gm().IncTimerStepPlayCount(0, 35);
    gm().IncTimerStepPlayCount(0, 35);
    EXPECT_EQ(gm().GetTimerStepPlayCount(0, 35), 2);
    EXPECT_FALSE(saveExists()) << "not saved by itself";
    // Any saving call will do here. A save writes the whole record, so the two plays counted for
    // soundscape 35 go to disk along with the shown flag.
    gm().SetWasShown(0, 0);
    const auto written = engine::recordFromText<SaveContext>(readSave());
    ASSERT_TRUE(written);
    EXPECT_EQ(written->m_timerSaveDataArray[0].m_timerStepSaveDataArray[35].m_playCount, 2);
}

TEST_F(CoreTest, ThirteenthDrawingTakesSlotZero) {
    gm().init();
    gm().m_currentSelectedStep = 2;
    auto pathOf = [](int slot) {
        return "ActivityScreenshots/travel_0/travelStep_2/activityImage_" + std::to_string(slot) + ".png";
    };
    // The "#" suffix numbers the drawings, while the slot in the path repeats after twelve. It
    // lets the checks below tell drawing 12 from drawing 0, though both belong to slot 0.
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(gm().getCurrentTravelStepActivityImageId(0), i);
        gm().addCurrentTravelStepActivityImage(0, pathOf(i) + "#" + std::to_string(i));
    }
    // The next slot is the number of drawings stored so far, modulo 12: after twelve drawings 12 %
    // 12 is 0, and after the thirteenth 13 % 12 is 1.
    EXPECT_EQ(gm().getCurrentTravelStepActivityImageId(0), 0);
    gm().addCurrentTravelStepActivityImage(0, pathOf(0) + "#12");
    EXPECT_EQ(gm().getCurrentTravelStepActivityImageId(0), 1);

    const auto& step = gm().GetSaveContext().m_travelSaveDataArray[0].m_travelStepSaveDataArray[2];
    // The index is a running count that does not wrap, so it reaches 13 while the list stays at 12
    // paths. Code that needs a slot must reduce it first.
    EXPECT_EQ(step.m_activityImageIndex, 13);
    ASSERT_EQ(step.m_activityScreenshotArray.size(), 12u);
    std::string path;
    ASSERT_TRUE(gm().getTravelStepActivityImagePath(0, 2, 0, path));
    EXPECT_EQ(path, pathOf(0) + "#12");
    ASSERT_TRUE(gm().getTravelStepActivityImagePath(0, 2, 11, path));
    EXPECT_EQ(path, pathOf(11) + "#11");
    // The refused reads cover a slot past the list, a step without drawings and a negative slot.
    // They answer false, so a caller must look at the result before using the path.
    EXPECT_FALSE(gm().getTravelStepActivityImagePath(0, 2, 12, path));
    EXPECT_FALSE(gm().getTravelStepActivityImagePath(0, 3, 0, path));
    EXPECT_FALSE(gm().getTravelStepActivityImagePath(0, 2, -1, path));
    EXPECT_FALSE(saveExists()) << "the drawing activity saves after storing";
}

TEST_F(CoreTest, DrawingCountsFromAnEditedFileStayInsideTheList) {
    // Step 0 gets a negative count and step 1 a count of 20 with no list of paths beside it, so in
    // neither step does the count agree with the number of stored paths.
    writeSave(R"({"m_travelSaveDataArray": [{"m_travelStepSaveDataArray": [{"m_stepState": 1,
        "m_activityImageIndex": -5, "m_activityScreenshotArray": []}, {"m_activityImageIndex": 20}, {}, {}, {},
        {}, {}]}]})");
    gm().init();
    gm().m_currentSelectedStep = 0;
    // In C++ -5 % 12 is -5, so a plain remainder would give a negative slot. Brought back into
    // range it is -5 + 12 = 7.
    EXPECT_EQ(gm().getCurrentTravelStepActivityImageId(0), 7);
    gm().m_currentSelectedStep = 1;
    // 20 % 12 is 8, although this step has no drawings at all.
    EXPECT_EQ(gm().getCurrentTravelStepActivityImageId(0), 8);
    gm().addCurrentTravelStepActivityImage(0, "a.png");
    std::string path;
    // Slot 8 does not exist in an empty list, so the path is appended and lands at index 0.
    // Writing straight to the computed slot would run past the end of the list.
    ASSERT_TRUE(gm().getTravelStepActivityImagePath(0, 1, 0, path));
    EXPECT_EQ(path, "a.png");
}

TEST_F(CoreTest, PlayCountsAnswerTheProgressQuestions) {
    gm().init();
    // Step 0 of travel 0 is played twice and step 0 of travel 3 gets a count of 5. The totals
    // below come from these two entries, with the other counts still at 0.
    gm().IncrementTravelStepPlayCount(0, 0);
    gm().IncrementTravelStepPlayCount(0, 0);
    gm().SetTravelStepState(0, 1, S::E_AVAILABLE);
    gm().SetTravelStepPlayCount(3, 0, 5);
    EXPECT_TRUE(gm().IsPlayedMeditation(0, 0));
    EXPECT_FALSE(gm().IsNotPlayedMeditation(0, 0));
    // Step 1 was never played, and while it is available it counts as not played. Selecting it
    // changes the answer without any play, so false does not mean that the step has been played.
    EXPECT_TRUE(gm().IsNotPlayedMeditation(0, 1));
    gm().SetTravelStepState(0, 1, S::E_SELECTED);
    EXPECT_FALSE(gm().IsNotPlayedMeditation(0, 1)) << "only E_AVAILABLE counts as not played";
    // Steps with at least one play are taken off, however often they were played: 7 - 1 = 6, in
    // spite of the two plays of step 0.
    EXPECT_EQ(gm().GetTravelStepNotPlayedCount(0), 6);
    // One played step is enough to take a travel off this count. Travels 0 and 3 have one, so 7 -
    // 2 = 5 remain.
    EXPECT_EQ(gm().GetTravelNotPlayedCount(), 5);
    // Sums plays and not travels: 2 in travel 0 plus 5 in travel 3 makes 7.
    EXPECT_EQ(gm().GetTravelStepPlayCountForAllTravels(0), 7);

    gm().IncTravelPlayedMeditationLength(1, MediatationLength::E_TWENTY_MINUTES);
    gm().IncTravelPlayedMeditationLength(2, MediatationLength::E_TWENTY_MINUTES);
    // The six-minute play goes into the same travel as a twenty-minute one, so the two counts
    // below would be too high if the lengths shared a counter.
    gm().IncTravelPlayedMeditationLength(2, MediatationLength::E_SIX_MINUTES);
    EXPECT_EQ(gm().GetTravelMeditationLengthPlayedCount(2, MediatationLength::E_TWENTY_MINUTES), 1);
    EXPECT_EQ(gm().GetTravelMeditationLengthPlayedCountForAllTravel(MediatationLength::E_TWENTY_MINUTES), 2);

    gm().IncrementSoundscapePlayCount(4, 2);
    EXPECT_EQ(gm().GetSoundscapePlayCount(4, 2), 1);
    // The two "last played" setters also decide which kind came last in the travel. Storing a
    // soundscape turns the flag on and storing a meditation turns it off again, so their order
    // matters.
    gm().setLasSoundscapePlayed(4, 2);
    EXPECT_TRUE(gm().IsLastMedPlayedSoundscape(4));
    EXPECT_EQ(gm().getLastSoundscapePlayed(4), 2);
    gm().setLasMeditationPlayed(4, 3);
    EXPECT_FALSE(gm().IsLastMedPlayedSoundscape(4));
    EXPECT_EQ(gm().getLastMeditationPlayed(4), 3);

    // Steps 6 down to 2 are marked as shown, which leaves 0 and 1. The answer is the higher of the
    // two.
    for (int s = 6; s >= 2; --s) {
        gm().SetWasShown(6, s);
    }
    EXPECT_EQ(gm().GetLastNotShown(6), 1);
    gm().SetWasShown(6, 1);
    gm().SetWasShown(6, 0);
    // By now every step of the travel has been shown, and the answer is 0 all the same. A caller
    // that must tell "step 0 is left" from "nothing is left" has to ask travelStepWasShown as
    // well.
    EXPECT_EQ(gm().GetLastNotShown(6), 0);
    EXPECT_TRUE(gm().travelStepWasShown(6, 0));
    gm().SetSoundscapeWasShown(6, 3);
    EXPECT_TRUE(gm().soundscapeWasShown(6, 3));
    EXPECT_FALSE(gm().soundscapeWasShown(6, 2));
}

TEST_F(CoreTest, SavingOperationsWriteOnceAndTheOthersWait) {
    using Op = std::function<void(GameManager&)>;
    // These calls run in table order on one manager, so a row meets what the rows above it stored.
    // Its arguments must differ from the stored value at that moment, because storing an equal
    // value writes nothing. A new saving setter needs a row here with a value that is a real
    // change.
    const std::vector<std::pair<const char*, Op>> saving = {
        {"SetTravelStepState",
         [](GameManager& g) {
             g.SetTravelStepState(0, 1, S::E_AVAILABLE);
         }},
        {"SetTravelStepPlayCount",
         [](GameManager& g) {
             g.SetTravelStepPlayCount(0, 1, 2);
         }},
        {"IncrementTravelStepPlayCount",
         [](GameManager& g) {
             g.IncrementTravelStepPlayCount(0, 1);
         }},
        {"SetTravelStepLastPlayDuration",
         [](GameManager& g) {
             g.SetTravelStepLastPlayDuration(0, 1, 5.0f);
         }},
        {"IncrementSoundscapePlayCount",
         [](GameManager& g) {
             g.IncrementSoundscapePlayCount(0, 1);
         }},
        {"SetTravelSoundScapeStepLastPlayDuration",
         [](GameManager& g) {
             g.SetTravelSoundScapeStepLastPlayDuration(0, 1, 5.0f);
         }},
        {"SetWasShown",
         [](GameManager& g) {
             g.SetWasShown(0, 1);
         }},
        {"SetSoundscapeWasShown",
         [](GameManager& g) {
             g.SetSoundscapeWasShown(0, 1);
         }},
        {"IncTravelPlayedMeditationLength",
         [](GameManager& g) {
             g.IncTravelPlayedMeditationLength(0, MediatationLength::E_SIXTY_MINUTES);
         }},
        {"SetMusicVolume",
         [](GameManager& g) {
             g.SetMusicVolume(0.1f);
         }},
        {"SetAmbiancesVolume",
         [](GameManager& g) {
             g.SetAmbiancesVolume(0.1f);
         }},
        {"SetVoicesVolume",
         [](GameManager& g) {
             g.SetVoicesVolume(0.1f);
         }},
        {"SetIsShowMailchimpPanel",
         [](GameManager& g) {
             g.SetIsShowMailchimpPanel();
         }},
        {"SetSecondTravelBonusMedS20MinPlayed",
         [](GameManager& g) {
             g.SetSecondTravelBonusMedS20MinPlayed(true);
         }},
        {"SetSevenTravelBonusOursMeditationPlayed",
         [](GameManager& g) {
             g.SetSevenTravelBonusOursMeditationPlayed(true);
         }},
        {"m_isEmailSend",
         [](GameManager& g) {
             g.set_m_isEmailSend(true);
         }},
        {"m_userEmail",
         [](GameManager& g) {
             g.set_m_userEmail("a.reader@example.org");
         }},
        {"m_isCustomDestinationSend",
         [](GameManager& g) {
             g.set_m_isCustomDestinationSend(true);
         }},
        {"m_isLungsEarthUnlockPlayed",
         [](GameManager& g) {
             g.set_m_isLungsEarthUnlockPlayed(true);
         }},
        {"m_lungOfEarthNotReadyCount",
         [](GameManager& g) {
             g.set_m_lungOfEarthNotReadyCount(1);
         }},
        {"m_lungOfEarthReadyCount",
         [](GameManager& g) {
             g.set_m_lungOfEarthReadyCount(1);
         }},
        {"m_GrandNordSaisonCount",
         [](GameManager& g) {
             g.set_m_GrandNordSaisonCount(1);
         }},
        {"m_GrandNordPreviousSaisonCount",
         [](GameManager& g) {
             // Passing 0 has to be a real change here: the loop below demands that the record
             // differs after the call, so the value stored before it cannot be 0.
             g.set_m_GrandNordPreviousSaisonCount(0);
         }},
        {"m_isCamelCampAdvicePlayed",
         [](GameManager& g) {
             g.set_m_isCamelCampAdvicePlayed(true);
         }},
        {"m_isLegendKingArthurAdvisePlayed",
         [](GameManager& g) {
             g.set_m_isLegendKingArthurAdvisePlayed(true);
         }},
        {"m_isCosmosAdvisePlayed",
         [](GameManager& g) {
             g.set_m_isCosmosAdvisePlayed(true);
         }},
        {"m_isAmazonAdvisePlayed",
         [](GameManager& g) {
             g.set_m_isAmazonAdvisePlayed(true);
         }},
        {"m_isGrandNordAdvisePlayed",
         [](GameManager& g) {
             g.set_m_isGrandNordAdvisePlayed(true);
         }},
        {"m_isNotebookAdvicePlayed",
         [](GameManager& g) {
             g.set_m_isNotebookAdvicePlayed(true);
         }},
        {"m_isDrawingAdvicePlayed",
         [](GameManager& g) {
             g.set_m_isDrawingAdvicePlayed(true);
         }},
        {"m_isSharePanelShown",
         [](GameManager& g) {
             g.set_m_isSharePanelShown(true);
         }},
        {"m_isSocialMediaPanelShown",
         [](GameManager& g) {
             g.set_m_isSocialMediaPanelShown(true);
         }},
        {"SaveTravelData",
         [](GameManager& g) {
             // This call changes no value and must still write, which is why the loop leaves it
             // out of the check for a changed record.
             g.SaveTravelData();
         }},
    };
    // These calls change the state in memory and leave the file alone. A caller that needs the
    // change on disk at once has to follow with a saving call or SaveTravelData.
    const std::vector<std::pair<const char*, Op>> waiting = {
        {"setLasMeditationPlayed",
         [](GameManager& g) {
             g.setLasMeditationPlayed(0, 1);
         }},
        {"setLasSoundscapePlayed",
         [](GameManager& g) {
             g.setLasSoundscapePlayed(0, 1);
         }},
        {"IncTimerStepPlayCount",
         [](GameManager& g) {
             g.IncTimerStepPlayCount(0, 1);
         }},
        {"IncrementSecondTravelBonusMedNotReadyCount",
         [](GameManager& g) {
             g.IncrementSecondTravelBonusMedNotReadyCount();
         }},
        {"IncrementSevenTravelBonusMedNotReadyCount",
         [](GameManager& g) {
             g.IncrementSevenTravelBonusMedNotReadyCount();
         }},
        {"neverRemindRating",
         [](GameManager& g) {
             g.set_neverRemindRating(true);
         }},
        {"addCurrentTravelStepActivityImage",
         [](GameManager& g) {
             g.addCurrentTravelStepActivityImage(0, "a.png");
         }},
        {"SetMeditationLength",
         [](GameManager& g) {
             g.SetMeditationLength(MediatationLength::E_SIX_MINUTES, 6.5f);
         }},
    };
    gm().init();
    for (const auto& [name, op] : saving) {
        SCOPED_TRACE(name);
        // pathLines() serves as the count of writes: it has to grow by exactly one for a saving
        // call and stay the same for a waiting one. Comparing the file alone would miss a call
        // that writes the same text twice.
        const std::size_t before = pathLines();
        const std::string record = engine::recordToText(gm().GetSaveContext());
        op(gm());
        EXPECT_EQ(pathLines(), before + 1);
        // The file must equal the record as it stands after the call, so a setter that saved first
        // and changed the value second would fail.
        EXPECT_EQ(readSave(), engine::recordToText(gm().GetSaveContext()));
        // The name is a const char*, and comparing it directly with a literal would compare
        // addresses. The string_view makes it a comparison of text.
        if (std::string_view(name) != "SaveTravelData") {
            EXPECT_NE(engine::recordToText(gm().GetSaveContext()), record) << "the change is made";
        }
    }
    // This loop has to come second: it compares file contents, and the saving calls above have
    // made sure that a file exists.
    for (const auto& [name, op] : waiting) {
        SCOPED_TRACE(name);
        const std::string file = readSave();
        const std::size_t before = pathLines();
        op(gm());
        EXPECT_EQ(pathLines(), before);
        EXPECT_EQ(readSave(), file);
    }
    // The loop above proves only that nothing was written. These reads show that the waiting calls
    // did take effect in memory.
    EXPECT_TRUE(gm().neverRemindRating());
    EXPECT_EQ(gm().GetSecondTravelBonusMedNotReadyCount(), 1);
    EXPECT_EQ(gm().GetSevenTravelBonusMedNotReadyCount(), 1);
    EXPECT_FLOAT_EQ(gm().GetMeditationLength(MediatationLength::E_SIX_MINUTES), 6.5f);
    EXPECT_FLOAT_EQ(gm().GetMeditationLength(MediatationLength::E_MINUTES_COUNT), 0.0f);
}

} // namespace

// A saving operation asked to store what is already stored writes nothing; a real change writes.
TEST_F(CoreTest, SavingOperationsWriteOnlyWhenAStoredValueChanges) {
    gm().init();
    // The first round stores the values and so creates the file. The loop below then repeats the
    // same values.
    gm().SetTravelStepState(1, 3, TravelStepState::E_AVAILABLE);
    gm().SetWasShown(1, 3);
    gm().set_m_isCosmosAdvisePlayed(true);
    gm().SetMusicVolume(0.5f);
    ASSERT_TRUE(saveExists());
    // With the file gone, a single write by any of the repeated calls would bring it back, so one
    // existence check covers all hundred rounds.
    std::filesystem::remove(savePath());
    for (int frame = 0; frame < 100; ++frame) {
        gm().SetTravelStepState(1, 3, TravelStepState::E_AVAILABLE);
        gm().SetWasShown(1, 3);
        gm().set_m_isCosmosAdvisePlayed(true);
        gm().SetMusicVolume(0.5f);
        // This count was not set earlier in the test, so 0 is already the stored value and the
        // call must not write.
        gm().SetTravelStepPlayCount(1, 3, 0);
        gm().set_m_GrandNordSaisonCount(gm().m_GrandNordSaisonCount());
    }
    EXPECT_FALSE(saveExists());
    // Step 4 was not opened before, so this is a real change. It writes the complete record, which
    // is why the flag set before the file was removed is in the new file.
    gm().SetTravelStepState(1, 4, TravelStepState::E_AVAILABLE);
    ASSERT_TRUE(saveExists());
    EXPECT_NE(readSave().find("\"m_isCosmosAdvisePlayed\": true"), std::string::npos);
}
