// The sword in the stone and the bear spirit on small maps: what each shows at map start from the
// progress, the return pieces, the taps and their lock, and the circle hiders.
#include "mechanisms/circle_hidders.hpp"
#include "mechanisms/excalibur_mechanism.hpp"
#include "mechanisms/ours_mechanism.hpp"
#include "set_pieces_fixture.hpp"

namespace mechanisms_test {

namespace {

constexpr int Sword = 3;
constexpr int Bear = 6;

} // namespace

// Helpers for both circles, the sword's and the bear's, which share object names such as "Circle",
// "Icon5" and "Mark3". open() also notes the audio clock, so a posted sound can be checked as
// seconds since the map opened.
class RuneCircleTest : public SetPiecesTest {
protected:
    std::string title() const {
        const auto* a = object("title1").getComponent<engine::Text>();
        const auto* b = object("title2").getComponent<engine::Text>();
        return a->text() + " / " + b->text();
    }
    // Compares the colour within a small tolerance and also asks for near full opacity, so a mark
    // of the right colour that is still fading in does not count as lit.
    bool lit(int mark, engine::Color expected) const {
        const engine::Color c = color("Mark" + std::to_string(mark));
        return std::abs(c.r - expected.r) < 1e-3f && std::abs(c.g - expected.g) < 1e-3f &&
               std::abs(c.b - expected.b) < 1e-3f && c.a > 0.99f;
    }
    // The clock of the map's first frame: routine times count from there.
    double opened_ = 0;
    void open(int travel) {
        openMap(travel);
        opened_ = audioTime();
    }
};

TEST_F(RuneCircleTest, FirstVisitHidesTheCircleAndTheButton) {
    open(Sword);
    EXPECT_FALSE(shown("Circle"));
    EXPECT_FALSE(shown("PieceButton"));
    EXPECT_FALSE(game().m_backFromIngame);
    EXPECT_EQ(map()->m_runesCircle.get(), &object("Circle"));
    // The map holds the mechanism through a more general pointer, so the cast checks that travel 3
    // received the sword's own type.
    EXPECT_NE(dynamic_cast<mechanisms::ExcaliburMechanism*>(map()->m_excaliburMechanism.get()), nullptr);
}

TEST_F(RuneCircleTest, FirstReturnFromAStepPopsItsRune) {
    // One played step and a return from step 0 select rune 1: steps count from 0, while marks and
    // rune sounds count from 1.
    playSteps(Sword, 1);
    backFrom(Sword, 0);
    open(Sword);
    // Opening the map uses up the return flag, so the piece is not started again by a later
    // opening.
    EXPECT_FALSE(game().m_backFromIngame);
    EXPECT_TRUE(shown("Circle"));
    EXPECT_TRUE(shown("PieceButton"));
    EXPECT_EQ(title(), "Locked one / Locked two");
    EXPECT_FLOAT_EQ(alpha("Mark1"), 0);
    advance(1.05);
    EXPECT_NEAR(postedAt("Play_SFX_ULO_Selection_Excalibur_Icon_Open") - opened_, 1.0, 0.05);
    advance(1.0);
    EXPECT_NEAR(postedAt("Play_SFX_ULO_Pierre_Runique_01") - opened_, 2.0, 0.05);
    // At 2.05 s the circle and its icons have stopped at partial opacity, 0.7 and 0.65, and are
    // not meant to reach 1.
    EXPECT_NEAR(alpha("Circle"), 0.7f, 1e-3f);
    EXPECT_NEAR(alpha("Icon2"), 0.65f, 1e-3f);
    // The clock reaches 3.85 s, by which time the rune has popped and taken its colour.
    advance(1.8);
    EXPECT_TRUE(lit(1, {1, 0, 0, 1}));
    EXPECT_TRUE(lit(2, {1, 1, 1, 1})); // the runes above stay white
    advance(2.3);
    EXPECT_NEAR(postedAt("Play_SFX_ULO_Selection_Excalibur_Icon_Close") - opened_, 6.0, 0.05);
    EXPECT_TRUE(shown("Circle"));
    // The close sound comes at 6 s and the circle is still there at 6.15 s. It has gone by 6.75 s,
    // so hiding follows the sound after a short fade.
    advance(0.6);
    EXPECT_FALSE(shown("Circle"));
    EXPECT_EQ(posted("Play_SFX_ULO_Pierre_Runique_02"), 0);
}

TEST_F(RuneCircleTest, ReplaysAndOutOfOrderPlaysShowNothing) {
    playSteps(Sword, 5);
    // Step 2 now has two plays, which makes this return a replay: the circle stays closed, though
    // the five earned runes are already coloured.
    game().SetTravelStepPlayCount(Sword, 2, 2);
    backFrom(Sword, 2);
    open(Sword);
    advance(3);
    EXPECT_FALSE(shown("Circle"));
    EXPECT_TRUE(shown("PieceButton"));
    EXPECT_EQ(posted("Play_SFX_ULO_Selection_Excalibur_Icon_Open"), 0);
    const engine::Color colors[] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}, {1, 0, 1, 1}};
    for (int k = 1; k <= 5; ++k) {
        EXPECT_TRUE(lit(k, colors[k - 1])) << k;
    }
    // Rune 6 belongs to a step not yet played and keeps its white.
    EXPECT_TRUE(lit(6, {1, 1, 1, 1}));
}

