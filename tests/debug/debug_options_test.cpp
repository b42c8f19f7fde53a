/*
 * Runs the debug options against real game state: tests prepare progress, call an option on
 * DebugOptions, and compare what the game manager reports with what SavedData.json holds. The
 * helpers turn the steps of a travel into a vector, so a whole travel is checked in one
 * comparison. The skips also need an open meditation scene, which the fixture loads, and they act
 * through the scene that is current. The remaining tests cover the rating prompt, the share sheet,
 * the parsing of the product's address and the lifetime of the options object.
 */
#include "debug_fixture.hpp"
#include "engine/files.hpp"
#include "engine/platform.hpp"
#include "meditation/meditation_scene.hpp"
#include "services/rating/rating_prompt.hpp"
#include "services/share/share_sheet.hpp"
#include "services/storage/settings.hpp"

#include <gmock/gmock.h>

namespace debug_test {
namespace {

using core::TravelStepState;

constexpr int Steps = core::TravelStepCount;

std::vector<int> playCounts(const core::GameManager& g, int travel = 0) {
    std::vector<int> out;
    for (int s = 0; s < Steps; ++s) {
        out.push_back(g.GetTravelStepPlayCount(travel, s));
    }
    return out;
}

std::vector<TravelStepState> states(const core::GameManager& g, int travel = 0) {
    std::vector<TravelStepState> out;
    for (int s = 0; s < Steps; ++s) {
        out.push_back(g.GetTravelStepState(travel, s));
    }
    return out;
}

// Reads travel 0 only. A missing key makes at() throw, so an absent or malformed save fails the
// test instead of passing as zeros.
std::vector<int> savedPlayCounts(const nlohmann::json& doc) {
    std::vector<int> out;
    for (const auto& step : doc.at("m_travelSaveDataArray").at(0).at("m_travelStepSaveDataArray")) {
        out.push_back(step.at("m_playCount").get<int>());
    }
    // Brings the result to one entry per step: a shorter saved array is filled up with zeros and a
    // longer one is cut.
    out.resize(Steps);
    return out;
}

TEST_F(DebugTest, TheSkipsDoNothingWithoutTheirMeditationOpen) {
    // A play is recorded first, so a skip that wiped or added progress would change the file
    // compared below.
    game().IncrementTravelStepPlayCount(0, 0);
    const auto file = engine::Platform::persistentDataPath() / "SavedData.json";
    const auto before = engine::readWholeFile(file);
    options().SkipMeditation();
    options().SkipSoundscapeMeditation();
    // The frames give a write that comes late the chance to show before the file is read again.
    harness().frames(3);
    EXPECT_EQ(engine::readWholeFile(file), before);
    EXPECT_TRUE(harness().logged("Debug: no guided meditation is open"));
    EXPECT_TRUE(harness().logged("Debug: no soundscape meditation is open"));

    // Each skip looks only at its own kind of meditation.
    openSoundscape(2);
    options().SkipMeditation();
    EXPECT_FALSE(meditation::MeditationScene::current()->hasEnded());
    openGuided(2);
    options().SkipSoundscapeMeditation();
    EXPECT_FALSE(meditation::MeditationScene::current()->hasEnded());
    // Both scenes were opened on index 2, so these two counters are the ones a wrong skip would
    // have raised.
    EXPECT_EQ(game().GetTravelStepPlayCount(0, 2), 0);
    EXPECT_EQ(game().GetSoundscapePlayCount(0, 2), 0);
}

TEST_F(DebugTest, SkipMeditationEndsTheGuidedMeditationOnceAsItsEndWould) {
    game().SetTravelStepState(0, 1, TravelStepState::E_AVAILABLE);
    openGuided(1);
    // The pointer is used again after a later frame, so the test relies on the Guided scene still
    // being loaded while it fades out.
    auto* scene = meditation::MeditationScene::current();
    ASSERT_NE(scene, nullptr);
    options().SkipMeditation();
    EXPECT_TRUE(scene->hasEnded());
    EXPECT_EQ(game().GetTravelStepPlayCount(0, 1), 1);
    EXPECT_EQ(game().GetTravelStepState(0, 2), TravelStepState::E_AVAILABLE) << "the next step opens";
    EXPECT_EQ(savedPlayCounts(saved())[1], 1);

    // Pressed again while the scene fades out, and then the end marker arriving late: still one play.
    options().SkipMeditation();
    harness().frame();
    scene->MyCallbackFunction(
        0, audio::CallbackKind::Marker,
        audio::CallbackInfo{.kind = audio::CallbackKind::Marker, .label = "Meditation_End"});
    EXPECT_EQ(game().GetTravelStepPlayCount(0, 1), 1);
    EXPECT_TRUE(harness().logged("Debug: the guided meditation has already ended"));
}

TEST_F(DebugTest, SkipSoundscapeMeditationRecordsTheSoundscapeOnce) {
    openSoundscape(3);
    options().SkipSoundscapeMeditation();
    // No frame runs between the two presses, so the count of 1 shows that the guard against a
    // second play works at once and does not wait for an update.
    options().SkipSoundscapeMeditation();
    EXPECT_EQ(game().GetSoundscapePlayCount(0, 3), 1);
    EXPECT_EQ(game().GetTravelStepPlayCount(0, 3), 0) << "a soundscape does not count as its step";
}

TEST_F(DebugTest, UnlockAllMeditationsOpensEveryStepAndAddsAPlayToStepsOneToSix) {
    options().UnlockAllMeditations();
    EXPECT_THAT(states(game()), ::testing::Each(TravelStepState::E_AVAILABLE));
    // Step 0 gets no play, and each press adds one to the six others: the first gives 0 and six
    // ones, the second 0 and six twos. Pressing again is therefore not without effect.
    EXPECT_THAT(playCounts(game()), ::testing::ElementsAre(0, 1, 1, 1, 1, 1, 1));
    options().UnlockAllMeditations();
    EXPECT_THAT(playCounts(game()), ::testing::ElementsAre(0, 2, 2, 2, 2, 2, 2));
    EXPECT_THAT(savedPlayCounts(saved()), ::testing::ElementsAre(0, 2, 2, 2, 2, 2, 2));
    EXPECT_THAT(playCounts(game(), 1), ::testing::Each(0)) << "other travels are left alone";
}

TEST_F(DebugTest, TheFirstTravelResetsClearPlayCountsAndLeaveStates) {
    // Both resets run through the same body by way of a pointer to member. The counts list what
    // must remain for the seven steps of travel 0.
    const struct {
        void (debug::DebugOptions::*reset)();
        std::vector<int> counts;
    } cases[] = {
        {&debug::DebugOptions::ResetPlayedTravelToFirstPlay, {0, 0, 0, 0, 0, 0, 0}},
        {&debug::DebugOptions::ResetPlayedTravelToFirstPlayExecptFirst, {3, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        // Each case starts from a new record, since plays left by the case before would add to its
        // counts.
        freshRecord();
        options().UnlockAllMeditations();
        // The unlock leaves step 0 without plays, so three increments make the counts 3, 1, 1, 1,
        // 1, 1, 1. The first reset must clear the 3 and the second must keep it.
        for (int i = 0; i < 3; ++i) {
            game().IncrementTravelStepPlayCount(0, 0);
        }
        // One step gets a state other than the one the unlock gave, so a reset that rewrote all
        // steps as available would show in the comparison.
        game().SetTravelStepState(0, 4, TravelStepState::E_SELECTED);
        // A play in travel 1 serves as the control: it must survive resets that concern travel 0.
        game().IncrementTravelStepPlayCount(1, 2);
        const auto statesBefore = states(game());
        (options().*c.reset)();
        EXPECT_EQ(playCounts(game()), c.counts);
        EXPECT_EQ(savedPlayCounts(saved()), c.counts);
        EXPECT_EQ(states(game()), statesBefore);
        EXPECT_TRUE(game().IsNotPlayedMeditation(0, 3)) << "open, and behaving as never played";
        EXPECT_EQ(game().GetTravelStepPlayCount(1, 2), 1);
    }
}

TEST_F(DebugTest, ResetTravelSaveDataIsTheSharedStatesReset) {
    options().UnlockAllMeditations();
    game().set_m_isCamelCampAdvicePlayed(true);
    game().SetSecondTravelBonusMedS20MinPlayed(true);
    // Unlike the two first-travel resets, this one locks the steps again and clears the played
    // flags as well as the counts.
    options().ResetTravelSaveData();
    EXPECT_THAT(playCounts(game()), ::testing::Each(0));
    EXPECT_EQ(game().GetTravelStepState(0, 3), TravelStepState::E_LOCKED);
    EXPECT_FALSE(game().m_isCamelCampAdvicePlayed());
    EXPECT_FALSE(game().GetSecondTravelBonusMedS20MinPlayed());
    EXPECT_THAT(savedPlayCounts(saved()), ::testing::Each(0));
}

TEST_F(DebugTest, ClearLocalMailchimpForgetsTheNewsletterState) {
    game().set_m_isEmailSend(true);
    game().set_m_userEmail("someone@example.org");
    game().set_m_isCustomDestinationSend(true);
    options().ClearLocalMailchimp();
    EXPECT_FALSE(game().m_isEmailSend());
    EXPECT_EQ(game().m_userEmail(), "");
    EXPECT_FALSE(game().m_isCustomDestinationSend());
    // The file is read without any further change to the record, so the option itself must have
    // saved the cleared values.
    const auto doc = saved();
    EXPECT_EQ(doc.at("m_userEmail"), "");
    EXPECT_EQ(doc.at("m_isEmailSend"), false);
    EXPECT_EQ(doc.at("m_isCustomDestinationSend"), false);
}

TEST_F(DebugTest, ShowRatingMenuShowsThePromptWhateverItsRulesSay) {
    auto& prompt = services::rating::RatingPrompt::Instance();
    prompt.setStorePage("https://store.example/ulo");
    prompt.ShowNow();
    prompt.NoThanks(); // answered: its own rules would never show it again
    // A reason for refusal must exist here, otherwise the prompt showing below would prove nothing
    // about the option going past the rules.
    ASSERT_FALSE(prompt.refusal(true).empty());
    options().ShowRatingMenu();
    EXPECT_TRUE(prompt.isShowing());
}

TEST_F(DebugTest, TestShareOpensTheShareSheetWithTheTextAndTheProductsAddress) {
    auto& sheet = services::share::ShareSheet::Instance();
    options().TestShare();
    ASSERT_TRUE(sheet.isShowing());
    // The address at the end is the one SetUp passed to setShareAddress. The escapes stand for a
    // typographic apostrophe and an accented e.
    EXPECT_EQ(sheet.sharedText(), "J\u2019ai un coup de coeur pour cette application de m\u00e9ditation. "
                                  "Essaie-la ! https://ulo.example.org/");
    options().TestShare(); // one sheet at a time
    EXPECT_TRUE(harness().logged("Debug: the share sheet is not available now"));
    sheet.Close();
    EXPECT_FALSE(sheet.isShowing());
}

TEST(DebugShareAddress, TheProductsWebAddressComesFromTheDeploymentSettings) {
    using services::storage::parseProductSettings;
    const auto product = parseProductSettings(R"({"product": {"webAddress": "https://ulo.example/"}})");
    ASSERT_TRUE(product);
    EXPECT_EQ(product->webAddress, "https://ulo.example/");
    // A missing address is accepted and comes out empty, while one that is present but not https,
    // or not a string, makes the parser refuse the whole document.
    EXPECT_TRUE(parseProductSettings(R"({"product": {}})")->webAddress.empty());
    for (const char* refused :
         {R"({"product": {"webAddress": "file:///etc/passwd"}})",
          R"({"product": {"webAddress": "http://ulo.example/"}})", R"({"product": {"webAddress": 3}})"}) {
        // Declared inside the loop, so a message left by one case cannot satisfy the check of the
        // next.
        std::string error;
        EXPECT_FALSE(parseProductSettings(refused, &error)) << refused;
        EXPECT_THAT(error, ::testing::HasSubstr("product.webAddress")) << refused;
    }
}

TEST_F(DebugTest, AnOptionTakenBeforeTheRecordIsReadKeepsTheSavedProgress) {
    game().IncrementTravelStepPlayCount(0, 0);
    game().set_m_userEmail("kept@example.org");
    core::GameManager::ResetForTests(); // a new run, before any scene read the file
    // The option has to read the saved file before it changes and saves the record, or an empty
    // record would overwrite the play and the address.
    options().UnlockAllMeditations();
    // The count stays 1 because the unlock adds plays to steps 1 to 6 and none to step 0.
    EXPECT_EQ(game().GetTravelStepPlayCount(0, 0), 1);
    EXPECT_EQ(saved().at("m_userEmail"), "kept@example.org");
}

TEST_F(DebugTest, TheOptionsAreMadeOnceAndLiveOverSceneChanges) {
    auto* first = debug::DebugOptions::Current.get();
    ASSERT_NE(first, nullptr);
    debug::DebugOptions::OnStartup();
    EXPECT_EQ(debug::DebugOptions::Current.get(), first);
    openGuided(0);
    openEmpty();
    EXPECT_EQ(debug::DebugOptions::Current.get(), first);
    std::vector<std::string> changed;
    auto subscription = first->PropertyChanged.add([&](const std::string& name) { changed.push_back(name); });
    // The interface must hand out the very list that is the member, or listeners who subscribe
    // through it would miss what OnPropertyChanged announces.
    auto& viaInterface = static_cast<services::debug_panel::NotifiesPropertyChanged&>(*first);
    EXPECT_EQ(&viaInterface.propertyChanged(), &first->PropertyChanged);
    first->OnPropertyChanged("Anything");
    EXPECT_THAT(changed, ::testing::ElementsAre("Anything"));
    // The callback holds a reference to the local vector, while the options object outlives this
    // test body, so the subscription is removed first.
    subscription.remove();
}

} // namespace
} // namespace debug_test
