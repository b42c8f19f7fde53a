/*
 * Drives the settings menu, the sound panel and the reset panel through the fixture's scene and
 * checks the outcome where it lands: audio parameters, the game manager's volumes and progress,
 * and the save file. Some tests go through the menu by tapping, others activate the panel directly
 * and give it two frames to start. Volumes are usually moved away from the 0.75 default first, so
 * that a reset or a preserved value can be told apart from no change.
 */
#include "core/game_manager.hpp"
#include "outreach_fixture.hpp"
#include "settings/settings_menu.hpp"
#include "settings/sound_settings.hpp"

namespace settings_test {
namespace {

using core::GameManager;

// Nothing sets a volume beforehand, so the fresh record supplies 0.75 for all three buses. The
// audio parameters carry the result of VolumeCurve, while the slider shows the plain fraction.
TEST_F(OutreachTest, OpeningTheSoundPanelAppliesAndSavesTheStoredVolumesAndShowsThem) {
    tap("Settings");
    tap("SoundSub");
    EXPECT_TRUE(object("SoundPanel").activeInHierarchy());
    EXPECT_FLOAT_EQ(lastParameter("Game_Parameter_Volume_Bus_Music"), core::VolumeCurve(0.75f));
    EXPECT_FLOAT_EQ(lastParameter("Game_Parameter_Volume_Bus_Ambiance"), core::VolumeCurve(0.75f));
    EXPECT_FLOAT_EQ(lastParameter("Game_Parameter_Volume_Bus_Voice"), core::VolumeCurve(0.75f));
    EXPECT_FLOAT_EQ(component<engine::Slider>("Voice").value(), 0.75f);
    EXPECT_EQ(posted("Play_SFX_ULO_Click"), 2); // the settings button and the sound button
}

TEST_F(OutreachTest, SlidersSetTheVolumesAtOnceAndTheyAreKeptOverARestart) {
    object("SoundPanel").setActive(true);
    // The panel has to start before the sliders are moved, since starting it applies the stored
    // volumes.
    h().frames(2);
    component<engine::Slider>("Music").setValue(0);
    // The two ends of the curve: slider 0 sends -96 and slider 1 sends 6.
    EXPECT_FLOAT_EQ(lastParameter("Game_Parameter_Volume_Bus_Music"), -96);
    component<engine::Slider>("Music").setValue(1);
    EXPECT_FLOAT_EQ(lastParameter("Game_Parameter_Volume_Bus_Music"), 6);
    component<engine::Slider>("Ambiance").setValue(0.2f);
    component<engine::Slider>("Voice").setValue(0.4f);

    GameManager::ResetForTests(); // a new run reads the file again
    GameManager::Instance().init();
    // Music was set to 0 and then to 1, so reading 1 back shows that the last change is the one
    // kept.
    EXPECT_FLOAT_EQ(GameManager::Instance().GetMusicVolume(), 1);
    EXPECT_FLOAT_EQ(GameManager::Instance().GetAmbiancesVolume(), 0.2f);
    EXPECT_FLOAT_EQ(GameManager::Instance().GetVoicesVolume(), 0.4f);
    // The sliders follow what is stored, also when it changed elsewhere.
    GameManager::Instance().SetVoicesVolume(0.9f);
    // The slider picks up the stored value during a frame, not inside the setter.
    h().frame();
    EXPECT_FLOAT_EQ(component<engine::Slider>("Voice").value(), 0.9f);

    // Music stands at 1 and voice at 0.9 here, so both have to move to reach the default.
    component<settings::SoundPanel>("SoundPanel").ResetSoundSetting();
    EXPECT_FLOAT_EQ(GameManager::Instance().GetMusicVolume(), 0.75f);
    EXPECT_FLOAT_EQ(GameManager::Instance().GetVoicesVolume(), 0.75f);
}

// The bad value must be stored before the panel is activated, because the correction happens as
// the panel starts.
TEST_F(OutreachTest, AStoredVolumeBelowZeroIsPutBackToTheDefaultWhenThePanelStarts) {
    GameManager::Instance().SetAmbiancesVolume(-0.5f);
    object("SoundPanel").setActive(true);
    h().frames(2);
    EXPECT_FLOAT_EQ(GameManager::Instance().GetAmbiancesVolume(), 0.75f);
    // This matches raw text, so it also depends on how the file is laid out, including the space
    // after the colon. The file's content is printed on failure.
    EXPECT_NE(savedFile().find("\"m_ambiancesVolume\": 0.75"), std::string::npos) << savedFile();
}

TEST_F(OutreachTest, TwoQuickTapsEndingOnAHandleResetItsVolumeOnlyThere) {
    object("SoundPanel").setActive(true);
    h().frames(2);
    component<engine::Slider>("Voice").setValue(0.2f);
    component<engine::Slider>("Music").setValue(0.3f);
    h().frames(2);
    auto& voiceHandle = component<settings::AudioSliderHandlerScript>("VoiceHandle");

    // Elsewhere: the count goes back to 0 and nothing changes.
    h().tap(pixelsAt(100, 100));
    // Taps 0.1 s apart are close enough to count as a pair, so only their position can keep this
    // one from resetting anything.
    h().advance(0.1);
    h().tap(pixelsAt(100, 100));
    h().frames(2);
    EXPECT_EQ(voiceHandle.touchCount, 0);
    EXPECT_FLOAT_EQ(GameManager::Instance().GetVoicesVolume(), 0.2f);

    // Two slow taps on the handle do nothing; a quick pair ending there resets the voice alone.
    engine::Vec2 handle;
    // The taps below need this position, so the test stops if it cannot be found.
    ASSERT_TRUE(engine::screenCentreOf(object("VoiceHandle"), handle));
    // A one second pause keeps the next tap from pairing with the earlier ones.
    h().advance(1);
    h().tap(handle);
    // Half a second is already too slow for a pair, even with both taps on the handle.
    h().advance(0.5);
    h().tap(handle);
    h().frames(2);
    EXPECT_FLOAT_EQ(GameManager::Instance().GetVoicesVolume(), 0.2f);
    h().advance(1);
    // The first tap of the pair may fall anywhere; the second decides whose volume is reset.
    h().tap(pixelsAt(100, 100));
    h().advance(0.1);
    h().tap(handle);
    h().frames(2);
    EXPECT_FLOAT_EQ(GameManager::Instance().GetVoicesVolume(), 0.75f);
    // Music keeps its 0.3, so the reset did not spread to the other sliders.
    EXPECT_FLOAT_EQ(GameManager::Instance().GetMusicVolume(), 0.3f);
}

TEST_F(OutreachTest, TheMenuUnfoldsFoldsOnItsButtonOrAnyPressOutsideAndTheSoundButtonOpensThePanel) {
    auto& menu = component<settings::SettingsButton>("Settings");
    tap("Settings", 1.2); // the squeeze, then the unfolding
    EXPECT_TRUE(menu.m_isShown);
    // The buttons start at y 75 and unfold to 250, 375 and 500, one every 125 units.
    EXPECT_FLOAT_EQ(object("ResetSub").rect().anchoredPosition.y, 250);
    EXPECT_FLOAT_EQ(object("SoundSub").rect().anchoredPosition.y, 375);
    EXPECT_FLOAT_EQ(object("CloudSub").rect().anchoredPosition.y, 500);
    EXPECT_NEAR(object("CloudSub").getComponent<engine::Image>()->color().a, 1, 1e-4);

    tap("Settings", 1.2);
    EXPECT_FALSE(menu.m_isShown);
    // Folding brings the button back to the scene's y of 75 and fades it out completely.
    EXPECT_FLOAT_EQ(object("ResetSub").rect().anchoredPosition.y, 75);
    EXPECT_NEAR(object("ResetSub").getComponent<engine::Image>()->color().a, 0, 1e-4);

    tap("Settings");
    // The sub-buttons stand in a column at x 120, so a press at x 900 hits none of them.
    h().tap(pixelsAt(900, 300)); // outside
    h().advance(0.7);
    EXPECT_FALSE(menu.m_isShown);

    tap("Settings");
    // Choosing an entry folds the menu as well as opening the panel, so later steps that need the
    // menu must unfold it again.
    tap("SoundSub");
    EXPECT_FALSE(menu.m_isShown);
    EXPECT_TRUE(object("SoundPanel").activeInHierarchy());
}

TEST_F(OutreachTest, AConfirmedResetErasesTheTravelsAndKeepsTheVolumesADismissalChangesNothing) {
    auto& game = GameManager::Instance();
    // A volume other than 0.75 shows that the reset leaves it alone, and the step state and play
    // count give it something to erase.
    game.SetMusicVolume(0.3f);
    game.SetTravelStepState(0, 3, core::TravelStepState::E_AVAILABLE);
    game.IncrementTravelStepPlayCount(0, 2);

    tap("Settings");
    tap("ResetSub");
    ASSERT_TRUE(object("ResetPanel").activeInHierarchy());
    tap("No");
    EXPECT_FALSE(object("ResetPanel").activeInHierarchy());
    // The dismissed panel left the play count at 1, so the 0 seen after Yes comes from the
    // confirmation.
    EXPECT_EQ(game.GetTravelStepPlayCount(0, 2), 1);

    tap("Settings");
    tap("ResetSub");
    tap("Yes");
    EXPECT_FALSE(object("ResetPanel").activeInHierarchy());
    EXPECT_EQ(game.GetTravelStepPlayCount(0, 2), 0);
    EXPECT_EQ(game.GetTravelStepState(0, 3), core::TravelStepState::E_LOCKED);
    EXPECT_FLOAT_EQ(game.GetMusicVolume(), 0.3f);
    // Comparing the dumped JSON covers the whole travel progress at once instead of chosen steps.
    const std::string travelsOnce =
        engine::recordToJson(game.GetSaveContext()).at("m_travelSaveDataArray").dump();
    const std::size_t timersOnce = game.GetSaveContext().m_timerSaveDataArray.size();
    // The log lines naming the save file stand in for a count of writes. Only an increase is
    // required later, so the number of lines per write is free to change.
    const int writesOnce = logLines("SavedData.json");

    // Twice in a row: the same progress, written again (each adds a timer record).
    tap("Settings");
    tap("ResetSub");
    tap("Yes");
    EXPECT_EQ(engine::recordToJson(game.GetSaveContext()).at("m_travelSaveDataArray").dump(), travelsOnce);
    EXPECT_EQ(game.GetSaveContext().m_timerSaveDataArray.size(), timersOnce + 1);
    EXPECT_GT(logLines("SavedData.json"), writesOnce);
}

} // namespace
} // namespace settings_test