TEST_F(RuneCircleTest, ComingBackFromASoundscapeShowsNothing) {
    playSteps(Sword, 1);
    game().m_currentSelectedStep = 0;
    // A step is selected as after a game, but the return flag is down, and that alone must keep
    // the circle closed.
    game().m_backFromIngame = false;
    open(Sword);
    advance(3);
    EXPECT_FALSE(shown("Circle"));
    EXPECT_EQ(posted("Play_SFX_ULO_Selection_Excalibur_Icon_Open"), 0);
}

TEST_F(RuneCircleTest, TheSeventhStepDrawsTheSword) {
    playSteps(Sword, 7);
    backFrom(Sword, 6);
    open(Sword);
    EXPECT_TRUE(shown("Locked"));
    // The last step has its own timetable: the activation at 1.5 s, the new picture by 3.55 s, the
    // title by 3.65 s and the close sound at 7.5 s.
    advance(1.55);
    EXPECT_NEAR(postedAt("Play_SFX_ULO_Excalibur_Activation_Magique") - opened_, 1.5, 0.05);
    advance(2.0);
    EXPECT_FALSE(shown("Locked"));
    EXPECT_TRUE(shown("Unlocked"));
    advance(0.1);
    EXPECT_EQ(title(), "Unlocked one / Unlocked two");
    advance(4.0);
    EXPECT_NEAR(postedAt("Play_SFX_ULO_Selection_Excalibur_Icon_Close") - opened_, 7.5, 0.05);
    advance(0.5);
    EXPECT_FALSE(shown("Circle"));
    for (int k = 1; k <= 7; ++k) { // the pops are silent once the seventh step was played
        EXPECT_EQ(posted("Play_SFX_ULO_Pierre_Runique_0" + std::to_string(k)), 0) << k;
    }
}

TEST_F(RuneCircleTest, ALaterVisitShowsTheDrawnSwordAtOnce) {
    playSteps(Sword, 7);
    // A second play of the last step turns the return into a replay, so the drawn sword is shown
    // without the piece that reveals it.
    game().SetTravelStepPlayCount(Sword, 6, 2);
    backFrom(Sword, 6);
    open(Sword);
    EXPECT_FALSE(shown("Circle"));
    EXPECT_TRUE(shown("Unlocked"));
    EXPECT_FALSE(shown("Locked"));
}

