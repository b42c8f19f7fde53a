// The save file: its format, what a new run starts from, earlier files, repairs and the reset.
#include "core/file_system.hpp"
#include "core_fixture.hpp"

#include <functional>
#include <nlohmann/json.hpp>

using namespace core;

namespace {

using nlohmann::ordered_json;

// Returns the member names in the order they stand in the file. This relies on ordered_json, which
// keeps insertion order; plain nlohmann::json sorts its keys, and the order checks made with this
// helper would then say nothing about what was written.
std::vector<std::string> keysOf(const ordered_json& object) {
    std::vector<std::string> keys;
    for (const auto& item : object.items()) {
        keys.push_back(item.key());
    }
    return keys;
}

// A file as an earlier version wrote it: no volumes, five travels, some progress.
std::string earlierVersionFile() {
    // The outer index sets how far each travel got: steps 0 to t are open, the steps before t were
    // played twice, and the last meditation is t - 1. For t = 3 that gives steps 0 to 3 with state
    // 1, a count of 2 on steps 0 to 2, and a last meditation of 2. Travel 0 has only its first
    // step open, no plays and -1. The load test picks its expected numbers from this pattern, so
    // change both together.
    ordered_json travels = ordered_json::array();
    for (int t = 0; t < 5; ++t) {
        ordered_json steps = ordered_json::array();
        for (int s = 0; s < 7; ++s) {
            // Only two of the step's members are written, so loading also has to fill in the ones
            // left out.
            steps.push_back({{"m_stepState", s <= t ? 1 : 0}, {"m_playCount", s < t ? 2 : 0}});
        }
        travels.push_back({{"m_lastMeditationPlayed", t - 1}, {"m_travelStepSaveDataArray", steps}});
    }
    // dump() without an indent gives one compact line, unlike the indented text the manager
    // writes, so this input also differs in layout.
    return ordered_json{{"m_isEmailSend", true}, {"m_travelSaveDataArray", travels}}.dump();
}

// Pins the state that init() builds when there is no file. Other tests here compare against the
// same defaults, such as -1 for the last meditation, step 0 open and 37 timer steps, so a change
// to a default shows up in several places.
TEST_F(CoreTest, FirstRunStartsFromDefaultsAndWritesNothing) {
    gm().init();
    EXPECT_TRUE(gm().IsInit());
    // Checked straight after init() and before any setter runs, because a setter that saves would
    // create the file.
    EXPECT_FALSE(saveExists()) << "the file is made by the first saving operation";
    const SaveContext& c = gm().GetSaveContext();
    EXPECT_FLOAT_EQ(c.m_musicVolume, 0.75f);
    EXPECT_FLOAT_EQ(c.m_ambiancesVolume, 0.75f);
    EXPECT_FLOAT_EQ(c.m_voicesVolume, 0.75f);
    EXPECT_EQ(c.m_GrandNordPreviousSaisonCount, -1);
    // The sizes are asserted fatally because the lines below index into these arrays; going on
    // with a short array would read out of bounds.
    ASSERT_EQ(c.m_travelSaveDataArray.size(), 7u);
    for (const TravelSaveData& travel : c.m_travelSaveDataArray) {
        // -1 stands for nothing played yet. 0 cannot serve for that, since it is a valid index:
        // the reset test stores it as a played meditation.
        EXPECT_EQ(travel.m_lastMeditationPlayed, -1);
        EXPECT_EQ(travel.m_lastSoundScapePlayed, -1);
        ASSERT_EQ(travel.m_travelStepSaveDataArray.size(), 7u);
        for (std::size_t s = 0; s < 7; ++s) {
            EXPECT_EQ(travel.m_travelStepSaveDataArray[s].m_stepState,
                      s == 0 ? TravelStepState::E_AVAILABLE : TravelStepState::E_LOCKED);
        }
    }
    ASSERT_EQ(c.m_timerSaveDataArray.size(), 1u);
    ASSERT_EQ(c.m_timerSaveDataArray[0].m_timerStepSaveDataArray.size(), 37u);
    for (const auto& timerStep : c.m_timerSaveDataArray[0].m_timerStepSaveDataArray) {
        EXPECT_EQ(timerStep.m_playCount, 0);
    }
}

// Guards the written layout: member names, their order, the indentation and the number form of the
// states. The names are compared as literal text, odd spellings included, because files already on
// disk are matched by these keys; renaming one would make the stored value read as absent.
TEST_F(CoreTest, FileHoldsEveryFieldInOrderWithStatesAsIntegers) {
    gm().init();
    // This is the saving operation that creates the file. Travel 2 and step 3 are the entries
    // examined further down, where the state must appear as the integer 1.
    gm().SetTravelStepState(2, 3, TravelStepState::E_AVAILABLE);
    const std::string text = readSave();
    // back() on an empty string is undefined, so the test stops here if nothing was written.
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    EXPECT_NE(text[text.size() - 2], '\n') << "one line end";
    // The leading line break and four spaces tie the match to a whole line at the first nesting
    // level, so a compact dump or another indent width fails.
    EXPECT_NE(text.find("\n    \"m_isShowMailchimpPanel\": false,\n"), std::string::npos)
        << "one member per indented line";

    const ordered_json file = ordered_json::parse(text);
    // Comparing whole vectors catches a missing, added or moved member alike. A new field in the
    // save context therefore has to be added here at its position.
    EXPECT_EQ(keysOf(file), (std::vector<std::string>{"m_isShowMailchimpPanel",
                                                      "m_isSharePanelShown",
                                                      "m_isSocialMediaPanelShown",
                                                      "m_isEmailSend",
                                                      "m_userEmail",
                                                      "m_isCustomDestinationSend",
                                                      "m_neverReminfRating",
                                                      "m_musicVolume",
                                                      "m_ambiancesVolume",
                                                      "m_voicesVolume",
                                                      "m_isCamelCampAdvicePlayed",
                                                      "m_isNotebookAdvicePlayed",
                                                      "m_isDrawingAdvicePlayed",
                                                      "m_isLegendKingArthurAdvisePlayed",
                                                      "m_isCosmosAdvisePlayed",
                                                      "m_isAmazonAdvisePlayed",
                                                      "m_isLungsEarthUnlockPlayed",
                                                      "m_isGrandNordAdvisePlayed",
                                                      "m_secondTravelBonusMedS20MinPlayed",
                                                      "m_secondTravelBonusMedNotReadyCount",
                                                      "m_SevenTravelBonusOursMeditationPlayed",
                                                      "m_sevenTravelBonusMedNotReadyCount",
                                                      "m_lungOfEarthNotReadyCount",
                                                      "m_lungOfEarthReadyCount",
                                                      "m_GrandNordSaisonCount",
                                                      "m_GrandNordPreviousSaisonCount",
                                                      "m_travelSaveDataArray",
                                                      "m_timerSaveDataArray"}));
    const ordered_json& travel = file["m_travelSaveDataArray"][2];
    EXPECT_EQ(keysOf(travel),
              (std::vector<std::string>{"m_lastMeditationPlayed", "m_lastMedWasSoundscape",
                                        "m_lastSoundScapePlayed", "m_playedMeditationLengthArray",
                                        "m_travelStepSaveDataArray", "m_travelGuid"}));
    EXPECT_EQ(travel["m_playedMeditationLengthArray"].size(), 8u);
    const ordered_json& step = travel["m_travelStepSaveDataArray"][3];
    EXPECT_EQ(keysOf(step),
              (std::vector<std::string>{"m_stepState", "m_playCount", "m_playSoundscapeMeditationCount",
                                        "m_activityImageIndex", "m_wasShown", "m_soundscapeWasShown",
                                        "m_lastPlayDuration", "m_activityScreenshotArray",
                                        "m_SoundScapelastPlayDuration"}));
    EXPECT_EQ(step["m_stepState"], 1);
    EXPECT_EQ(file["m_timerSaveDataArray"][0]["m_timerStepSaveDataArray"].size(), 37u);
    // 0.75 has an exact binary form, so the stored number can be compared with == and needs no
    // tolerance.
    EXPECT_EQ(file["m_musicVolume"], 0.75);
}

// Separates what is stored from what lives only as long as the process. The length, the selected
// travel and the first-launch flag are set to values other than their defaults, so finding the
// defaults after the restart shows that they were not read back from the file.
TEST_F(CoreTest, ProgressSurvivesARestartButTheRunsSelectionDoesNot) {
    gm().init();
    gm().m_mediationLength = MediatationLength::E_FORTY_MINUTES;
    gm().m_currentSelectedTravel = 4;
    gm().m_isFirstLaunch = false;
    gm().SetTravelStepState(4, 1, TravelStepState::E_AVAILABLE);
    gm().IncrementTravelStepPlayCount(4, 0);
    gm().SetTravelStepLastPlayDuration(4, 0, 612.5f);
    // The image call takes a travel but no step, so the selected step decides where the path is
    // filed. It has to be set first for the lookup with travel 4, step 0, image 0 to find it.
    gm().m_currentSelectedStep = 0;
    gm().addCurrentTravelStepActivityImage(4,
                                           "ActivityScreenshots/travel_4/travelStep_0/activityImage_0.png");
    // Kept last on purpose: the image path reaches the file with this save, because a save writes
    // the whole context and not just the changed member. Moved above the image call, it would
    // leave the later path check without its data.
    gm().set_m_userEmail("calm@example.org");

    // Drops the manager but leaves the file on disk, so the following init() has to rebuild the
    // progress from what was saved.
    GameManager::ResetForTests(); // a new process
    gm().init();
    EXPECT_EQ(gm().m_mediationLength, MediatationLength::E_TEN_MINUTES);
    EXPECT_EQ(gm().m_currentSelectedTravel, 0);
    EXPECT_TRUE(gm().m_isFirstLaunch);
    EXPECT_EQ(gm().GetTravelStepState(4, 1), TravelStepState::E_AVAILABLE);
    EXPECT_EQ(gm().GetTravelStepPlayCount(4, 0), 1);
    EXPECT_FLOAT_EQ(gm().GetTravelStepLastPlayDuration(4, 0), 612.5f);
    // The path comes back through this reference argument, while the return value only tells
    // whether an image exists at that index.
    std::string path;
    EXPECT_TRUE(gm().getTravelStepActivityImagePath(4, 0, 0, path)) << "saved along with the e-mail";
    EXPECT_EQ(path, "ActivityScreenshots/travel_4/travelStep_0/activityImage_0.png");
    EXPECT_EQ(gm().m_userEmail(), "calm@example.org");
}

// One row of a table-driven load test: a label for failure messages, the raw file text, and the
// checks to run on the loaded context. The checks return void because the fatal ASSERT macros need
// that; a failed one leaves only its own lambda, and the loop goes on with the next row.
struct LoadCase {
    const char* name;
    std::string file;
    std::function<void(const SaveContext&)> check;
};

// Each row is a file that differs from what the manager writes today yet must load without being
// set aside as unreadable. To cover another variant, add a row; the loop below does the rest.
TEST_F(CoreTest, FilesOfEarlierVersionsAndOtherWritersLoad) {
    const std::vector<LoadCase> cases = {
        {"five travels are padded to seven, the new ones with step 0 open", earlierVersionFile(),
         [](const SaveContext& c) {
             ASSERT_EQ(c.m_travelSaveDataArray.size(), 7u);
             EXPECT_TRUE(c.m_isEmailSend);
             // From the generator: travel 4 has 4 - 1 = 3 as its last meditation and step 4 open,
             // since 4 <= 4. Travel 3 has a count of 2 on step 2, since 2 < 3.
             EXPECT_EQ(c.m_travelSaveDataArray[4].m_lastMeditationPlayed, 3);
             EXPECT_EQ(c.m_travelSaveDataArray[4].m_travelStepSaveDataArray[4].m_stepState,
                       TravelStepState::E_AVAILABLE);
             EXPECT_EQ(c.m_travelSaveDataArray[3].m_travelStepSaveDataArray[2].m_playCount, 2);
             // Indexes 5 and 6 are the travels the file lacks. They must look like those of a
             // first run and not copy the progress of travel 4.
             for (std::size_t t : {5u, 6u}) {
                 const auto& steps = c.m_travelSaveDataArray[t].m_travelStepSaveDataArray;
                 ASSERT_EQ(steps.size(), 7u);
                 EXPECT_EQ(steps[0].m_stepState, TravelStepState::E_AVAILABLE);
                 EXPECT_EQ(steps[1].m_stepState, TravelStepState::E_LOCKED);
                 EXPECT_EQ(c.m_travelSaveDataArray[t].m_lastMeditationPlayed, -1);
             }
         }},
        {"missing volume keys read as 0.75", R"({"m_isSharePanelShown": true})",
         [](const SaveContext& c) {
             // A member that is present is checked beside the missing ones, so a load that dropped
             // the file and fell back to defaults would fail.
             EXPECT_TRUE(c.m_isSharePanelShown);
             EXPECT_FLOAT_EQ(c.m_musicVolume, 0.75f);
             EXPECT_FLOAT_EQ(c.m_ambiancesVolume, 0.75f);
             EXPECT_FLOAT_EQ(c.m_voicesVolume, 0.75f);
             EXPECT_EQ(c.m_travelSaveDataArray.size(), 7u);
         }},
        {"unknown members are ignored, any whitespace is accepted",
         "{\"m_future\":{\"a\":[1,2]},\r\n\t\"m_voicesVolume\":0.5 , \"m_GrandNordSaisonCount\":2}",
         [](const SaveContext& c) {
             // The unknown member comes first and holds a nested object with an array, so its
             // whole value has to be skipped before the known ones are reached. The text is an
             // ordinary literal, not a raw one, so \r, \n and \t are real control characters.
             EXPECT_FLOAT_EQ(c.m_voicesVolume, 0.5f);
             EXPECT_EQ(c.m_GrandNordSaisonCount, 2);
         }},
        {"a stored 2 reads back as selected", R"({"m_travelSaveDataArray": [{"m_travelStepSaveDataArray":
            [{"m_stepState": 1}, {"m_stepState": 2}, {}, {}, {}, {}, {}]}]})",
         [](const SaveContext& c) {
             EXPECT_EQ(c.m_travelSaveDataArray[0].m_travelStepSaveDataArray[1].m_stepState,
                       TravelStepState::E_SELECTED);
         }},
        {"more than seven travels are kept as they are",
         ordered_json{{"m_travelSaveDataArray", std::vector<ordered_json>(9, ordered_json::object())}}.dump(),
         [](const SaveContext& c) {
             // Seven is a minimum and not a cap: padding adds travels, but surplus ones must not
             // be cut off, or their progress would be lost at the next save.
             EXPECT_EQ(c.m_travelSaveDataArray.size(), 9u);
         }},
        {"the reserved travel identifier is not carried",
         R"({"m_travelSaveDataArray": [{"m_travelGuid": "x"}, {}, {}, {}, {}, {}, {}]})",
         [](const SaveContext& c) {
             EXPECT_EQ(c.m_travelSaveDataArray[0].m_travelGuid, "");
         }},
    };
    for (const LoadCase& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // The order matters. The old manager goes first so that init() starts afresh instead of
        // keeping the previous row's context, and the file has to be in place before init() reads
        // it.
        GameManager::ResetForTests();
        writeSave(testCase.file);
        gm().init();
        EXPECT_TRUE(gm().IsInit());
        testCase.check(gm().GetSaveContext());
        EXPECT_TRUE(filesStartingWith("SavedData.json.unreadable").empty()) << "nothing was unreadable";
    }
}

