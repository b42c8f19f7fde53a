/*
 * Checks that a callback list stays consistent when its callbacks change it during a walk, and
 * that tokens may outlive the list they came from. The last test applies the same tokens to the
 * application's frame hooks.
 */
#include "engine/callback_list.hpp"
#include "engine/testing/harness.hpp"

#include <gtest/gtest.h>

using namespace engine;

namespace {

TEST(CallbackList, TokensRemoveAndTheWalkNeverChangesUnderItsWalker) {
    CallbackList<int> list;
    std::vector<std::string> calls;
    Subscription second;
    ScopedSubscription added;
    Subscription first = list.add([&](int n) {
        calls.push_back("first " + std::to_string(n));
        second.remove(); // not called again, even later in this walk
        if (n == 1) {
            added = list.add([&](int m) { calls.push_back("added " + std::to_string(m)); });
        }
    });
    second = list.add([&](int n) { calls.push_back("second " + std::to_string(n)); });
    list.invoke(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"first 1"})) << "an addition waits for the next walk";
    // The callback added during the first walk is reached now. With 2 as the argument, the first
    // callback adds nothing more.
    list.invoke(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"first 1", "first 2", "added 2"}));
    added.reset();
    first.remove();
    EXPECT_EQ(list.size(), 0u);
    list.invoke(3);
    EXPECT_EQ(calls.size(), 3u);
}

TEST(CallbackList, ACallbackMayRemoveItselfAndTokensOutliveTheList) {
    Subscription token;
    ScopedSubscription scoped;
    int calls = 0;
    {
        CallbackList<> list;
        token = list.add([&] {
            ++calls;
            // The token is captured by reference because it is assigned only after add has
            // returned.
            token.remove();
        });
        scoped = list.add([&] { ++calls; });
        list.invoke();
        list.invoke();
        // The callback that removes itself ran once and the other one ran in both walks: 1 + 2 =
        // 3.
        EXPECT_EQ(calls, 3);
        EXPECT_TRUE(scoped.active());
    }
    EXPECT_FALSE(scoped.active());
    scoped.reset(); // the list is gone: nothing to do, nothing to crash
    token.remove();
}

TEST(CallbackList, FrameHooksRunUntilTheirTokenGoes) {
    engine::testing::Harness h;
    int frames = 0;
    {
        ScopedSubscription hook = h.app().addHook(FrameStage::AfterUpdates, [&](float) { ++frames; });
        h.frames(2);
    }
    h.frames(2);
    // Four frames ran, but the hook's token was destroyed after the second.
    EXPECT_EQ(frames, 2);
}

} // namespace
