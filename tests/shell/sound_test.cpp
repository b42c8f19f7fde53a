// The one audio listener and the click-sound sender.

#include "shell/sound_event_sender.hpp"
#include "shell/sound_listener.hpp"
#include "shell_fixture.hpp"

namespace shell_test {

TEST_F(ShellTest, TheListenerIsMadeOnceAndSurvivesSceneChanges) {
    ASSERT_TRUE(harness().loadScene("MainScene"));
    auto* first = shell::SoundListener::Instance();
    auto* second = shell::SoundListener::Instance();
    // ASSERT stops the test here, so the calls through first further down never meet a null
    // pointer.
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    int listeners = 0;
    // The engine's capture log keeps one entry per call, so a second listener registered by the
    // second Instance() call would show up as a count of 2.
    for (const auto& e : audio_->captureLog()) {
        listeners += e.kind == audio::CallKind::DefaultListener ? 1 : 0;
    }
    EXPECT_EQ(listeners, 1);
    ASSERT_TRUE(harness().loadScene("UloTimerScene"));
    EXPECT_EQ(shell::SoundListener::Instance(), first);
    EXPECT_EQ(harness().world().findComponents<shell::SoundListener>().size(), 1u);
    EXPECT_EQ(first->objectName(), "SoundListener");
}

TEST_F(ShellTest, TheSenderPostsItsEventEvenWhenTheNameIsEmpty) {
    ASSERT_TRUE(harness().loadScene("MainScene"));
    auto& holder = harness().world().createObject("ClickButton");
    auto& sender = holder.addComponent<shell::SoundEventSender>();
    sender.m_EventName = "Play_Click_Missing";
    sender.SendSoundEvent();
    // An empty name is not filtered out: it reaches the engine and is refused like the missing
    // one, so the two sends give the two log lines counted below.
    sender.m_EventName.clear();
    sender.SendSoundEvent();
    EXPECT_TRUE(harness().loggedSubstring("Play_Click_Missing"));
    EXPECT_EQ(logLines("unknown event"), 2);
}

} // namespace shell_test
