/*
 * Drives a small world frame by frame through the harness and compares the calls its components
 * receive with an expected list. Recorder components write lines such as "r:start" into the
 * fixture's journal, so a test clears the journal, runs a frame and checks exactly what that
 * stretch added. Later tests cover destroy listeners, lookup by name, focus, reparenting and
 * composed positions. Recorder reaches the journal through a static pointer, which SetUp sets
 * before a test body runs and TearDown takes away.
 */
#include "engine/testing/harness.hpp"
#include "engine_fixture.hpp"

#include <gtest/gtest.h>

using namespace engine;
using engine_test::Recorder;

namespace {

class Lifecycle : public ::testing::Test {
protected:
    void SetUp() override {
        engine_test::registerTestTypes();
        Recorder::journal = &journal;
    }
    // The fixture's members are destroyed after TearDown, and the harness, declared last, goes
    // before the journal. Clearing the static pointer here keeps it from outliving the list it
    // points to.
    void TearDown() override { Recorder::journal = nullptr; }
    std::vector<std::string> journal;
    engine::testing::Harness h;
};

TEST_F(Lifecycle, CallsComeInTheDocumentedOrder) {
    SceneObject& o = h.world().createObject("o");
    auto& r = o.addComponent<Recorder>();
    // Both calls are made inside addComponent, before a frame has run.
    EXPECT_EQ(journal, (std::vector<std::string>{"r:awake", "r:enable"}));
    h.frame();
    h.frame();
    EXPECT_EQ(journal, (std::vector<std::string>{"r:awake", "r:enable", "r:start", "r:update", "r:update"}));
    journal.clear();

    // The frame spent disabled adds nothing, and enabling again brings no second start.
    r.setEnabled(false);
    h.frame();
    r.setEnabled(true);
    h.frame();
    EXPECT_EQ(journal, (std::vector<std::string>{"r:disable", "r:enable", "r:update"}));
    journal.clear();

    Handle<Recorder> handle(r);
    // The object gets no further update: the next frame writes just its disable and destroy.
    h.world().destroy(o);
    EXPECT_TRUE(handle) << "destruction waits for the end of the frame";
    h.frame();
    EXPECT_FALSE(handle);
    EXPECT_EQ(journal, (std::vector<std::string>{"r:disable", "r:destroy"}));
}

TEST_F(Lifecycle, InactiveObjectsWakeWhenActivatedAndStopUpdating) {
    SceneObject& parent = h.world().createObject("parent");
    SceneObject& child = h.world().createObject("child", &parent);
    // The child's own flag stays on; the parent alone keeps it inactive, and that must be enough
    // to hold back the wake of a component added now.
    parent.setActive(false);
    auto& r = child.addComponent<Recorder>();
    h.frames(2);
    EXPECT_TRUE(journal.empty()) << "an object inactive in the hierarchy does not wake";
    EXPECT_FALSE(child.activeInHierarchy());

    parent.setActive(true);
    h.frame();
    EXPECT_EQ(journal, (std::vector<std::string>{"r:awake", "r:enable", "r:start", "r:update"}));
    parent.setActive(false);
    h.frames(3);
    // Three more frames leave the count from the one active frame unchanged.
    EXPECT_EQ(r.updates, 1);
    EXPECT_EQ(journal.back(), "r:disable");
}

TEST_F(Lifecycle, ExecutionOrderComesBeforeCreationOrder) {
    SceneObject& o = h.world().createObject("o");
    auto& late = o.addComponent<Recorder>();
    // The label is set after addComponent, so awake and enable were already written under the
    // default one; the clear below drops them.
    late.m_label = "late";
    auto& early = o.addComponent<engine_test::EarlyRecorder>();
    early.m_label = "early";
    journal.clear();
    // Both starts come before the first update, and the early component leads in both passes
    // although it was added second.
    h.frame();
    EXPECT_EQ(journal,
              (std::vector<std::string>{"early:start", "late:start", "early:update", "late:update"}));
}

// The order must hold across objects too, with the removed one sitting between the other two in
// creation order.
TEST_F(Lifecycle, ExecutionOrderHoldsAroundAComponentThatWentBeforeItsStart) {
    SceneObject& a = h.world().createObject("a");
    SceneObject& doomed = h.world().createObject("doomed");
    SceneObject& b = h.world().createObject("b");
    a.addComponent<Recorder>().m_label = "late";
    doomed.addComponent<Recorder>().m_label = "doomed";
    b.addComponent<engine_test::EarlyRecorder>().m_label = "early";
    h.world().destroyImmediate(doomed); // its place in the start queue is now a dead handle
    journal.clear();
    h.frame();
    EXPECT_EQ(journal,
              (std::vector<std::string>{"early:start", "late:start", "early:update", "late:update"}));
}

TEST_F(Lifecycle, DestroyingAtOnceDuringUpdatesWaitsForTheEndOfTheWalk) {
    struct Destroyer : Component {
        Handle<SceneObject> victim;
        int after = 0;
        void update() override {
            // An empty handle, or one whose object is gone, gives null here, so a frame without a
            // living victim does nothing.
            if (SceneObject* v = victim.get()) {
                world().destroyImmediate(*v);
                ++after; // still here, even when the victim is its own object
            }
        }
    };
    SceneObject& first = h.world().createObject("first");
    SceneObject& second = h.world().createObject("second");
    SceneObject& third = h.world().createObject("third");
    SceneObject& fourth = h.world().createObject("fourth");
    first.addComponent<Recorder>().m_label = "first";
    auto& killer = second.addComponent<Destroyer>();
    third.addComponent<Recorder>().m_label = "third";
    auto& suicidal = fourth.addComponent<Destroyer>();
    fourth.addComponent<Recorder>().m_label = "fourth";
    // With no victims set yet, this frame gets the starts out of the way, so they do not appear in
    // the lists below.
    h.frame();
    journal.clear();

    Handle<SceneObject> firstHandle(first), thirdHandle(third), fourthHandle(fourth);
    killer.victim = thirdHandle; // later in the walk
    suicidal.victim = fourthHandle;
    h.frame();
    EXPECT_FALSE(thirdHandle) << "gone by the end of the updates";
    EXPECT_FALSE(fourthHandle);
    // The walk goes first, killer, third, suicidal, then the recorder on fourth. Both victims are
    // doomed before their recorder's turn, so neither writes an update.
    EXPECT_EQ(journal, (std::vector<std::string>{"first:update", "third:disable", "third:destroy",
                                                 "fourth:disable", "fourth:destroy"}));
    EXPECT_EQ(killer.after, 1);

    journal.clear();
    killer.victim = firstHandle; // earlier in the walk
    h.frame();
    EXPECT_FALSE(firstHandle);
    // This victim had its turn before the killer, so its update is still listed.
    EXPECT_EQ(journal, (std::vector<std::string>{"first:update", "first:disable", "first:destroy"}));
    h.frame();
    // The handle is dead now, so another frame adds no second disable or destroy.
    EXPECT_EQ(journal.size(), 3u);
}

TEST_F(Lifecycle, ARemovedDestroyListenerIsNotCalled) {
    std::vector<std::string> seen;
    Subscription kept = h.world().addDestroyListener([&](SceneObject& o) { seen.push_back(o.name()); });
    {
        ScopedSubscription scoped =
            h.world().addDestroyListener([&](SceneObject& o) { seen.push_back("scoped " + o.name()); });
        // Destruction takes effect inside the block, while both listeners are registered; they
        // answer in the order they were added.
        h.world().destroyImmediate(h.world().createObject("one"));
    }
    h.world().destroyImmediate(h.world().createObject("two"));
    // The plain Subscription needs an explicit remove. Its lambda refers to a local list that the
    // world outlives.
    kept.remove();
    h.world().destroyImmediate(h.world().createObject("three"));
    EXPECT_EQ(seen, (std::vector<std::string>{"one", "scoped one", "two"}));
    EXPECT_FALSE(kept.active());
}

TEST_F(Lifecycle, ComponentsAddedDuringAFrameStartInTheNext) {
    struct Spawner : Component {
        bool spawned = false;
        void update() override {
            if (!spawned) {
                spawned = true;
                // Awake and enable run inside addComponent under the default label; the label set
                // afterwards shows in the start and update of the next frame.
                object().addComponent<Recorder>().m_label = "spawned";
            }
        }
    };
    SceneObject& o = h.world().createObject("o");
    o.addComponent<Spawner>();
    h.frame();
    EXPECT_EQ(journal, (std::vector<std::string>{"r:awake", "r:enable"})) << "awake at once, start waits";
    h.frame();
    EXPECT_EQ(journal, (std::vector<std::string>{"r:awake", "r:enable", "spawned:start", "spawned:update"}));
}

TEST_F(Lifecycle, FindByNameSeesActiveObjectsOfSceneAndPersistentRoots) {
    SceneObject& loader = h.world().createObject("CoroutineLoader");
    h.world().markPersistent(loader);
    SceneObject& water = h.world().createObject("WaterPlane");
    SceneObject& hidden = h.world().createObject("Hidden");
    hidden.setActive(false);
    EXPECT_EQ(h.world().find("CoroutineLoader"), &loader);
    EXPECT_EQ(h.world().find("WaterPlane"), &water);
    EXPECT_EQ(h.world().find("Hidden"), nullptr);
    EXPECT_EQ(h.world().findIncludingInactive("Hidden"), &hidden);
    EXPECT_EQ(h.world().find("Nobody"), nullptr);

    h.world().clearScene();
    // No frame is needed for the scene's objects to drop out of the lookup.
    EXPECT_EQ(h.world().find("WaterPlane"), nullptr);
    EXPECT_EQ(h.world().find("CoroutineLoader"), &loader) << "persistent objects survive a scene change";
}

TEST_F(Lifecycle, FocusReachesLiveComponents) {
    SceneObject& o = h.world().createObject("o");
    o.addComponent<Recorder>();
    journal.clear();
    h.app().notifyFocus(false);
    h.frame();
    // The component has not started yet, but the lost focus is still the first thing it hears of.
    EXPECT_EQ(journal.front(), "r:blur");
}

TEST_F(Lifecycle, ReparentingFollowsTheNewParentsActivity) {
    SceneObject& a = h.world().createObject("a");
    SceneObject& b = h.world().createObject("b");
    SceneObject& c = h.world().createObject("c", &a);
    b.setActive(false);
    c.setParent(&b);
    // Moved from the active a to the inactive b, c turns inactive without its own flag being
    // touched.
    EXPECT_FALSE(c.activeInHierarchy());
    EXPECT_EQ(b.findChild("c"), &c);
    b.setParent(&c); // would make a cycle: refused
    // The refusal leaves b a root and is reported in the log.
    EXPECT_EQ(b.parent(), nullptr);
    EXPECT_TRUE(Log::containsSubstring("under its own child"));
}

TEST_F(Lifecycle, WorldPositionsComposeParents) {
    SceneObject& parent = h.world().createObject("p");
    parent.transform().localPosition = {10, 0, 0};
    parent.transform().localScale = {2, 2, 2};
    SceneObject& child = h.world().createObject("c", &parent);
    child.transform().localPosition = {1, 1, 0};
    // The parent's scale applies before its offset: x is 10 + 2 * 1 = 12 and y is 0 + 2 * 1 = 2.
    EXPECT_FLOAT_EQ(child.worldPosition().x, 12);
    EXPECT_FLOAT_EQ(child.worldPosition().y, 2);
    child.setWorldPosition({0, 0, 0});
    // Going back, the offset comes off first: (0 - 10) / 2 = -5.
    EXPECT_NEAR(child.transform().localPosition.x, -5, 1e-5);
}

} // namespace
