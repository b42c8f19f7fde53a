// The home scene's travel stones: one breathes while selected, and their sparkles show only on
// travels with a step never played.

#include "core/game_manager.hpp"
#include "engine/render/particles.hpp"
#include "engine/ui/image.hpp"
#include "mechanisms/zen_stone.hpp"
#include "mechanisms/zen_stone_particle_controller.hpp"
#include "mechanisms_fixture.hpp"

#include <cmath>

namespace mechanisms_test {

namespace {

// Builds a canvas with seven stones, numbered 0 to 6, each holding a sparkle child whose travel
// index is its own number. A comma precedes every stone but the first to keep the JSON valid. The
// sparkles rest at scale 1.5, not 1, so a test can tell a restored scale from a default one, and
// they are prewarmed so that particles would exist at once if nothing held them back.
std::string stonesScene() {
    std::string stones;
    for (int i = 0; i < 7; ++i) {
        const std::string n = std::to_string(i);
        stones += std::string(i ? "," : "") + R"({"name": "Stone)" + n + R"(", "rect": {}, "components": [
            {"type": "Image"}, {"type": "RawImage"}, {"type": "ZenStone"}], "children": [
            {"name": "Sparkles)" +
                  n + R"(", "transform": {"scale": [1.5, 1.5, 1]},
             "components": [{"type": "ZenStoneParticleController", "fields": {"m_travelIndex": )" +
                  n + R"(}}, {"type": "ParticleSystem", "fields": {"rate": 20, "prewarm": true}}]}]})";
    }
    return R"({"name": "Home", "objects": [{"name": "Canvas", "rect": {}, "components": [{"type": "Canvas"}],
        "children": [)" +
           stones + "]}]}";
}

// Stands for the menu canvas: it shows the sparkles in its own start, as the home menu does.
class ShowsSparklesAtStart : public engine::Component {
protected:
    void start() override {
        for (auto* c : world().findComponents<mechanisms::ZenStoneParticleController>()) {
            c->Show();
        }
    }
};

// Reaches the stones and sparkles by their numbered names, looking them up again on each call.
class StonesTest : public MechanismsTest {
protected:
    mechanisms::ZenStone& stone(int i) {
        return *find("Stone" + std::to_string(i)).getComponent<mechanisms::ZenStone>();
    }
    engine::Color imageColor(int i) {
        return find("Stone" + std::to_string(i)).getComponent<engine::Image>()->color();
    }
    engine::Color rawColor(int i) {
        return find("Stone" + std::to_string(i)).getComponent<engine::RawImage>()->color();
    }
    engine::Vec3 sparkles(int i) { return find("Sparkles" + std::to_string(i)).transform().localScale; }
    int particleCount(int i) {
        return find("Sparkles" + std::to_string(i)).getComponent<engine::ParticleSystem>()->particleCount();
    }
    // Gives all seven steps of a travel one play, which is what makes the travel count as
    // completed for its sparkles.
    void playAllSteps(int travel) {
        for (int step = 0; step < 7; ++step) {
            core::GameManager::Instance().SetTravelStepPlayCount(travel, step, 1);
        }
    }
};

} // namespace

TEST_F(StonesTest, SelectingStoneThreeAfterStoneOneLeavesOneWhiteAndThreeBreathing) {
    load(stonesScene());
    harness().frame();
    stone(1).StartSelected();
    // Stops stone one part way through a breath, with its colour below white, so that
    // StopSelected() has something to restore.
    harness().advance(0.5);
    EXPECT_LT(imageColor(1).r, 1.0f);
    stone(1).StopSelected();
    stone(3).StartSelected();
    float lowest = 1, highest = 0;
    for (int i = 0; i < 120; ++i) {
        harness().frame();
        // The brightness swings around 0.95 by 0.05, so it runs from 0.9 to 1.0. One swing lasts
        // about 1.57 s, and the 120 frames cover it whole. Alpha stays at 1 throughout: the stone
        // darkens but never turns transparent.
        const float a =
            0.95f + 0.05f * static_cast<float>(std::sin(4 * engine::Time::realtimeSinceStartup()));
        EXPECT_NEAR(imageColor(3).r, a, 1e-5f);
        EXPECT_EQ(rawColor(3), imageColor(3));
        EXPECT_EQ(imageColor(3).a, 1.0f);
        lowest = std::min(lowest, imageColor(3).g);
        highest = std::max(highest, imageColor(3).g);
    }
    EXPECT_NEAR(lowest, 0.9f, 2e-3f);
    EXPECT_NEAR(highest, 1.0f, 2e-3f);
    // Two seconds after its deselection stone one is still exactly white, so nothing went on
    // colouring it while stone three was breathing.
    EXPECT_EQ(imageColor(1), (engine::Color{1, 1, 1, 1}));
    EXPECT_EQ(rawColor(1), (engine::Color{1, 1, 1, 1}));
    EXPECT_FALSE(stone(1).isSelected());
    EXPECT_TRUE(stone(3).isSelected());
}

TEST_F(StonesTest, AStoneWithoutPicturesCanBeSelected) {
    // The object has neither an Image nor a RawImage, so the three frames spent selected must cope
    // without a picture to colour.
    auto& bare = world().createObject("Bare").addComponent<mechanisms::ZenStone>();
    harness().frame();
    bare.StartSelected();
    harness().frames(3);
    bare.StopSelected();
    EXPECT_FALSE(bare.isSelected());
}

TEST_F(StonesTest, SparklesHideAtStartAndShowOnlyOnTravelsNotYetCompleted) {
    playAllSteps(2);
    playAllSteps(4);
    // Travel 4 now has six of its seven steps played. It must still sparkle, unlike travel 2,
    // which shows that one unplayed step is enough.
    core::GameManager::Instance().SetTravelStepPlayCount(4, 6, 0); // one step left on travel 4
    load(stonesScene());
    harness().frame();
    harness().advance(0.5);
    for (int i = 0; i < 7; ++i) {
        // Every stone is checked, completed or not: the sparkles wait for Show() even where the
        // progress would allow them.
        EXPECT_EQ(sparkles(i), (engine::Vec3{0, 0, 0})) << i;
        EXPECT_EQ(particleCount(i), 0) << i; // prewarmed ones too
    }
    for (auto* c : world().findComponents<mechanisms::ZenStoneParticleController>()) {
        c->Show();
    }
    harness().advance(0.5);
    for (int i = 0; i < 7; ++i) {
        // Show() is called on all seven, yet only travel 2 stays at zero scale without particles.
        // The others return to the scale from the scene.
        EXPECT_EQ(sparkles(i), (i == 2 ? engine::Vec3{0, 0, 0} : engine::Vec3{1.5f, 1.5f, 1})) << i;
        EXPECT_EQ(particleCount(i) > 0, i != 2) << i;
    }
    find("Sparkles0").getComponent<mechanisms::ZenStoneParticleController>()->Hide();
    harness().advance(0.5);
    EXPECT_EQ(sparkles(0), (engine::Vec3{0, 0, 0}));
    EXPECT_EQ(particleCount(0), 0);
}

TEST_F(StonesTest, TheSparklesStartBeforeTheCanvasThatShowsThem) {
    // The canvas is made first: started in creation order it would show, then be hidden.
    world().createObject("Menu").addComponent<ShowsSparklesAtStart>();
    // The stones join a world that already holds the menu object, and both are started by the
    // single frame that follows.
    load(stonesScene());
    harness().frame();
    EXPECT_EQ(sparkles(5), (engine::Vec3{1.5f, 1.5f, 1}));
}

} // namespace mechanisms_test
