/*
 * Checks the clock of timelines: when markers and ends arrive, what stops or shifts them, and how
 * switches and random containers choose the timeline to play. Positions inside a timeline are
 * compared with engine time, which goes on during a pause or a suspend. A callback arrives in the
 * frame that reaches its position, so times are checked to within one kFrame.
 */
#include "audio/event_id.hpp"
#include "audio_fixture.hpp"

namespace audio_test {
namespace {

using Clip = BankWriter::Clip;
using Marker = BankWriter::Marker;

class TimelineTest : public AudioFixture {
protected:
    // A 3 s timeline with a looping tone under it and three markers, plus pause/resume/stop events.
    void loadMarkerTimeline(const std::string& media = "tone.ogg") {
        // The markers are listed as 2.0, 0.5, 1.0, so their arrival in order shows that they are
        // sorted by position. The tone loops and its clip has no length, which leaves the end to
        // the 3.0 s of the timeline.
        BankWriter bank;
        bank.sound("Tone", media, "music", true)
            .timeline("Piece", 3.0, {Clip{0.0, "Tone", std::nullopt, 0.0, 0.0, 0.0}},
                      {Marker{2.0, "Third"}, Marker{0.5, "First"}, Marker{1.0, "Second"}})
            .event("Play_Piece", {{"play", "Piece"}})
            .event("Pause_Piece", {{"pause", "Piece"}})
            .event("Resume_Piece", {{"resume", "Piece"}})
            .event("Stop_Piece", {{"stop", "Piece", 0.1}});
        loadContent(bank);
    }

