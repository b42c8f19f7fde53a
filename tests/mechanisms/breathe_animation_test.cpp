// The lungs of the Earth: the voices while locked, the one-time unlock, the breathing exercise and
// its sounds, and what is kept when a sound could not be played.
#include "mechanisms/breathe_animation.hpp"
#include "set_pieces_fixture.hpp"

namespace mechanisms_test {

namespace {

constexpr int Amazon = 4;
using Phase = mechanisms::BreatheAnimation::AnimPhase;

} // namespace

// Adds access to the lungs component on top of the shared map fixture. lungs() looks the object up
// on each call, so no reference is held across closeMap() and a second openMap().
class BreatheAnimationTest : public SetPiecesTest {
protected:
    mechanisms::BreatheAnimation& lungs() const {
        return *object("Lungs").getComponent<mechanisms::BreatheAnimation>();
    }
    // Records five played steps of travel 4. The tests call it before openMap(), since the map
    // already shows phase 2 on opening with this progress and phase 1 without it.
    void unlock() { playSteps(Amazon, 5); }
};

TEST_F(BreatheAnimationTest, LockedTouchesPlayTheNotReadyVoiceOnceAtATime) {
    openMap(Amazon);
    EXPECT_EQ(lungs().phase(), Phase::E_PHASE_1);
    EXPECT_FALSE(shown("Motes"));
    ASSERT_TRUE(tap("Lungs"));
    EXPECT_EQ(switchStates("Switch_Situation"), std::vector<std::string>{"Etat_1er_fois"});
    EXPECT_EQ(game().m_lungOfEarthNotReadyCount(), 1);
    // Half a second later the first voice is still sounding. The second tap raises the touch sound
    // to 2, while the voice and its count both stay at 1.
    advance(0.5);
    ASSERT_TRUE(tap("Lungs")); // the voice still plays: only the touch sound
    EXPECT_EQ(posted("Play_SFX_1MM_Selection_Ma_Meditation_Amazon"), 2);
    EXPECT_EQ(posted("Play_Switch_VO_Voyage05_Lungs_Earth_Not_Ready"), 1);
    EXPECT_EQ(game().m_lungOfEarthNotReadyCount(), 1);
    // Each wait of 2.2 s lets the voice finish, so these four taps all speak and bring the count
    // from 1 to 5. The state list has five entries for six taps: the muted tap set no switch, and
    // the fourth state repeats from the fourth voice on.
    for (int touch = 0; touch < 4; ++touch) {
        advance(2.2);
        ASSERT_TRUE(tap("Lungs"));
    }
    EXPECT_EQ(switchStates("Switch_Situation"),
              (std::vector<std::string>{"Etat_1er_fois", "Etat_rejoue", "Etat_3iem_fois", "Etat_4iem_fois",
                                        "Etat_4iem_fois"}));
    EXPECT_EQ(game().m_lungOfEarthNotReadyCount(), 5);
    EXPECT_EQ(posted("Play_SFX_ULO_Respiration_Open_Fractal"), 0);
}

TEST_F(BreatheAnimationTest, LockedTheElementPulsesBetweenRestAndAFifteenthLarger) {
    openMap(Amazon);
    float low = 10, high = 0;
    // 400 frames are about 6.7 s, long enough to meet both ends of the pulse, which runs from 1.0
    // to 1.15, or 15 percent larger.
    for (int i = 0; i < 400; ++i) {
        advance(1.0 / 60);
        const float s = object("Lungs").transform().localScale.x;
        low = std::min(low, s);
        high = std::max(high, s);
    }
    EXPECT_NEAR(low, 1.0f, 0.01f);
    EXPECT_NEAR(high, 1.15f, 0.01f);
}

TEST_F(BreatheAnimationTest, TheUnlockPlaysOncePerProgressRecord) {
    unlock();
    openMap(Amazon);
    EXPECT_EQ(lungs().phase(), Phase::E_PHASE_2);
    EXPECT_TRUE(shown("Motes"));
    EXPECT_EQ(posted("Play_SFX_ULO_Respiration_Fractal_Unlock"), 1);
    EXPECT_TRUE(game().m_isLungsEarthUnlockPlayed());
    // The tap does reach the element, hence the ASSERT, but the phase must not move on to the
    // exercise.
    ASSERT_TRUE(tap("Lungs")); // ignored while the unlock sounds
    EXPECT_EQ(lungs().phase(), Phase::E_PHASE_2);
    advance(2.2);
    EXPECT_FALSE(lungs().unlockIsPlaying());
    // Closing the map posts both stop events, even though the unlock has already ended and the
    // ready voice was never started here.
    closeMap();
    EXPECT_EQ(posted("Stop_SFX_ULO_Respiration_Fractal_Unlock"), 1);
    EXPECT_EQ(posted("Stop_Switch_VO_Voyage05_Lungs_Earth_Ready"), 1);
    openMap(Amazon);
    // The capture was not cleared, so a total of 1 over both visits means the second one played no
    // unlock.
    EXPECT_EQ(posted("Play_SFX_ULO_Respiration_Fractal_Unlock"), 1);
}

TEST_F(BreatheAnimationTest, TheExerciseSpeaksTwiceThenRunsOnTheBreathAlone) {
    unlock();
    // Marking the unlock as already played keeps it from sounding on opening, where it would make
    // the first tap be ignored.
    game().set_m_isLungsEarthUnlockPlayed(true);
    openMap(Amazon);
    const char* const expected[] = {"Etat_1er_fois", "Etat_rejoue"};
    for (int open = 0; open < 3; ++open) {
        // Clearing here makes the counts below belong to this opening alone.
        clearCapture();
        ASSERT_TRUE(tap("Lungs"));
        EXPECT_EQ(lungs().phase(), Phase::E_PHASE_3);
        EXPECT_TRUE(shown("Veil"));
        EXPECT_TRUE(shown("Breath"));
        EXPECT_EQ(posted("Play_SFX_ULO_Respiration_Open_Fractal"), 1);
        // The first two openings speak, with a different state each, and the third has neither
        // voice nor switch.
        EXPECT_EQ(posted("Play_Switch_VO_Voyage05_Lungs_Earth_Ready"), open < 2 ? 1 : 0) << open;
        if (open < 2) {
            EXPECT_EQ(switchStates("Switch_Situation"), std::vector<std::string>{expected[open]});
        } else {
            EXPECT_TRUE(switchStates("Switch_Situation").empty());
        }
        advance(2.5);
        ASSERT_TRUE(tap("Veil"));
        EXPECT_EQ(lungs().phase(), Phase::E_PHASE_2);
        EXPECT_FALSE(shown("Veil"));
        EXPECT_FALSE(shown("Breath"));
        // The names are spelled as they are posted, including the capital U in "OUt". At least one
        // post is asked for, so repeated stops are accepted.
        for (const char* e :
             {"Stop_Switch_VO_Voyage05_Lungs_Earth_Ready", "Play_SFX_ULO_Respiration_Close_Fractal",
              "Stop_Rnd_SFX_ULO_Respiration_Cycle_Breath_In",
              "Stop_Rnd_SFX_ULO_Respiration_Cycle_Breath_OUt"}) {
            EXPECT_GE(posted(e), 1) << e;
        }
        advance(0.2);
    }
    // The third opening was silent and so did not raise the count.
    EXPECT_EQ(game().m_lungOfEarthReadyCount(), 2);
}

TEST_F(BreatheAnimationTest, TheBreathingCircleAndItsSoundsFollowFourSecondHalves) {
    unlock();
    game().set_m_isLungsEarthUnlockPlayed(true);
    openMap(Amazon);
    auto& lungsButton = lungs();
    // The handler is called directly so that the audio clock can be read right after it, with no
    // frame in between.
    lungsButton.OnLungEarthClicked();
    const double opened = audioTime();
    auto scale = [this] {
        return object("Breath").transform().localScale.x;
    };
    advance(1.0 / 60);
    EXPECT_NEAR(scale(), 1.0f, 0.01f);
    // The frame already run is taken off, so this check falls at 4 s exactly: the circle has grown
    // from 1 to 4 and is about to shrink.
    advance(4.0 - 1.0 / 60);
    EXPECT_NEAR(scale(), 4.0f, 0.01f);
    advance(4.0);
    EXPECT_NEAR(scale(), 1.0f, 0.01f);
    // This ends at 16.2 s. Breaths in start at 0, 8 and 16 s and breaths out at 4 and 12 s, which
    // gives the counts 3 and 2 and leaves the fifth half, a breath in, under way.
    advance(8.2);
    EXPECT_EQ(posted("Play_Rnd_SFX_ULO_Respiration_Cycle_Breath_In"), 3);
    EXPECT_EQ(posted("Play_Rnd_SFX_ULO_Respiration_Cycle_Breath_Out"), 2);
    EXPECT_NEAR(postedAt("Play_Rnd_SFX_ULO_Respiration_Cycle_Breath_Out") - opened, 4.0, 0.05);
    EXPECT_TRUE(lungsButton.breathingIn());
}

TEST_F(BreatheAnimationTest, ASoundThatCannotBePostedIsNotRecordedAsPlayed) {
    // The failing events are named before the map opens because the unlock is posted during
    // opening.
    m_missingEvents = {"Play_SFX_ULO_Respiration_Fractal_Unlock",
                       "Play_Switch_VO_Voyage05_Lungs_Earth_Ready"};
    unlock();
    openMap(Amazon);
    EXPECT_FALSE(game().m_isLungsEarthUnlockPlayed()); // still due on the next visit
    EXPECT_FALSE(lungs().unlockIsPlaying());
    ASSERT_TRUE(tap("Lungs")); // not muted by an unlock that never played
    EXPECT_EQ(lungs().phase(), Phase::E_PHASE_3);
    EXPECT_FALSE(lungs().readyVoiceIsPlaying());
    EXPECT_EQ(game().m_lungOfEarthReadyCount(), 0); // the first line is still to be heard
}

TEST_F(BreatheAnimationTest, ANotReadyVoiceThatCannotBePostedLeavesTheCountAlone) {
    m_missingEvents = {"Play_Switch_VO_Voyage05_Lungs_Earth_Not_Ready"};
    openMap(Amazon);
    ASSERT_TRUE(tap("Lungs"));
    EXPECT_FALSE(lungs().notReadyVoiceIsPlaying());
    // The touch failed to speak, so the count must stay at 0 for the next touch to begin again
    // with the first line.
    EXPECT_EQ(game().m_lungOfEarthNotReadyCount(), 0);
    advance(0.2);
    ASSERT_TRUE(tap("Lungs"));
    // The switch is set on both touches although neither voice could be posted, and the untouched
    // count selects the first state each time.
    EXPECT_EQ(switchStates("Switch_Situation"), (std::vector<std::string>{"Etat_1er_fois", "Etat_1er_fois"}));
}

} // namespace mechanisms_test
