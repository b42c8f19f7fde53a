/*
 * Drives a guided meditation frame by frame and checks how its sand picture responds. A test picks
 * a step and length, opens the scene, sends the start marker that sets the sand going, then
 * advances the harness clock. The level runs from 0 to 2 in proportion to unpaused time, and the
 * mesh, emitters and log are read after each stretch.
 */
#include "engine/render/camera.hpp"
#include "engine/render/particles.hpp"
#include "meditation/meditation_scene.hpp"
#include "meditation_fixture.hpp"

#include <cmath>

namespace meditation_test {
namespace {

using core::MediatationLength;

TEST_F(MeditationTest, TheSandWaitsEmptyForTheStartMarker) {
    selectStep(0, 0, MediatationLength::E_TEN_MINUTES);
    auto* scene = openGuided();
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(sand(), nullptr);
    EXPECT_TRUE(sand()->isPaused());
    harness().advance(30);
    EXPECT_EQ(sand()->level(), 0);
    EXPECT_GT(sand()->hillMaxHeight(), 0.26f);
    EXPECT_LT(sand()->hillMaxHeight(), 0.276f);
    marker(*scene, meditation::StartMarker);
    EXPECT_FALSE(sand()->isPaused());
}

TEST_F(MeditationTest, TheSandFillsTheScreenOverTheSessionsUnpausedTime) {
    selectStep(0, 0, MediatationLength::E_TEN_MINUTES);
    auto* scene = openGuided();
    ASSERT_NE(scene, nullptr);
    marker(*scene, meditation::StartMarker);
    harness().advance(150);
    scene->PauseMeditation();
    harness().advance(100); // pauses do not count
    scene->ResumeMeditation();
    harness().advance(150);
    // 150 + 150 unpaused seconds are half of the 600, so the level is half of its full value 2.
    EXPECT_NEAR(sand()->level(), 1, 0.002); // halfway after five unpaused minutes

    // The body's top edge: the camera's bottom plus the level, less the crest's offset.
    const engine::Mesh* mesh = sand()->mesh();
    ASSERT_NE(mesh, nullptr);
    // Vertices come four to a block: block 0 is the body, blocks 1 to 321 the crest columns, so
    // 161 is the middle one.
    ASSERT_GE(mesh->vertices.size(), 322u * 4u); // the body and the crest's 321 columns
    ASSERT_TRUE(mesh->valid());
    const float s = engine::Camera::main()->orthographicSize;
    EXPECT_NEAR(mesh->vertices[0].y, s * sand()->level() - s - sand()->hillMaxHeight(), 1e-3);
    // The crest peaks in the middle.
    EXPECT_GT(mesh->vertices[4 * 161].y, mesh->vertices[4 * 1].y);

    harness().advance(300);
    EXPECT_NEAR(sand()->level(), 2, 0.002);
    harness().advance(60);
    EXPECT_FLOAT_EQ(sand()->level(), 2); // full and stays so
}

TEST_F(MeditationTest, TheSecondEmitterShowsTwoAndAHalfSecondsAfterEachResume) {
    selectStep(0, 0);
    auto* scene = openGuided();
    ASSERT_NE(scene, nullptr);
    marker(*scene, meditation::StartMarker);
    EXPECT_FALSE(active("Emitter2"));
    harness().advance(2.4);
    EXPECT_FALSE(active("Emitter2"));
    // 2.4 + 0.2 = 2.6 seconds, so the two checks bracket the 2.5 second delay.
    harness().advance(0.2);
    EXPECT_TRUE(active("Emitter2"));
    auto* first = object("Emitter1")->getComponent<engine::ParticleSystem>();
    EXPECT_TRUE(first->isPlaying());
    scene->PauseMeditation();
    EXPECT_FALSE(first->isPlaying());
    scene->ResumeMeditation();
    // Resuming starts the delay afresh; the emitter shown before the pause is hidden again.
    EXPECT_FALSE(active("Emitter2"));
    harness().advance(2.6);
    EXPECT_TRUE(active("Emitter2"));
}

TEST_F(MeditationTest, ALengthWithNoDurationLeavesTheSandEmptyWithOneLine) {
    selectStep(0, 0, MediatationLength::E_FIFTY_MINUTES);
    game().SetMeditationLength(MediatationLength::E_FIFTY_MINUTES, 0);
    auto* scene = openGuided();
    ASSERT_NE(scene, nullptr);
    marker(*scene, meditation::StartMarker);
    harness().advance(20);
    EXPECT_EQ(sand()->level(), 0);
    // Dividing elapsed time by a zero duration would put NaN or infinity into the vertices.
    for (const auto& v : sand()->mesh()->vertices) {
        ASSERT_TRUE(std::isfinite(v.y));
    }
    // One line for twenty seconds of frames, not one per frame.
    EXPECT_EQ(logCount("the selected length has no duration"), 1);
}

} // namespace
} // namespace meditation_test
