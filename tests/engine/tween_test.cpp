/*
 * Checks easing curves and the tweens and sequences that use them, stepping a harness by frames of
 * 0.1 s and reading the object's values in between. A tween is created on an object, configured
 * through chained calls and moved on by the frames of a world; a sequence places tweens, callbacks
 * and pauses on one time line. The returned handles tell whether a tween still plays and can kill
 * it. Callbacks count their calls, because ending by time, by a kill and by a destroyed target
 * treat them differently.
 */
#include "engine/testing/harness.hpp"
#include "engine_fixture.hpp"

#include <gtest/gtest.h>

using namespace engine;

namespace {

TEST(Ease, CurvesStartAtZeroAndEndAtOne) {
    const Ease all[] = {Ease::Linear,    Ease::InSine,     Ease::OutSine,   Ease::InOutSine,
                        Ease::InQuad,    Ease::OutQuad,    Ease::InOutQuad, Ease::InCubic,
                        Ease::OutCubic,  Ease::InOutCubic, Ease::InBack,    Ease::OutBack,
                        Ease::InOutBack, Ease::InFlash,    Ease::OutFlash,  Ease::InOutFlash};
    for (Ease e : all) {
        EXPECT_NEAR(evaluateEase(e, 0), 0, 1e-6) << static_cast<int>(e);
        EXPECT_NEAR(evaluateEase(e, 1), 1, 1e-6) << static_cast<int>(e);
    }
    EXPECT_FLOAT_EQ(evaluateEase(Ease::InOutSine, 0.5f), 0.5f);
    EXPECT_FLOAT_EQ(evaluateEase(Ease::InQuad, 0.5f), 0.25f);
    EXPECT_FLOAT_EQ(evaluateEase(Ease::OutQuad, 0.5f), 0.75f);
    // Back curves leave the range 0 to 1, so code that uses an eased value must not assume it is
    // bounded.
    EXPECT_LT(evaluateEase(Ease::InOutBack, 0.1f), 0) << "the back curve first pulls away";
    EXPECT_GT(evaluateEase(Ease::InOutBack, 0.9f), 1) << "and overshoots before it settles";
}

class Tweens : public ::testing::Test {
protected:
    // h must be declared before o: members are initialised in order of declaration, and o refers
    // to an object in h's world.
    engine::testing::Harness h{{.frameTime = 0.1f}};
    SceneObject& o = h.world().createObject("o");
};

TEST_F(Tweens, ReachExactlyTheirEndValueAndCallBackOnce) {
    int completions = 0;
    o.rect().anchoredPosition = {0, 0};
    tween::anchorMoveX(o, 300, 1.0f).setEase(Ease::InOutSine).onComplete([&] { ++completions; });
    h.frames(5);
    EXPECT_NEAR(o.rect().anchoredPosition.x, 150, 1e-3) << "half way through an in-out curve is half way";
    h.frames(5);
    // An exact comparison: ten steps of 0.1f need not add up to exactly 1, so the last step must
    // land on the end value itself.
    EXPECT_EQ(o.rect().anchoredPosition.x, 300);
    EXPECT_EQ(completions, 1);
    h.frames(3);
    EXPECT_EQ(completions, 1);
}

TEST_F(Tweens, StartFromTheValueAtTheEndOfTheirDelay) {
    o.transform().localScale = {1, 1, 1};
    auto t = tween::scale(o, 0.0f, 0.5f).setEase(Ease::Linear).setDelay(0.5f);
    h.frames(2);
    o.transform().localScale = {2, 2, 2}; // changed during the delay: the tween starts from here
    h.frames(3);
    // The delay ends with frame 5; the tween then runs from 2 to 0 in the next 5 frames.
    EXPECT_FLOAT_EQ(o.transform().localScale.x, 2);
    EXPECT_TRUE(t.isPlaying());
    h.frames(5);
    EXPECT_EQ(o.transform().localScale.x, 0);
    EXPECT_FALSE(t.isPlaying());
}

TEST_F(Tweens, SequencesPlaceStepsInTime) {
    std::vector<std::pair<std::string, std::uint64_t>> events;
    auto s = tween::sequence(Handle<Object>(&o));
    // In seconds: move and size from 0 to 0.5, the callback at 0.5, a pause to 0.8, the move back
    // until 1.0. That last move must read its start value, 100, when its turn comes, since x is
    // still 0 when it is created.
    s.append(tween::anchorMoveX(o, 100, 0.5f).setEase(Ease::Linear))
        .join(tween::size(o, {50, 50}, 0.5f).setEase(Ease::Linear))
        .appendCallback([&] { events.emplace_back("middle", Time::frameCount()); })
        .appendInterval(0.3f)
        .append(tween::anchorMoveX(o, 0, 0.2f).setEase(Ease::Linear))
        .onComplete([&] { events.emplace_back("end", Time::frameCount()); });
    EXPECT_NEAR(s.duration(), 1.0f, 1e-6);
    h.frames(3);
    // At 0.3 s both steps are 60 % done: x is 60 of 100, and the width has gone from 100 to 100 -
    // 0.6 * 50 = 70.
    EXPECT_NEAR(o.rect().anchoredPosition.x, 60, 1e-3);
    EXPECT_NEAR(o.rect().sizeDelta.x, 70, 1e-3) << "joined steps run together";
    h.frames(2);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].second, 5u);
    EXPECT_EQ(o.rect().anchoredPosition.x, 100);
    h.frames(3);
    EXPECT_NEAR(o.rect().anchoredPosition.x, 100, 1e-3) << "the interval holds";
    h.frame();
    EXPECT_NEAR(o.rect().anchoredPosition.x, 50, 1e-3);
    h.frame();
    EXPECT_EQ(o.rect().anchoredPosition.x, 0);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].second, 10u);
}