TEST_F(RuneCircleTest, ATapOpensTheCircleOnTheFurthestRuneAndTheLockHoldsOneSecond) {
    playSteps(Sword, 3);
    open(Sword);
    ASSERT_TRUE(tap("PieceButton"));
    EXPECT_TRUE(shown("Circle"));
    EXPECT_EQ(posted("Play_SFX_ULO_Selection_Excalibur_Icon_Open"), 1);
    advance(0.1);
    // Three steps are played, so the tap goes straight to rune 3, the furthest one.
    EXPECT_EQ(posted("Play_SFX_ULO_Pierre_Runique_03"), 1);
    EXPECT_EQ(title(), "Locked one / Locked two");
    // The circle lies over the button now: the button's tap goes through its operation directly.
    auto* sword = dynamic_cast<mechanisms::ExcaliburMechanism*>(map()->m_excaliburMechanism.get());
    advance(0.4);
    // At 0.5 s about half a second of the lock remains. Had this call re-armed it, the timer would
    // read 1 and fail the check below.
    sword->showAndHideExcaliburWithExcaliburBtn(); // inside the lock: ignored, not re-armed
    EXPECT_LT(sword->clickTimer(), 0.6f);
    advance(0.7);
    // At 1.2 s the lock has run out, so the call is accepted and starts a new second, but the open
    // circle keeps it from posting a second open sound.
    sword->showAndHideExcaliburWithExcaliburBtn(); // circle open: ignored but re-arms the lock
    EXPECT_FLOAT_EQ(sword->clickTimer(), 1.0f);
    EXPECT_EQ(posted("Play_SFX_ULO_Selection_Excalibur_Icon_Open"), 1);
    advance(3.0);
    EXPECT_EQ(posted("Play_SFX_ULO_Selection_Excalibur_Icon_Close"), 1);
    advance(0.6);
    EXPECT_FALSE(shown("Circle"));
    EXPECT_TRUE(lit(3, {0, 0, 1, 1}));
}

TEST_F(RuneCircleTest, ATapWithEveryStepPlayedPopsAllRunes) {
    playSteps(Sword, 7);
    open(Sword);
    ASSERT_TRUE(tap("PieceButton"));
    // The time is taken before the clock moves, because the open sound is posted a second time
    // within the next 0.1 s.
    const double tapped = postedAt("Play_SFX_ULO_Selection_Excalibur_Icon_Open");
    advance(0.1);
    EXPECT_EQ(posted("Play_SFX_ULO_Selection_Excalibur_Icon_Open"), 2);
    EXPECT_EQ(posted("Play_SFX_ULO_Excalibur_Activation_Magique"), 1);
    advance(2.0);
    EXPECT_EQ(title(), "Unlocked one / Unlocked two");
    EXPECT_TRUE(shown("Unlocked"));
    // The clock is now 4.5 s after the tap, so the close sound due at 4 s has been posted.
    advance(2.4);
    EXPECT_NEAR(postedAt("Play_SFX_ULO_Selection_Excalibur_Icon_Close") - tapped, 4.0, 0.05);
}

TEST_F(RuneCircleTest, TheHiderSilencesTheSeventhStepPiece) {
    playSteps(Sword, 7);
    backFrom(Sword, 6);
    open(Sword);
    // The activation was posted at 1.5 s, so at 2 s its playing id must be set and there is
    // something to silence.
    advance(2.0);
    const services::PlayingId activation =
        dynamic_cast<mechanisms::ExcaliburMechanism*>(map()->m_excaliburMechanism.get())
            ->activationPlayingId();
    ASSERT_NE(activation, 0u);
    // The number of stops is a running total, so the tap is judged by its increase.
    const int stopsBefore = stops();
    ASSERT_TRUE(tap("Circle"));
    EXPECT_FALSE(shown("Circle"));
    EXPECT_GT(stops(), stopsBefore);
    EXPECT_FALSE(map()->myScale[0].isPlaying());
    // This reaches 3.6 s, just after the picture would change in the undisturbed piece. Hiding the
    // circle stops the sound and the scaling but not that change.
    advance(1.6);
    EXPECT_TRUE(shown("Unlocked")); // the picture still changes, the title does not
    EXPECT_NE(title(), "Unlocked one / Unlocked two");
    // At 8.1 s the usual time for closing, 7.5 s, has passed, and there must still be exactly one
    // close sound in all.
    advance(4.5);
    EXPECT_EQ(posted("Play_SFX_ULO_Selection_Excalibur_Icon_Close"), 1);
}