// These rows hold arrays that are empty or too short inside a record. The load must bring them to
// full size, keep the entries that were there, and leave a log line naming the file.
TEST_F(CoreTest, RecordsTheSystemNeverWritesAreRepairedAndLogged) {
    const std::vector<LoadCase> cases = {
        {"no travels", R"({"m_travelSaveDataArray": []})",
         [](const SaveContext& c) {
             ASSERT_EQ(c.m_travelSaveDataArray.size(), 7u);
             EXPECT_EQ(c.m_travelSaveDataArray[0].m_travelStepSaveDataArray[0].m_stepState,
                       TravelStepState::E_AVAILABLE);
         }},
        {"a travel with three steps keeps them and gets four locked ones",
         R"({"m_travelSaveDataArray": [{}, {"m_travelStepSaveDataArray": [{"m_stepState": 1, "m_playCount": 1},
             {"m_stepState": 1}, {"m_playCount": 4}]}, {}, {}, {}, {}, {}]})",
         [](const SaveContext& c) {
             const auto& steps = c.m_travelSaveDataArray[1].m_travelStepSaveDataArray;
             ASSERT_EQ(steps.size(), 7u);
             // The three stored steps keep their values, including the count of 4 on step 2, which
             // has no state of its own in the file. Steps 3 to 6 are the added ones and come in
             // locked, so a repair never opens steps the user has not reached.
             EXPECT_EQ(steps[1].m_stepState, TravelStepState::E_AVAILABLE);
             EXPECT_EQ(steps[2].m_playCount, 4);
             EXPECT_EQ(steps[3].m_stepState, TravelStepState::E_LOCKED);
             EXPECT_EQ(steps[6].m_stepState, TravelStepState::E_LOCKED);
         }},
        {"a travel without steps opens its first again",
         R"({"m_travelSaveDataArray": [{}, {}, {"m_travelStepSaveDataArray": []}, {}, {}, {}, {}]})",
         [](const SaveContext& c) {
             const auto& steps = c.m_travelSaveDataArray[2].m_travelStepSaveDataArray;
             ASSERT_EQ(steps.size(), 7u);
             // With no step left to keep, the added step 0 has to be open; seven locked steps
             // would leave the travel with nowhere to start.
             EXPECT_EQ(steps[0].m_stepState, TravelStepState::E_AVAILABLE);
         }},
        {"no timer record", R"({"m_timerSaveDataArray": []})",
         [](const SaveContext& c) {
             ASSERT_EQ(c.m_timerSaveDataArray.size(), 1u);
             EXPECT_EQ(c.m_timerSaveDataArray[0].m_timerStepSaveDataArray.size(), 37u);
         }},
        {"a short timer record keeps its counts",
         R"({"m_timerSaveDataArray": [{"m_timerStepSaveDataArray": [{"m_playCount": 3}]}]})",
         [](const SaveContext& c) {
             const auto& counts = c.m_timerSaveDataArray[0].m_timerStepSaveDataArray;
             ASSERT_EQ(counts.size(), 37u);
             // The single stored count stays at index 0 and 36 steps are added behind it, because
             // callers look counts up by step index.
             EXPECT_EQ(counts[0].m_playCount, 3);
         }},
    };
    for (const LoadCase& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        GameManager::ResetForTests();
        // The log outlives the manager, so without this a repair line from an earlier row could
        // satisfy the check for a later one.
        engine::Log::clear();
        writeSave(testCase.file);
        gm().init();
        testCase.check(gm().GetSaveContext());
        // Matching a substring up to the path leaves any wording after it free to change.
        EXPECT_TRUE(harness.loggedSubstring("Repaired the progress read from " + savePath().string()));
    }
}