TEST_F(Tweens, ASequenceEaseWarpsTheWholeAndStillEndsExactly) {
    // The squeeze of a button: 95 % then back, eased as a whole with an in-out back curve.
    o.rect().sizeDelta = {200, 100};
    bool middle = false, end = false;
    auto s = tween::sequence();
    s.append(tween::size(o, {190, 95}, 0.125f).setEase(Ease::Linear))
        .appendCallback([&] { middle = true; })
        .append(tween::size(o, {200, 100}, 0.5f).setEase(Ease::Linear))
        .appendCallback([&] { end = true; })
        .setEase(Ease::InOutBack);
    float largest = 0;
    // The sequence lasts 0.125 + 0.5 = 0.625 s, so 7 frames of 0.1 s pass its end. The width is
    // sampled in each frame because the overshoot above 200 is gone once the sequence has ended.
    for (int i = 0; i < 7; ++i) {
        h.frame();
        largest = std::max(largest, o.rect().sizeDelta.x);
    }
    EXPECT_TRUE(middle);
    EXPECT_TRUE(end);
    EXPECT_EQ(o.rect().sizeDelta.x, 200);
    EXPECT_EQ(o.rect().sizeDelta.y, 100);
    EXPECT_GT(largest, 200) << "the overshoot of the curve shows";
}

TEST_F(Tweens, KillWithOrWithoutCompleting) {
    int completions = 0;
    auto a = tween::anchorMoveX(o, 100, 1.0f).setEase(Ease::Linear).onComplete([&] { ++completions; });
    h.frames(5);
    // A plain kill leaves x where it is, at 50, and skips the completion callback; kill(true)
    // below jumps to the end value and calls it at once, without a frame.
    a.kill();
    h.frames(10);
    EXPECT_NEAR(o.rect().anchoredPosition.x, 50, 1e-3);
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(a.isPlaying());

    auto b = tween::anchorMoveX(o, 0, 1.0f).onComplete([&] { ++completions; });
    b.kill(true);
    EXPECT_EQ(o.rect().anchoredPosition.x, 0);
    EXPECT_EQ(completions, 1);
}

