/*
 * Checks when routines run, counted in frames of a test harness. A routine marks its steps or
 * counts its ticks, the test advances the harness by a known number of frames, and the two are
 * compared. startRoutine already runs the body up to its first wait, so a count includes one pass
 * before the next frame. The recorded steps, flags and counters live in the test, and the routines
 * hold references to them.
 */
#include "engine/testing/harness.hpp"

#include <gtest/gtest.h>

using namespace engine;

namespace {

struct Host : Component {};

// Records the frame in which each step of a routine runs.
struct Steps {
    std::vector<std::pair<std::string, std::uint64_t>> seen;
    void mark(const std::string& what) { seen.emplace_back(what, Time::frameCount()); }
    std::uint64_t frameOf(const std::string& what) const {
        for (auto& [w, f] : seen) {
            if (w == what) {
                return f;
            }
        }
        // A step that has not run reads as frame 0, which shows below that WaitUntil is still
        // waiting.
        return 0;
    }
};

class Countdown : public WaitCondition {
public:
    explicit Countdown(int n) : n_(n) {}
    // Each call uses up one count, so Countdown{3} answers true, true, false: awaited in frame 10,
    // it lets the routine go on in frame 13.
    bool keepWaiting() override { return --n_ > 0; }

private:
    int n_;
};

Routine waits(Steps& s, bool& flag) {
    s.mark("begin");
    co_await NextFrame{};
    s.mark("next");
    co_await WaitForSeconds{1.0};
    s.mark("second");
    co_await WaitUntil{[&] {
        return flag;
    }};
    s.mark("until");
    co_await WaitWhile{[&] {
        return flag;
    }};
    s.mark("while");
    co_await Countdown{3};
    s.mark("custom");
    co_await WaitForSecondsRealtime{0.5};
    s.mark("realtime");
}

TEST(Routines, ResumeInTheRightFrames) {
    engine::testing::Harness h({.frameTime = 0.25f});
    Host& host = h.world().createObject("host").addComponent<Host>();
    Steps s;
    bool flag = false;
    h.frame(); // frame 1
    host.startRoutine(waits(s, flag));
    EXPECT_EQ(s.frameOf("begin"), 1u) << "a routine runs at once to its first wait";
    h.frame();
    EXPECT_EQ(s.frameOf("next"), 2u);
    h.frames(4); // 1 s of game time after frame 2: resumes in frame 6
    EXPECT_EQ(s.frameOf("second"), 6u);
    h.frames(2);
    EXPECT_EQ(s.frameOf("until"), 0u);
    flag = true;
    h.frame(); // frame 9
    EXPECT_EQ(s.frameOf("until"), 9u);
    // The routine now waits in WaitWhile on the same flag, so lowering it lets the next frame
    // resume it.
    flag = false;
    h.frame();
    EXPECT_EQ(s.frameOf("while"), 10u);
    h.frames(3);
    EXPECT_EQ(s.frameOf("custom"), 13u) << "keepWaiting asked once a frame until it says no";
    h.frames(2);
    EXPECT_EQ(s.frameOf("realtime"), 15u);
}

Routine forever(int& ticks) {
    for (;;) {
        ++ticks;
        co_await NextFrame{};
    }
}

TEST(Routines, EndWithTheirHostOrTheirHandle) {
    engine::testing::Harness h;
    SceneObject& o = h.world().createObject("host");
    Host& host = o.addComponent<Host>();
    int a = 0, b = 0, c = 0;
    auto ha = host.startRoutine(forever(a));
    host.startRoutine(forever(b));
    h.frames(3);
    // One tick at the start and one in each of 3 frames. The routine of b, which is not stopped,
    // gets 2 more frames and reaches 6.
    EXPECT_EQ(a, 4);
    host.stopRoutine(ha);
    h.frames(2);
    EXPECT_EQ(a, 4);
    EXPECT_EQ(b, 6);

    o.setActive(false); // deactivating the host's object ends its routines
    h.frames(2);
    EXPECT_EQ(b, 6);
    o.setActive(true);
    h.frames(2);
    EXPECT_EQ(b, 6);

    Host& other = h.world().createObject("other").addComponent<Host>();
    other.startRoutine(forever(c));
    h.world().destroy(other.object());
    h.frames(3);
    // Only the tick from startRoutine counts, since the host's object is destroyed before another
    // frame.
    EXPECT_EQ(c, 1);
    EXPECT_EQ(h.world().routines().count(), 0u);
}

Routine child(Steps& s) {
    s.mark("child begins");
    co_await WaitForSeconds{0.5};
    s.mark("child ends");
}

Routine parent(Steps& s) {
    co_await child(s);
    s.mark("parent goes on");
}

TEST(Routines, AwaitingARoutineWaitsForItsEnd) {
    engine::testing::Harness h({.frameTime = 0.25f});
    Host& host = h.world().createObject("host").addComponent<Host>();
    Steps s;
    host.startRoutine(parent(s));
    EXPECT_EQ(s.frameOf("child begins"), 0u);
    h.frames(2);
    EXPECT_EQ(s.frameOf("child ends"), 2u);
    // The parent is resumed one frame after the child ends, not within the same frame.
    h.frame();
    EXPECT_EQ(s.frameOf("parent goes on"), 3u);
}

Routine failing() {
    co_await NextFrame{};
    throw std::runtime_error("lost the thread");
}

TEST(Routines, AnErrorIsLoggedAndEndsOnlyThatRoutine) {
    engine::testing::Harness h;
    Host& host = h.world().createObject("host").addComponent<Host>();
    int ticks = 0;
    host.startRoutine(failing());
    host.startRoutine(forever(ticks));
    // failing() throws when the first frame resumes it; the other routine still gets its start
    // tick and 3 frames.
    h.frames(3);
    EXPECT_TRUE(Log::contains("A routine ended with an error: lost the thread"));
    EXPECT_EQ(ticks, 4);
}

} // namespace
