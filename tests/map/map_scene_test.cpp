// The travel map: first visits and returns, the initial selection, the path reveal, the length
// choice, the countdown to the meditation request, the seasons and the controller's name.
#include "content/panels/download_travel_package_panel.hpp"
#include "content/panels/panels_types.hpp"
#include "engine/files.hpp"
#include "map/hour_glass_btn.hpp"
#include "map/map_scene_play_button.hpp"
#include "map/sound_scape_button.hpp"
#include "map/travel_path.hpp"
#include "map_scene_fixture.hpp"
#include "services/rating/rating_prompt.hpp"
#include "settings/information_scene.hpp"
#include "shell/screen_manager.hpp"

#include <gtest/gtest.h>

namespace map_test {

namespace {

using core::MediatationLength;
using core::TravelStepState;

// A missing object counts as inactive, so a false result alone does not show that the object
// exists.
bool active(engine::SceneObject* o) {
    return o && o->activeSelf();
}

} // namespace

// Covers the state before anything is played: step 0 is selected on its own, and the sound names
// and the length come from its button's fields.
TEST_F(MapSceneTest, AFreshRecordOpensAtTenMinutesOnStepZeroAlone) {
    openMap();
    ASSERT_EQ(map()->m_previousStepBtn.get(), step(0));
    EXPECT_EQ(game().m_currentSelectedStep, 0);
    EXPECT_EQ(game().m_currentSoundPlayEventName, "Play_Meditation_Voyage_01_Etape_01");
    EXPECT_EQ(game().m_currentSoundSwitchStateName, "Etape_01");
    EXPECT_FLOAT_EQ(game().GetMeditationLength(MediatationLength::E_TEN_MINUTES), 10.5f);
    EXPECT_EQ(game().m_mediationLength, MediatationLength::E_TEN_MINUTES);
    // Length1 is the button wired to OnTenMinSelected.
    EXPECT_TRUE(object("Length1")->getComponent<map::HourGlassBtn>()->isSelected());
    EXPECT_FALSE(object("Length0")->getComponent<map::HourGlassBtn>()->isSelected());
    EXPECT_TRUE(active(object("Step0")));
    for (int s = 1; s < 7; ++s) {
        EXPECT_FALSE(active(object("Step" + std::to_string(s)))) << s;
    }
    EXPECT_FALSE(active(object("Journal")));
    EXPECT_FALSE(active(object("Sand")));
    for (int k = 1; k <= 6; ++k) {
        EXPECT_FALSE(active(object("Soundscape" + std::to_string(k)))) << k;
    }
    EXPECT_EQ(map()->m_titleFirstLine->text(), "Step 1");
    EXPECT_EQ(map()->m_titleSecondLine->text(), "Title of step 1");
    // The bonus touch targets show only once step 0 was played.
    EXPECT_FALSE(active(object("SaharaBonusVoice")));
}

// With exactly one step played the two buttons fade in over time; with two played they are opaque
// from the first frame.
TEST_F(MapSceneTest, AfterTheFirstStepTheJournalAndSandFadeInAndTheStepsAppear) {
    playSteps(0, 1);
    openMap();
    EXPECT_TRUE(active(object("Journal")));
    EXPECT_TRUE(active(object("Step6")));
    auto alpha = [&](const char* name) {
        return object(name)->getComponent<engine::Image>()->color().a;
    };
    EXPECT_LT(alpha("Journal"), 0.2f);
    // The bounds are loose on purpose: at 0.75 seconds the fades need only be under way, and by
    // 1.75 seconds both must have ended.
    harness().advance(0.75);
    EXPECT_GT(alpha("Journal"), 0.2f);
    EXPECT_LT(alpha("Sand"), 0.9f);
    harness().advance(1.0);
    EXPECT_FLOAT_EQ(alpha("Journal"), 1);
    EXPECT_FLOAT_EQ(alpha("Sand"), 1);
    closeMap();
    playSteps(0, 2);
    openMap();
    EXPECT_FLOAT_EQ(alpha("Journal"), 1); // at once
}

// Follows the reveal on one clock: the segment is half drawn at 1.5 seconds and complete at 3.1,
// the button's shrink has ended by 3.6, and its scale is back near 1 at 5.2. Selection and play
// are held until the shrink ends.
TEST_F(MapSceneTest, ANewlyOpenedStepGrowsItsPathAndRefusesPlayUntilTheShrinkEnds) {
    playSteps(0, 3); // steps 0-2 played, step 3 open and never shown
    openMap();
    auto* path = map()->m_travelPathPanel.get();
    ASSERT_NE(path, nullptr);
    // Three is the number of segments to show, so the growing one, from step 2 to step 3, is
    // line(2).
    EXPECT_EQ(path->m_pathToShow, 3);
    EXPECT_TRUE(path->m_isAnimationPlaying);
    EXPECT_FALSE(game().m_canPlay);
    EXPECT_EQ(map()->m_previousStepBtn.get(), nullptr);
    EXPECT_TRUE(game().travelStepWasShown(0, 3)); // marked at the first frame
    // Play and other touches wait for the reveal.
    auto* play = object("Play")->getComponent<map::MapScenePlayButton>();
    EXPECT_FALSE(play->IsClickValid());
    play->OnClickWithValidation();
    EXPECT_FALSE(map()->m_isPlayBtnClicked);
    // Step 1 is already played and could normally be selected; only the running reveal refuses it.
    step(1)->OnStepSelected();
    EXPECT_EQ(map()->m_previousStepBtn.get(), nullptr);
    harness().advance(1.5);
    EXPECT_GT(path->line(2)->color.a, 0.3f);
    EXPECT_LT(path->line(2)->color.a, 0.7f);
    harness().advance(1.6);
    EXPECT_FALSE(path->m_isAnimationPlaying);
    EXPECT_FLOAT_EQ(path->line(2)->color.a, 1);
    EXPECT_FALSE(game().m_canPlay); // the button still shrinks
    harness().advance(0.5);
    EXPECT_EQ(map()->m_previousStepBtn.get(), step(3));
    EXPECT_TRUE(game().m_canPlay);
    EXPECT_EQ(game().m_currentSelectedStep, 3);
    harness().advance(1.6);
    EXPECT_NEAR(object("Step3")->transform().localScale.x, 1, 0.03);

    // The next visit shows the segment at once and selects without a reveal.
    closeMap();
    openMap();
    EXPECT_FALSE(map()->m_travelPathPanel->m_isAnimationPlaying);
    EXPECT_EQ(map()->m_previousStepBtn.get(), step(3));
    EXPECT_FLOAT_EQ(map()->m_travelPathPanel->line(2)->color.a, 1);
}

// Travel 0 opens one step at a time, so step 5 stays locked with two played. In travel 1 the
// unplayed buttons open their own steps, which is why step 5 can be chosen after a single one.
TEST_F(MapSceneTest, LockedStepsIgnoreTouchesButEveryUnplayedSaharaStepIsOpen) {
    playSteps(0, 2);
    // Marking the open step as shown skips the reveal, so it is selected during openMap.
    game().SetWasShown(0, 2);
    openMap();
    step(5)->OnStepSelected();
    EXPECT_EQ(map()->m_previousStepBtn.get(), step(2));
    closeMap();

    selectTravel(1);
    playSteps(1, 1);
    game().SetWasShown(1, 1);
    openMap();
    // One more frame gives the buttons time to mark their steps open.
    harness().frame();
    EXPECT_EQ(step(5)->m_currentStepState, TravelStepState::E_AVAILABLE);
    game().SetWasShown(1, 5);
    step(5)->OnStepSelected();
    EXPECT_EQ(map()->m_previousStepBtn.get(), step(5));
    EXPECT_EQ(step(1)->m_currentStepState, TravelStepState::E_AVAILABLE); // the previous one reset
}

// The initial selection after returns, with the stored last step naming no button (the bonus step,
// or the one after it) falling back to the last open step.
TEST_F(MapSceneTest, TheInitialSelectionFollowsTheLastPlayedStepAndNeverEndsEmpty) {
    // Negative values are markers: -2 keeps the last step that playSteps stored, -1 in
    // lastSoundscape stores none, and expectedLinked is read only when expectedStep is -1.
    struct Case {
        const char* what;
        int travel;
        int played;
        int lastPlayed; // -2: as playSteps left it
        int lastSoundscape;
        int expectedStep; // -1: a soundscape
        int expectedLinked;
    };
    // In the second case steps 0 to 2 are played, so the last is 2 and step 3 follows. In the
    // third the stored 7 would lead to 8, which has no button, so open step 6 is taken. Soundscape
    // 9 likewise matches none of the six.
    const Case cases[] = {
        {"other travels: the last open step", 0, 3, -2, -1, 3, 0},
        {"second travel: the step after the last played", 1, 3, -2, -1, 3, 0},
        {"second travel, last played the bonus step: the last open step", 1, 6, 7, -1, 6, 0},
        {"all played: the last meditation", 2, 7, 4, -1, 4, 0},
        {"all played, last was the bonus step: the last open step", 6, 7, 7, -1, 6, 0},
        {"all played, a soundscape last: by its linked step", 3, 7, -2, 3, -1, 3},
        {"all played, an unknown soundscape: the last open step", 3, 7, -2, 9, 6, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one application, so each begins with a new record to keep earlier
        // progress out.
        freshRecord();
        selectTravel(c.travel);
        playSteps(c.travel, c.played);
        // With all seven marked as shown no reveal starts, and the selection is already made when
        // openMap returns.
        for (int s = 0; s < 7; ++s) {
            game().SetWasShown(c.travel, s);
        }
        // This has to follow playSteps, which stores its own last step: with six played it leaves
        // 5, and the case then replaces it with 7.
        if (c.lastPlayed != -2) {
            game().setLasMeditationPlayed(c.travel, c.lastPlayed);
        }
        if (c.lastSoundscape >= 0) {
            game().setLasSoundscapePlayed(c.travel, c.lastSoundscape);
        }
        openMap();
        if (c.expectedStep >= 0) {
            EXPECT_EQ(map()->m_previousStepBtn.get(), step(c.expectedStep));
        } else {
            ASSERT_NE(map()->m_previousSoundscapeBtn.get(), nullptr);
            EXPECT_EQ(map()->m_previousSoundscapeBtn->m_linkedStepButtonIndex, c.expectedLinked);
            EXPECT_EQ(game().m_currentSelectedLinkedStepButtonIndex, c.expectedLinked);
        }
        closeMap();
    }
}

// The countdown shows 5 at the tap and 3 after two seconds. After 4.5 seconds the test calls
// requested, whose own second carries the clock to 5.5, past the end.
TEST_F(MapSceneTest, PlayCountsDownThenRequestsTheStepsMeditation) {
    openMap();
    harness().advance(0.5); // the fade-in is over
    ASSERT_TRUE(harness().tap("Length2"));
    EXPECT_EQ(game().m_mediationLength, MediatationLength::E_TWENTY_MINUTES);
    ASSERT_TRUE(harness().tap("Play"));
    EXPECT_TRUE(map()->m_isPlayBtnClicked);
    EXPECT_FALSE(active(object("Play")));
    EXPECT_TRUE(active(object("ClickBlocker")));
    EXPECT_EQ(map()->m_timerText->text(), "5");
    harness().advance(2.0);
    EXPECT_EQ(map()->m_timerText->text(), "3");
    EXPECT_FALSE(harness().loggedSubstring("MyTravelMeditationScene"));
    harness().advance(2.5);
    EXPECT_TRUE(requested("MyTravelMeditationScene"));
}

// The fixture selects travel 0 without its full half, so step 3 cannot be played while step 0 can.
// Both requests go straight to the map, which shows that the refusal is the map's own and not the
// button's.
TEST_F(MapSceneTest, PlayWithoutTheFullHalfStartsNoCountdown) {
    playSteps(0, 3);
    // Steps 0 to 3 are marked as shown, so step 3 is selected without a reveal.
    for (int s = 0; s < 4; ++s) {
        game().SetWasShown(0, s);
    }
    openMap();
    ASSERT_EQ(map()->m_previousStepBtn.get(), step(3));
    map()->OnPlayRequested();
    EXPECT_FALSE(map()->m_isPlayBtnClicked);
    // Step 0 plays with the first half alone.
    step(0)->OnStepSelected();
    map()->OnPlayRequested();
    EXPECT_TRUE(map()->m_isPlayBtnClicked);
}

TEST_F(MapSceneTest, ClosingTheDownloadPanelDoesNotPressThePendingPlay) {
    content::panels::registerContentPanelsTypes(); // the map reaches the panel by its type name
    openMap();
    harness().advance(0.5);
    auto& panelObject = harness().world().createObject("DownloadPanel");
    auto& panel = panelObject.addComponent<content::panels::DownloadTravelPackagePanel>();
    // Stands for a play that waits for a download. Hiding the panel must clear this flag,
    // otherwise the meditation could start after the user has closed it.
    panel.m_launchMeditationWhenReady = true;
    // The test scene has no download panel, so the map is handed one made here.
    map()->m_downloadTravelPackagePanel = engine::Handle<engine::SceneObject>(&panelObject);
    map()->HideDownladTravelPackagePanel();
    harness().frame();
    EXPECT_FALSE(panelObject.activeSelf());
    EXPECT_FALSE(panel.m_launchMeditationWhenReady);
    EXPECT_FALSE(map()->m_isPlayBtnClicked);
}

TEST_F(MapSceneTest, PlayWithNothingSelectedIsRefused) {
    openMap();
    // The selection is held in two places, the button's state and the map's pointer, and both are
    // cleared to leave nothing selected.
    step(0)->Reset();
    map()->m_previousStepBtn = nullptr;
    map()->OnPlayRequested();
    EXPECT_FALSE(map()->m_isPlayBtnClicked);
    EXPECT_TRUE(harness().loggedSubstring("Play refused"));
}

// Steps 2 and 3 show spring and step 4 summer. The season's sounds are posted when the season
// changes, so choosing step 4 a second time leaves the count at 1.
TEST_F(MapSceneTest, TheSeventhTravelsSeasonsFollowTheSelectedStep) {
    selectTravel(6);
    playSteps(6, 5);
    // Five steps are played, so step 5 is the open one and has to be marked as shown too.
    for (int s = 0; s < 6; ++s) {
        game().SetWasShown(6, s);
    }
    openMap();
    // Opening shows the stored season (winter on a fresh record) with its ambience and music.
    EXPECT_EQ(posted("Play_AMB_1MM_Ecran_Meditation_Voyage_07_Hiver"), 1);
    step(2)->OnStepSelected();
    EXPECT_TRUE(active(object("springBackground")));
    EXPECT_EQ(game().m_GrandNordSaisonCount(), 1);
    step(4)->OnStepSelected();
    EXPECT_TRUE(active(object("summerBackground")));
    EXPECT_FALSE(active(object("springBackground")));
    EXPECT_EQ(posted("Play_AMB_1MM_Ecran_Meditation_Voyage_07_Ete"), 1);
    EXPECT_EQ(posted("Play_MUS_1MM_Ecran_Meditation_Voyage_07_Ete"), 1);
    // Earlier seasons may have set the group as well, so only the latest value is compared.
    EXPECT_EQ(switchStates("Switch_Saisonn").back(), "Ete");
    step(4)->OnStepSelected();
    EXPECT_EQ(posted("Play_AMB_1MM_Ecran_Meditation_Voyage_07_Ete"), 1);
    // Step 3 shows spring on the map but plays the summer meditation.
    step(3)->OnStepSelected();
    EXPECT_TRUE(active(object("springBackground")));
    // Calls the load directly, without countdown or play checks, because only the choice of scene
    // matters here.
    map()->LoadMyTravelMeditationScene();
    EXPECT_TRUE(requested("MyTravelMeditationScene7_Ete"));
}

TEST_F(MapSceneTest, TheSeventhTravelsFirstStepOpensItsWinterMeditation) {
    selectTravel(6);
    openMap();
    map()->LoadMyTravelMeditationScene();
    // The log search includes the closing quote, so a request for the summer scene, whose name
    // begins the same way, would not match.
    EXPECT_TRUE(requested("MyTravelMeditationScene7"));
}

// Each bonus step needs two things at once, its own flag and a played step 3. The test supplies
// them one at a time and expects a refusal until both hold.
TEST_F(MapSceneTest, BonusStepsOpenOnTheirConditions) {
    selectTravel(1);
    playSteps(1, 3);
    for (int s = 0; s < 4; ++s) {
        game().SetWasShown(1, s);
    }
    openMap();
    step(7)->OnStepSelected();
    EXPECT_NE(map()->m_previousStepBtn.get(), step(7));
    // The flag alone is not enough: playSteps(1, 3) played steps 0 to 2 only.
    game().SetSecondTravelBonusMedS20MinPlayed(true);
    step(7)->OnStepSelected();
    EXPECT_NE(map()->m_previousStepBtn.get(), step(7)); // step 3 not yet played
    game().SetTravelStepPlayCount(1, 3, 1);
    step(7)->OnStepSelected();
    EXPECT_EQ(map()->m_previousStepBtn.get(), step(7));
    EXPECT_EQ(game().m_currentSelectedStep, 7);
    // The bonus step has no record: it reads back as locked.
    step(7)->Reset();
    EXPECT_EQ(game().GetTravelStepState(1, 7), TravelStepState::E_LOCKED);
    closeMap();

    selectTravel(6);
    playSteps(6, 4);
    game().SetWasShown(6, 4);
    openMap();
    game().SetSevenTravelBonusOursMeditationPlayed(true);
    // playSteps(6, 4) has already played step 3, so its count is set back to 0 to test the flag on
    // its own.
    game().SetTravelStepPlayCount(6, 3, 0);
    step(7)->OnStepSelected();
    EXPECT_NE(map()->m_previousStepBtn.get(), step(7));
    game().SetTravelStepPlayCount(6, 3, 1);
    step(7)->OnStepSelected();
    EXPECT_EQ(map()->m_previousStepBtn.get(), step(7));
}

// The second controller is removed with its object within a frame while the first stays
// registered. Closing the map then clears the instance, so a later map can take its place.
TEST_F(MapSceneTest, ASecondControllerLeavesTheNameToTheLiveOne) {
    openMap();
    map::MapScene* live = map();
    auto& extra = harness().world().createObject("SecondMap");
    extra.addComponent<map::MapScene>();
    harness().frame();
    EXPECT_EQ(map(), live);
    EXPECT_EQ(harness().find("SecondMap"), nullptr);
    closeMap();
    EXPECT_EQ(map(), nullptr);
}

TEST_F(MapSceneTest, StepButtonsAskingEveryFrameDoNotRewriteTheSaveFile) {
    selectTravel(1); // its unplayed buttons mark their step open every frame
    playSteps(1, 1);
    // All steps are already open and shown, so the buttons' repeated requests change nothing in
    // the record.
    for (int s = 0; s < 7; ++s) {
        game().SetWasShown(1, s);
        game().SetTravelStepState(1, s, TravelStepState::E_AVAILABLE);
    }
    openMap();
    // A few frames let any writes that belong to opening finish before the file is removed.
    harness().frames(3);
    const auto file = engine::Platform::persistentDataPath() / "SavedData.json";
    // Removing the file makes a write visible: a save in the next 60 frames would create it again.
    std::filesystem::remove(file);
    harness().frames(60);
    EXPECT_FALSE(std::filesystem::exists(file));
}

// The prompt stays away after one played step and appears after two. Declining must reach the save
// file at once, which is read here before the map closes.
TEST_F(MapSceneTest, TheRatingPromptComesAfterTheFirstTravelsSecondStepUntilNeverRemind) {
    auto& prompt = services::rating::RatingPrompt::Instance();
    playSteps(0, 1);
    openMap();
    EXPECT_FALSE(prompt.isShowing());
    closeMap();
    playSteps(0, 2);
    openMap();
    ASSERT_TRUE(prompt.isShowing());
    prompt.NoThanks();
    EXPECT_TRUE(game().neverRemindRating());
    // The searched text must match the stored key and its spacing exactly. A missing file reads as
    // empty text, so the search fails in the ordinary way.
    EXPECT_NE(engine::readWholeFile(engine::Platform::persistentDataPath() / "SavedData.json")
                  .value_or("")
                  .find("\"m_neverReminfRating\": true"),
              std::string::npos);
    closeMap();
    openMap();
    EXPECT_FALSE(prompt.isShowing());
}

TEST_F(MapSceneTest, TheSocialPageIsTheDeploymentsOwn) {
    openMap();
    // The list of opened addresses is global and may already hold entries, so the checks compare
    // against its starting size.
    const std::size_t before = engine::Platform::openedURLs().size();
    map()->LoadUloFacebook();
    EXPECT_EQ(engine::Platform::openedURLs().size(), before);
    EXPECT_TRUE(harness().loggedSubstring("No social page"));
    services::storage::InformationSettings deployment;
    // The map finds its page by the AppSocialPage key; with no such entry it opens nothing and
    // logs a message.
    deployment.credits.push_back({"AppSocialPage", "Our page", "https://social.example.org/ulo", "page"});
    settings::InformationScene::setDeploymentSettings(deployment);
    map()->LoadUloFacebook();
    ASSERT_EQ(engine::Platform::openedURLs().size(), before + 1);
    EXPECT_EQ(engine::Platform::openedURLs().back(), "https://social.example.org/ulo");
    // The deployment settings are static and outlive the fixture, so they are emptied for the
    // tests that follow.
    settings::InformationScene::setDeploymentSettings({});
}

} // namespace map_test