// The setters first give a value other than the default to members on both sides of the line:
// those that the reset must keep and those it must clear. A member left at its default would pass
// whether or not the reset touched it.
TEST_F(CoreTest, ResetKeepsVolumesFlagsAndTheFirstTimerRecordAndAddsOne) {
    gm().init();
    gm().SetVoicesVolume(0.2f);
    gm().set_m_isEmailSend(true);
    gm().set_m_userEmail("calm@example.org");
    gm().set_neverRemindRating(true);
    gm().SetIsShowMailchimpPanel();
    gm().set_m_isSharePanelShown(true);
    // Timer step 5 gets a count of 1 so that the first timer record can be recognised after the
    // reset.
    gm().IncTimerStepPlayCount(0, 5);
    gm().set_m_isCamelCampAdvicePlayed(true);
    gm().set_m_isLungsEarthUnlockPlayed(true);
    gm().set_m_GrandNordSaisonCount(3);
    gm().set_m_GrandNordPreviousSaisonCount(2);
    gm().SetSevenTravelBonusOursMeditationPlayed(true);
    gm().IncrementSecondTravelBonusMedNotReadyCount();
    gm().SetTravelStepState(3, 4, TravelStepState::E_AVAILABLE);
    gm().IncrementTravelStepPlayCount(3, 0);
    gm().setLasMeditationPlayed(3, 0);
    // Taken after the setters, so that their own saves are not counted. The difference of one
    // below then means that the reset changes everything in memory and saves once, not once for
    // each cleared field.
    const std::size_t before = pathLines();

    gm().ResetTravelSaveData();
    EXPECT_EQ(pathLines(), before + 1) << "written once";

    const SaveContext& c = gm().GetSaveContext();
    EXPECT_FLOAT_EQ(c.m_voicesVolume, 0.2f);
    EXPECT_TRUE(c.m_isEmailSend);
    EXPECT_EQ(c.m_userEmail, "calm@example.org");
    EXPECT_TRUE(c.m_neverReminfRating);
    EXPECT_TRUE(c.m_isShowMailchimpPanel);
    EXPECT_TRUE(c.m_isSharePanelShown);
    EXPECT_FALSE(c.m_isCamelCampAdvicePlayed);
    EXPECT_FALSE(c.m_isLungsEarthUnlockPlayed);
    EXPECT_FALSE(c.m_SevenTravelBonusOursMeditationPlayed);
    EXPECT_EQ(c.m_secondTravelBonusMedNotReadyCount, 0);
    EXPECT_EQ(c.m_GrandNordSaisonCount, 0);
    // Returns to -1 and not to 0, the same value a first run starts from; the 2 stored above must
    // be gone.
    EXPECT_EQ(c.m_GrandNordPreviousSaisonCount, -1);
    EXPECT_EQ(gm().GetTravelStepState(3, 4), TravelStepState::E_LOCKED);
    EXPECT_EQ(gm().GetTravelStepState(3, 0), TravelStepState::E_AVAILABLE);
    EXPECT_EQ(gm().GetTravelStepPlayCount(3, 0), 0);
    EXPECT_EQ(gm().getLastMeditationPlayed(3), -1);
    // The reset appends a fresh timer record behind the existing one. Record 0 still holds the
    // count made before, and the new record has the full 37 steps.
    ASSERT_EQ(c.m_timerSaveDataArray.size(), 2u);
    EXPECT_EQ(gm().GetTimerStepPlayCount(0, 5), 1);
    EXPECT_EQ(c.m_timerSaveDataArray[1].m_timerStepSaveDataArray.size(), 37u);

    gm().ResetTravelSaveData();
    EXPECT_EQ(gm().GetSaveContext().m_timerSaveDataArray.size(), 3u) << "each reset adds one";
    // The value was set as the float 0.2f. The comma right after 0.2 proves that the short form is
    // written, and not the digits of the float widened to double, 0.20000000298.
    EXPECT_NE(readSave().find("\"m_voicesVolume\": 0.2,"), std::string::npos);
}