    // The engine time at which each label was delivered.
    double deliveredAt(const std::string& label) const {
        // Finds the first match only, so delivered_ must be cleared before the same label is timed
        // again. Callbacks that are not markers count as "<end>".
        for (const Delivered& d : delivered_) {
            if ((d.info.kind == CallbackKind::Marker ? d.info.label : "<end>") == label) {
                return d.time;
            }
        }
        // Engine time does not go below zero, so a label that never came fails the time checks.
        return -1.0;
    }
};

TEST_F(TimelineTest, MarkersArriveInOrderInTheFrameThatReachesThem) {
    loadMarkerTimeline();
    PlayingId id = postRecorded("Play_Piece");
    ASSERT_NE(id, 0u);
    run(3.5);
    EXPECT_EQ(labels(), (std::vector<std::string>{"First", "Second", "Third", "<end>"}));
    for (auto [label, at] : {std::pair{"First", 0.5}, std::pair{"Second", 1.0}, std::pair{"Third", 2.0},
                             std::pair{"<end>", 3.0}}) {
        double when = deliveredAt(label);
        // Not before its position and at most one frame after it; 1e-9 absorbs the rounding of
        // summed frame times.
        EXPECT_GT(when, at - 1e-9) << label;
        EXPECT_LE(when, at + kFrame + 1e-9) << label;
    }
    // The position is the marker's exact place in the timeline, not the time of the frame that
    // delivered it.
    EXPECT_DOUBLE_EQ(delivered_[1].info.position, 1.0);
    EXPECT_EQ(delivered_[0].info.playingId, id);
    EXPECT_EQ(delivered_[0].info.object, kObject);
    EXPECT_FALSE(engine_->isPlaying(id));
}

TEST_F(TimelineTest, OnlyTheCallbacksAskedForAreDelivered) {
    loadMarkerTimeline();
    // The two postings split the flags between them. If either ignored its flags, some labels
    // would arrive twice.
    postRecorded("Play_Piece", kCallbackEndOfEvent);
    postRecorded("Play_Piece", kCallbackMarker);
    run(3.5);
    EXPECT_EQ(labels(), (std::vector<std::string>{"First", "Second", "Third", "<end>"}));
}

TEST_F(TimelineTest, PauseFreezesTheTimelineAndResumeContinuesIt) {
    loadMarkerTimeline();
    postRecorded("Play_Piece");
    run(0.75); // "First" has fired
    engine_->postEvent("Pause_Piece", kObject);
    run(5.0);
    EXPECT_EQ(labels(), (std::vector<std::string>{"First"}));
    EXPECT_LT(peak(1.0, 5.5), 1e-6) << "paused audio must be silent";
    engine_->postEvent("Resume_Piece", kObject);
    run(3.0);
    EXPECT_EQ(labels(), (std::vector<std::string>{"First", "Second", "Third", "<end>"}));
    // 0.25 s of the timeline was left before "Second" when it paused at 0.75 s.
    EXPECT_NEAR(deliveredAt("Second"), 5.75 + 0.25, kFrame + 1e-6);
    // Resumed at 0.75 + 5.0 = 5.75 s of engine time, with 3.0 - 0.75 = 2.25 s of the timeline
    // left.
    EXPECT_NEAR(deliveredAt("<end>"), 5.75 + 2.25, kFrame + 1e-6);
}

TEST_F(TimelineTest, PauseOnAnotherObjectLeavesThisOneAlone) {
    loadMarkerTimeline();
    postRecorded("Play_Piece");
    engine_->postEvent("Pause_Piece", kObject + 1);
    run(3.5);
    EXPECT_EQ(labels().size(), 4u);
}

TEST_F(TimelineTest, SuspendStopsTimeForTheSoundsAndWakeUpGoesOn) {
    loadMarkerTimeline();
    postRecorded("Play_Piece");
    run(0.25);
    std::uint64_t frames = engine_->mixedFrames();
    engine_->suspend();
    EXPECT_TRUE(engine_->suspended());
    run(10.0);
    EXPECT_TRUE(delivered_.empty());
    // While suspended, engine time advances but not a single frame is mixed.
    EXPECT_EQ(engine_->mixedFrames(), frames);
    engine_->wakeUp();
    run(0.3);
    EXPECT_EQ(labels(), (std::vector<std::string>{"First"}));
    // "First" lies at 0.5 s and 0.25 s had played, so it is due 0.25 s after the wake-up at 10.25
    // s.
    EXPECT_NEAR(deliveredAt("First"), 10.25 + 0.25, kFrame + 1e-6);
}

TEST_F(TimelineTest, MissingMediaIsLoggedAndTheTimelineStillKeepsTime) {
    loadMarkerTimeline("absent.ogg");
    postRecorded("Play_Piece");
    run(3.5);
    EXPECT_EQ(labels(), (std::vector<std::string>{"First", "Second", "Third", "<end>"}));
    // The length comes from the bank and not from the medium, so the end keeps its time without
    // any sound.
    EXPECT_NEAR(deliveredAt("<end>"), 3.0, kFrame + 1e-6);
    EXPECT_EQ(countLogContaining("absent.ogg"), 1u);
    EXPECT_LT(peak(0.0, 3.5), 1e-6);
}

TEST_F(TimelineTest, TheLengthSwitchPicksTheTimelineAndSoItsEnd) {
    BankWriter bank;
    bank.sound("Tone", "tone.ogg", "music", true)
        .timeline("Short", 2.0, {Clip{0.0, "Tone"}},
                  {Marker{0.5, "Meditation_Debut"}, Marker{1.75, "Meditation_End"}})
        .timeline("Long", 4.0, {Clip{0.0, "Tone"}},
                  {Marker{0.5, "Meditation_Debut"}, Marker{3.75, "Meditation_End"}})
        .switchContainer("Length", "Switch_Temps_Meditation", "duree_06min",
                         {{"duree_06min", "Short"}, {"duree_10min", "Long"}})
        .switchGroup("Switch_Temps_Meditation", {"duree_06min", "duree_10min", "duree_15min"})
        .event("Play_Meditation", {{"play", "Length"}});
    loadContent(bank);
    struct Case {
        const char* state; // nullptr: no switch set
        double end;
    };
    // "duree_15min" belongs to the switch group but has no child in the container, so it falls
    // back to the default "duree_06min", as does an object with no switch set. Both therefore end
    // with the Short timeline's marker at 1.75 s.
    for (Case c : {Case{"duree_10min", 3.75}, Case{"duree_06min", 1.75}, Case{nullptr, 1.75},
                   Case{"duree_15min", 1.75}}) {
        SCOPED_TRACE(c.state ? c.state : "(none)");
        engine_->unregisterObject(kObject); // forgets the object's switches
        delivered_.clear();
        if (c.state != nullptr) {
            engine_->setSwitch("Switch_Temps_Meditation", c.state, kObject);
        }
        // The engine clock runs on from case to case, so times are taken relative to this post.
        double start = engine_->time();
        postRecorded("Play_Meditation", kCallbackMarker);
        // Longer than the 4.0 s of Long, so nothing plays on into the next case.
        run(5.0);
        ASSERT_EQ(labels(), (std::vector<std::string>{"Meditation_Debut", "Meditation_End"}));
        EXPECT_NEAR(delivered_[1].time - start, c.end, kFrame + 1e-6);
    }
}

TEST_F(TimelineTest, SwitchStatesBelongToEachObject) {
    BankWriter bank;
    bank.timeline("A", 1.0, {}, {Marker{0.1, "a"}})
        .timeline("B", 1.0, {}, {Marker{0.1, "b"}})
        .switchContainer("Pick", "Group", "one", {{"one", "A"}, {"two", "B"}})
        .event("Play", {{"play", "Pick"}});
    loadContent(bank);
    // Set on the neighbouring object only, so kObject still gets the default "one" and plays A.
    engine_->setSwitch("Group", "two", kObject + 1);
    postRecorded("Play", kCallbackMarker);
    run(1.5);
    EXPECT_EQ(labels(), (std::vector<std::string>{"a"}));
}

TEST_F(TimelineTest, RandomContainerNeverRepeatsItsLastChild) {
    BankWriter bank;
    bank.timeline("A", 0.1, {}, {Marker{0.0, "a"}})
        .timeline("B", 0.1, {}, {Marker{0.0, "b"}})
        .timeline("C", 0.1, {}, {Marker{0.0, "c"}})
        .randomContainer("Any", {"A", "B", "C"})
        .event("Play_Any", {{"play", "Any"}});
    loadContent(bank);
    for (int i = 0; i < 60; ++i) {
        postRecorded("Play_Any", kCallbackMarker);
        // Twice the length of a child, so each posting is over before the next one picks.
        run(0.2);
    }
    std::vector<std::string> got = labels();
    ASSERT_EQ(got.size(), 60u);
    for (std::size_t i = 1; i < got.size(); ++i) {
        EXPECT_NE(got[i], got[i - 1]) << "at " << i;
    }
    // If picks are even between the two children allowed each time, one child missing from 60
    // posts has a chance of about 1 in 2^58.
    for (const char* child : {"a", "b", "c"}) {
        EXPECT_NE(std::find(got.begin(), got.end(), child), got.end()) << child;
    }
}

TEST_F(TimelineTest, NestedTimelineMarkersAreOffsetByTheirClip) {
    BankWriter bank;
    // Inner starts at 1.0 s and is cut after 0.6 s. Its marker at 0.5 s therefore arrives at 1.5 s
    // of Outer, while the one at 0.9 s is beyond the cut and never fires.
    bank.timeline("Inner", 1.0, {}, {Marker{0.5, "inner"}, Marker{0.9, "cut"}})
        .timeline("Outer", 3.0, {Clip{1.0, "Inner", 0.6}}, {Marker{0.25, "outer"}})
        .event("Play", {{"play", "Outer"}});
    loadContent(bank);
    postRecorded("Play", kCallbackMarker);
    run(3.5);
    ASSERT_EQ(labels(), (std::vector<std::string>{"outer", "inner"}));
    EXPECT_DOUBLE_EQ(delivered_[1].info.position, 1.5);
}

TEST_F(TimelineTest, EventsAreFoundByNumberOrByTheHashOfTheirName) {
    BankWriter bank;
    bank.timeline("Piece", 0.5, {}, {Marker{0.1, "m"}})
        .event("", {{"play", "Piece"}}, 4012024604u)
        .event("Play_Named", {{"play", "Piece"}});
    loadContent(bank);
    EXPECT_NE(engine_->postEvent(EventId{4012024604u}, kObject), 0u);
    EXPECT_NE(engine_->postEvent(eventIdFromName("play_named"), kObject), 0u);
    EXPECT_NE(engine_->postEvent("PLAY_NAMED", kObject), 0u);
    // A string is always hashed as a name, even when it is all digits; only an EventId finds the
    // unnamed event.
    EXPECT_EQ(engine_->postEvent("4012024604", kObject), 0u);
    EXPECT_EQ(eventIdFromName(""), 2166136261u);
    // This is 32-bit FNV-1, which multiplies before the XOR: the start value 0x811c9dc5 times the
    // prime 0x01000193 gives 0x050c5d1f, and XOR with 0x61 gives 0x050c5d7e. Swapping the two
    // steps would change the number of every named event.
    EXPECT_EQ(eventIdFromName("a"), 0x050c5d7eu);
    EXPECT_EQ(eventIdFromName("Play_Demo_Meditation"), 1783457222u);
}

} // namespace
} // namespace audio_test