TEST_F(Tweens, ADestroyedTargetEndsItsTweensQuietly) {
    auto& picture = o.addComponent<engine_test::Everything>();
    picture.m_color = {1, 1, 1, 1};
    int completions = 0;
    auto t = tween::fade(picture, 0, 1.0f).onComplete([&] { ++completions; });
    h.frames(3);
    EXPECT_LT(picture.m_color.a, 1);
    h.world().destroy(o);
    h.frames(10);
    EXPECT_FALSE(t.isPlaying());
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(h.world().tweens().activeCount(), 0u);
}

TEST_F(Tweens, ACompletionMayMoveAWaitingTweenIntoASequence) {
    // The callback runs while the frame walks the top-level tweens; the move must not reshape that list.
    o.rect().anchoredPosition = {0, 0};
    Tween later;
    Tween s;
    int completions = 0;
    // This tween is made first and lasts one frame, so it completes while the other is still
    // waiting. The lambda holds later and s by reference; both are filled in before that frame
    // runs.
    tween::scale(o, 2.0f, 0.1f).onComplete([&] {
        s.append(later);
        ++completions;
    });
    later = tween::anchorMoveX(o, 100, 0.2f).setEase(Ease::Linear);
    s = tween::sequence(Handle<Object>(&o));
    h.frames(1);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(s.isPlaying());
    h.frames(2);
    EXPECT_EQ(o.rect().anchoredPosition.x, 100) << "the moved tween runs inside the sequence";
    EXPECT_FALSE(s.isPlaying());
    // Zero also shows that the moved tween does not remain in the world's list.
    EXPECT_EQ(h.world().tweens().activeCount(), 0u);
}

TEST_F(Tweens, AStartedSequenceRefusesNewSteps) {
    int calls = 0;
    auto s = tween::sequence(Handle<Object>(&o));
    s.append(tween::scale(o, 2.0f, 0.2f)).appendCallback([&] {
        s.appendCallback([&] { ++calls; }); // the sequence's steps are being walked
        ++calls;
    });
    // The callback comes at 0.2 s; six frames leave time for an added step to run, which would
    // make calls 2.
    h.frames(6);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(h.logged("A sequence cannot change once it has started"));
}

TEST_F(Tweens, RunInTheirTargetsWorldWhileAnotherWorldComesAndGoes) {
    o.rect().anchoredPosition = {0, 0};
    auto newer = std::make_unique<World>();
    // The tween belongs to the world of o, not to the newest one. In the newer world it would go
    // with newer.reset(), and x would not reach 100.
    auto during = tween::anchorMoveX(o, 100, 0.3f).setEase(Ease::Linear);
    newer.reset();
    auto after = tween::scale(o, 2.0f, 0.3f);
    auto free = tween::sequence().appendInterval(0.3f); // no target: the world still alive
    h.frames(5);
    EXPECT_EQ(o.rect().anchoredPosition.x, 100);
    EXPECT_EQ(o.transform().localScale.x, 2);
    EXPECT_FALSE(during.isPlaying());
    EXPECT_FALSE(after.isPlaying());
    EXPECT_FALSE(free.isPlaying());
}

TEST_F(Tweens, KillingTheTweensOfAnObject) {
    auto t1 = tween::anchorMoveX(o, 10, 1);
    auto t2 = tween::scale(o, 2.0f, 1);
    SceneObject& other = h.world().createObject("other");
    auto t3 = tween::scale(other, 2.0f, 1);
    // Tweens are matched by their object, whatever they change on it, and stop at once, without a
    // frame.
    h.world().tweens().killTweensOf(o);
    EXPECT_FALSE(t1.isPlaying());
    EXPECT_FALSE(t2.isPlaying());
    EXPECT_TRUE(t3.isPlaying());
}

} // namespace