// A minimal record, unrelated to the save context, showing what the file system needs from a type:
// a static recordFields() that returns a tuple pairing each key with a member pointer. A member
// left out of that tuple would be neither written nor read.
struct Contact {
    std::string m_email;
    int m_tries = 1;
    static constexpr auto recordFields() {
        return std::tuple{engine::recordField("m_email", &Contact::m_email),
                          engine::recordField("m_tries", &Contact::m_tries)};
    }
};

TEST_F(CoreTest, FileSystemSavesAndLoadsAnyRecordAndLogsTheFullPath) {
    // Starts out holding a value, so the check after the failed load shows that the optional is
    // emptied and that a caller cannot mistake old contents for loaded ones.
    std::optional<Contact> loaded = Contact{};
    EXPECT_FALSE(FileSystem::LoadJsonFromSavedDataPath("user.json", loaded));
    EXPECT_FALSE(loaded.has_value());

    const std::string path = (harness.dataFolder() / "user.json").string();
    // 3 differs from the default of 1 for m_tries, so reading 3 back proves that the number came
    // from the file.
    EXPECT_TRUE(FileSystem::SaveJsonToSavedDataPath(Contact{"calm@example.org", 3}, "user.json"));
    EXPECT_EQ(engine::Log::entries().back().text, path);
    EXPECT_EQ(engine::Log::entries().back().level, engine::LogLevel::Info);

    // Saving has already logged the same path. Clearing it lets the checks below show that loading
    // logs the path itself, and logs nothing else.
    engine::Log::clear();
    ASSERT_TRUE(FileSystem::LoadJsonFromSavedDataPath("user.json", loaded));
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->m_email, "calm@example.org");
    EXPECT_EQ(loaded->m_tries, 3);
    EXPECT_TRUE(harness.logged(path));
    EXPECT_EQ(engine::Log::entries().size(), 1u);
}

} // namespace