TEST_F(RuneCircleTest, TheHiderOnAClosedCircleChangesNothing) {
    playSteps(Sword, 2);
    open(Sword);
    auto& hider = *object("Circle").getComponent<mechanisms::RuneCircleHidder>();
    // The circle is not shown and cannot be tapped, so its handler is called directly. It must
    // neither open the circle nor disturb the button and the lit runes.
    hider.OnBtnClicked();
    advance(0.1);
    EXPECT_FALSE(shown("Circle"));
    EXPECT_TRUE(shown("PieceButton"));
    EXPECT_TRUE(lit(2, {0, 1, 0, 1}));
}

TEST_F(RuneCircleTest, TheBearsReturnPieceFadesToFullAndAlwaysCloses) {
    // Three played steps and a return from step 2 select trace 3 and its mark.
    playSteps(Bear, 3);
    backFrom(Bear, 2);
    open(Bear);
    EXPECT_EQ(map()->m_oursCircle.get(), &object("Circle"));
    advance(1.05);
    EXPECT_NEAR(postedAt("Play_SFX_ULO_Selection_Ours_Icon_Open") - opened_, 1.0, 0.05);
    advance(0.8);
    EXPECT_GT(alpha("Icon5"), 0.99f); // past full opacity before its 0.9 s are over
    advance(0.2);
    EXPECT_NEAR(postedAt("Play_SFX_ULO_Trace_03") - opened_, 2.0, 0.05);
    // At 3.8 s the mark is still below full size.
    advance(1.75);
    EXPECT_LT(object("Mark3").transform().localScale.x, 1.0f); // grows back over a whole second
    advance(2.25);
    EXPECT_NEAR(postedAt("Play_SFX_ULO_Selection_Ours_Icon_Close") - opened_, 6.0, 0.05);
    // The close sound came at 6 s, and by 6.65 s the circle must be hidden.
    advance(0.6);
    EXPECT_FALSE(shown("Circle"));
}

TEST_F(RuneCircleTest, TheBearsCircleClosesEvenWithoutItsCloseSound) {
    playSteps(Bear, 2);
    open(Bear);
    ASSERT_TRUE(tap("PieceButton"));
    EXPECT_EQ(posted("Play_SFX_ULO_Selection_Ours_Icon_Open"), 1);
    advance(0.1);
    EXPECT_EQ(posted("Play_SFX_ULO_Trace_02"), 1);
    // Hidden and shown again under the routine: it then finds no circle to close with its sound,
    // and hides it 5.5 s after the tap all the same.
    map()->m_oursCircle->setActive(false);
    // The circle is away from 0.1 s to 4.1 s after the tap, which covers the moment when its close
    // sound would be posted.
    advance(4.0);
    map()->m_oursCircle->setActive(true);
    // At 5.1 s it is still visible and silent. The next check, at 5.7 s, falls after the final
    // hiding at 5.5 s.
    advance(1.0);
    EXPECT_TRUE(shown("Circle"));
    EXPECT_EQ(posted("Play_SFX_ULO_Selection_Ours_Icon_Close"), 0);
    advance(0.6);
    EXPECT_FALSE(shown("Circle"));
}

TEST_F(RuneCircleTest, TheBearAwakensAfterTheSeventhStep) {
    playSteps(Bear, 7);
    backFrom(Bear, 6);
    open(Bear);
    // The bear's last step keeps the sword's timetable: the activation at 1.5 s, the picture by
    // 3.55 s and the title by 3.65 s.
    advance(1.55);
    EXPECT_EQ(posted("Play_SFX_ULO_Ours_Activation"), 1);
    EXPECT_EQ(posted("Play_SFX_ULO_Trace07"), 0);
    advance(2.0);
    EXPECT_TRUE(shown("Unlocked"));
    advance(0.1);
    EXPECT_EQ(title(), "Unlocked one / Unlocked two");
    // The total is 8.15 s, by which time the circle has closed by itself.
    advance(4.5);
    EXPECT_FALSE(shown("Circle"));
}

} // namespace mechanisms_test
