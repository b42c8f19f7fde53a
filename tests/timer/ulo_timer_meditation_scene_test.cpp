// The timer meditation scenes: the length switch, the play event, the count saved whichever way the
// session ends, the way back to the selection, and the entrance of the frame of controls.

#include "engine/platform.hpp"
#include "timer_fixture.hpp"

#include <fstream>
#include <nlohmann/json.hpp>

using core::MediatationLength;

namespace timer_test {

namespace {

// Fills the game state directly, so a meditation scene can be opened without passing through the
// selection. Six steps make a travel: step 8 gives t = 8 / 6 + 1 = 2 and n = 8 % 6 + 1 = 3, hence
// "_Timer_Voyage_02_03".
void chooseTimer(core::GameManager& game, int step, MediatationLength length) {
    const int t = step / 6 + 1;
    const int n = step % 6 + 1;
    const std::string suffix = "_Timer_Voyage_0" + std::to_string(t) + "_0" + std::to_string(n);
    game.m_currentSoundPlayEventName = "Play" + suffix;
    game.m_currentSoundStopEventName = "Stop" + suffix;
    game.m_currentSoundPauseEventName = "Pause" + suffix;
    game.m_currentSoundResumeEventName = "Resume" + suffix;
    game.m_currentSelectedTimerStep = step;
    game.m_mediationLength = length;
}

// Reads the count from the save file rather than from memory, to prove that it was written. The
// negative results tell failures apart: -1 for a missing or unreadable file, -2 for no entry at
// that step, -3 for an entry without a count.
int savedTimerPlayCount(int step) {
    std::ifstream in(engine::Platform::persistentDataPath() / "SavedData.json");
    // The false turns parse errors into a discarded value instead of an exception.
    const auto saved = nlohmann::json::parse(in, nullptr, false);
    if (saved.is_discarded()) {
        return -1;
    }
    const auto pointer = nlohmann::json::json_pointer("/m_timerSaveDataArray/0/m_timerStepSaveDataArray/" +
                                                      std::to_string(step));
    if (!saved.contains(pointer)) {
        return -2;
    }
    const auto& entry = saved.at(pointer);
    return entry.is_object() ? entry.value("m_playCount", -3) : -3;
}

// Hands the scene a marker directly, so a test need not play a session through to reach its end.
void marker(timer::UloTimerMeditationScene& scene, const std::string& label) {
    audio::CallbackInfo info;
    info.kind = audio::CallbackKind::Marker;
    info.label = label;
    scene.MyCallbackFunction(0, info.kind, info);
}

} // namespace

TEST_F(TimerTest, ASixtyMinuteTimerSetsItsLengthAndNoSituation) {
    game().IncTimerStepPlayCount(0, 8); // a replayed timer starts like a first one
    chooseTimer(game(), 8, MediatationLength::E_SIXTY_MINUTES);
    auto* scene = openMeditation("UloTimerMeditationScene_Sahara");
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(captured(audio::CallKind::Switch, "Switch_Temps_Meditation"), 1);
    EXPECT_EQ(captured(audio::CallKind::Switch, "Switch_Situation"), 0);
    EXPECT_EQ(posted("Play_Timer_Voyage_02_03"), 1);
    EXPECT_EQ(object("Subtitle")->getComponent<engine::Text>()->text(), "Oud at the oasis");
}

TEST_F(TimerTest, AStopCountsOnePlaySavedAtOnce) {
    // Step 13 is travel 3, soundscape 2 (13 / 6 + 1 and 13 % 6 + 1), which gives the stop event
    // 03_02 expected below.
    chooseTimer(game(), 13, MediatationLength::E_TEN_MINUTES);
    auto* scene = openMeditation("UloTimerMeditationScene_Hawai");
    ASSERT_NE(scene, nullptr);
    harness().advance(4);
    scene->StopMeditationBeforeNormalEnding();
    scene->StopMeditationBeforeNormalEnding(); // a second stop counts nothing more
    EXPECT_EQ(game().GetTimerStepPlayCount(0, 13), 1);
    // Checked before the way back is taken, so the save must come from the stop itself.
    EXPECT_EQ(savedTimerPlayCount(13), 1);
    EXPECT_TRUE(game().m_backFromTimerMeditationScene);
    EXPECT_EQ(posted("Stop_Timer_Voyage_03_02"), 1);
    scene->OnUloTimerSceneBtn();
    ASSERT_TRUE(runUntil([&] { return requestedScene() == "UloTimerScene"; }, 2));
}

TEST_F(TimerTest, TheEndMarkerCountsOnceAndFadesBackSlowly) {
    chooseTimer(game(), 30, MediatationLength::E_TEN_MINUTES);
    auto* scene = openMeditation("UloTimerMeditationScene_Cosmos");
    ASSERT_NE(scene, nullptr);
    // The opening marker adds no play, and the repeated end marker adds no second one.
    marker(*scene, "Meditation_Debut");
    marker(*scene, "Meditation_End");
    marker(*scene, "Meditation_End");
    EXPECT_EQ(game().GetTimerStepPlayCount(0, 30), 1);
    EXPECT_EQ(savedTimerPlayCount(30), 1);
    // No button is pressed here: the end marker alone starts the way back. After 2.5 s about half
    // a second of the fade is left, well within the 2 s allowed next.
    harness().advance(2.5);
    EXPECT_NE(requestedScene(), "UloTimerScene"); // still fading over 3 s
    ASSERT_TRUE(runUntil([&] { return requestedScene() == "UloTimerScene"; }, 2));
}

TEST_F(TimerTest, TheFrameButtonsWaitTwoSecondsAndTheTextsThree) {
    chooseTimer(game(), 0, MediatationLength::E_TEN_MINUTES);
    ASSERT_NE(openMeditation("UloTimerMeditationScene"), nullptr);
    auto* pause = object("PauseButton")->getComponent<engine::Button>();
    auto* title = object("TravelName")->getComponent<engine::Text>();
    EXPECT_FALSE(pause->interactable);
    EXPECT_FLOAT_EQ(title->color().a, 0);
    // The steps add up to 1.9 s, 2.1 s and 4.1 s: just before and just after the buttons' two
    // seconds, then far enough past the texts' three for their fade to be complete.
    harness().advance(1.9);
    EXPECT_FALSE(pause->interactable);
    harness().advance(0.2);
    EXPECT_TRUE(pause->interactable);
    EXPECT_FLOAT_EQ(title->color().a, 0);
    harness().advance(2.0);
    EXPECT_FLOAT_EQ(title->color().a, 1);
    harness().advance(3.0); // the frame's translucent backing keeps its own alpha
    // 0x59 is 89, so the expected alpha is about 0.35; a fade that brought every image to full
    // opacity would give 1.
    EXPECT_NEAR(object("Controls")->getComponent<engine::Image>()->color().a, 0x59 / 255.0f, 0.01f);
}

} // namespace timer_test
