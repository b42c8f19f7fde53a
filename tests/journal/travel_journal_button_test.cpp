/*
 * Drives one journal button through a headless harness and checks the order of its two effects:
 * the click sound first, then the request for the journal scene. The object is put together by
 * hand in an opened scene, and the requested scene is compared with its value from before the
 * click.
 */
#include "journal/travel_journal_button.hpp"
#include "journal_fixture.hpp"
#include "shell/sound_event_sender.hpp"

namespace journal_test {
namespace {

using JournalButton = JournalTest;

TEST_F(JournalButton, ClicksAtTheSqueezeAndAsksForTheTravelsJournalAtItsEnd) {
    playStep(1, 0);
    open("TestLibrary");
    auto& object = harness().world().createObject("JournalButton");
    object.rect().sizeDelta = {120, 120};
    object.addComponent<shell::SoundEventSender>().m_EventName = "Play_SFX_ULO_Click";
    auto& button = object.addComponent<journal::TravelJournalButton>();
    const std::string before = requestedScene();
    button.OnClicked();
    harness().frame();
    EXPECT_EQ(posted("Play_SFX_ULO_Click"), 0);
    // The click comes at the squeeze, before the journal is asked for.
    const double squeeze = shell::ButtonBase::SqueezeInSeconds + shell::ButtonBase::SqueezeOutSeconds;
    // Stepping frame by frame and stopping at the first post lets the next checks see the moment
    // between the sound and the scene request.
    for (double t = 0; t < squeeze && posted("Play_SFX_ULO_Click") == 0; t += 1.0 / 60) {
        harness().advance(1.0 / 60);
    }
    ASSERT_EQ(posted("Play_SFX_ULO_Click"), 1);
    EXPECT_EQ(requestedScene(), before);
    harness().advance(squeeze);
    EXPECT_EQ(posted("Play_SFX_ULO_Click"), 1);
    EXPECT_EQ(requestedScene(), "TravelJournalScene2");
}

} // namespace
} // namespace journal_test
