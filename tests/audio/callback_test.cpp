/*
 * Checks when event callbacks reach the application and who gets them. advance() mixes and queues
 * callbacks, while deliverCallbacks() calls the receivers, so a test that uses advance() alone can
 * act while something is still queued; run() does both. postRecorded() collects what arrives in
 * delivered_, and labels() reads it back as marker labels and "<end>".
 */
#include "audio_fixture.hpp"

namespace audio_test {
namespace {

using Marker = BankWriter::Marker;

// The sound loops, so a posting left alone ends by the 1.0 s length of its timeline. Stop_Piece
// fades for 0.1 s on the posting object, and the extra true lets Stop_Everywhere reach other
// objects too.
class CallbackTest : public AudioFixture {
protected:
    void SetUp() override {
        AudioFixture::SetUp();
        BankWriter bank;
        bank.sound("Loop", "tone.ogg", "music", true)
            .timeline("Piece", 1.0, {{0.0, "Loop"}}, {Marker{0.5, "half"}})
            .event("Play_Piece", {{"play", "Piece"}})
            .event("Stop_Piece", {{"stop", "Piece", 0.1}})
            .event("Stop_Everywhere", {{"stop", "Piece", 0.0, true}});
        loadContent(bank);
    }
};

TEST_F(CallbackTest, CallbacksWaitForTheDeliveryOfTheFrame) {
    postRecorded("Play_Piece");
    engine_->advance(2.0);
    EXPECT_TRUE(delivered_.empty());
    engine_->deliverCallbacks();
    EXPECT_EQ(labels(), (std::vector<std::string>{"half", "<end>"}));
}

TEST_F(CallbackTest, AnUnregisteredObjectStopsAndHearsNothingMore) {
    PlayingId id = postRecorded("Play_Piece");
    run(0.6);
    engine_->advance(0.2); // a marker would be queued here if there were one
    // This happens at 0.8 s, before the natural end at 1.0 s, so silence from 0.85 s on must come
    // from the stop, which has 50 ms to fade. No "<end>" is delivered for it either.
    engine_->unregisterObject(kObject);
    run(1.0);
    EXPECT_EQ(labels(), (std::vector<std::string>{"half"}));
    EXPECT_FALSE(engine_->isPlaying(id));
    EXPECT_LT(peak(0.85, 1.8), 1e-6);
}

TEST_F(CallbackTest, CancellingACookieDropsQueuedAndFutureCallbacks) {
    postRecorded("Play_Piece", kCallbackEndOfEvent | kCallbackMarker, 7);
    postRecorded("Play_Piece", kCallbackEndOfEvent, 8);
    engine_->advance(0.6); // "half" of cookie 7 is queued
    // At 0.6 s the end, due at 1.0 s, is still ahead, so there is one queued and one future
    // callback to drop.
    engine_->cancelCallbacks(7);
    run(1.0);
    ASSERT_EQ(labels(), (std::vector<std::string>{"<end>"}));
    EXPECT_EQ(delivered_[0].info.cookie, 8u);
}

TEST_F(CallbackTest, AStopEventReachesOnlyThePostersSoundsUnlessGlobal) {
    PlayingId mine = postRecorded("Play_Piece");
    PlayingId other = engine_->postEvent("Play_Piece", kObject + 1);
    engine_->postEvent("Stop_Piece", kObject);
    // Longer than the 0.1 s fade but well short of the 1.0 s timeline, so a posting that is over
    // by now was stopped and did not run out.
    run(0.3);
    EXPECT_FALSE(engine_->isPlaying(mine));
    EXPECT_TRUE(engine_->isPlaying(other));
    engine_->postEvent("Stop_Everywhere", kObject);
    run(0.1);
    EXPECT_FALSE(engine_->isPlaying(other));
}

TEST_F(CallbackTest, AnEventWithNothingToPlayEndsAtOnce) {
    // Nothing plays, so the end is queued by the post itself and no advance() is needed before the
    // delivery.
    PlayingId id = postRecorded("Stop_Piece");
    EXPECT_NE(id, 0u);
    engine_->deliverCallbacks();
    EXPECT_EQ(labels(), (std::vector<std::string>{"<end>"}));
}

TEST_F(CallbackTest, ACallbackMayPostAndAThrowingOneIsContained) {
    int ends = 0;
    engine_->postEvent("Play_Piece", kObject, "Obj", kCallbackEndOfEvent | kCallbackMarker,
                       [&](const CallbackInfo& info) {
                           if (info.kind == CallbackKind::Marker) {
                               engine_->postEvent("Play_Piece", kObject, {}, kCallbackEndOfEvent,
                                                  [&](const CallbackInfo&) { ++ends; });
                               // Thrown after the nested post, which must still play. The outer
                               // posting gets its end too, so ends counts one at 1.0 s and one at
                               // about 1.5 s.
                               throw std::runtime_error("receiver failed");
                           }
                           ++ends;
                       });
    run(2.0);
    EXPECT_EQ(ends, 2);
    EXPECT_EQ(countLogContaining("receiver failed"), 1u);
}

TEST_F(CallbackTest, TheCaptureLogRecordsEveryCall) {
    // Drops what SetUp logged while loading the bank; the log is compared whole below and read by
    // position.
    engine_->clearCaptureLog();
    engine_->setSwitch("Nope", "x", kObject);
    engine_->setParameter("Game_Parameter_Meditation_Current_Time", 1.5f);
    PlayingId id = postRecorded("Play_Piece");
    engine_->stopPlaying(id, 100);
    engine_->suspend();
    engine_->wakeUp();
    run(0.2);
    const auto& log = engine_->captureLog();
    std::vector<std::string> kinds;
    for (const CaptureEntry& e : log) {
        kinds.push_back(std::string(callKindName(e.kind)) + ":" + e.name + ":" + e.value);
    }
    EXPECT_EQ(kinds, (std::vector<std::string>{"switch:Nope:x",
                                               "parameter:Game_Parameter_Meditation_Current_Time:1.5",
                                               "post:Play_Piece:", "stop:Play_Piece:100 ms",
                                               "suspend::", "wake up::", "end of event:Play_Piece:"}));
    EXPECT_EQ(log[2].objectName, "TestObject");
    EXPECT_EQ(log[2].playingId, id);
    EXPECT_EQ(log[3].playingId, id);
}

} // namespace
} // namespace audio_test
