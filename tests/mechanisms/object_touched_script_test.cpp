// A touched 3D object opens the first travel's map; touches that miss it, or hit something in front
// of it first, do not.

#include "content/type_of_scene.hpp"
#include "core/game_manager.hpp"
#include "core/travels.hpp"
#include "engine/physics.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/mesh.hpp"
#include "mechanisms/object_touched_script.hpp"
#include "mechanisms_fixture.hpp"
#include "shell/screen_manager.hpp"

namespace mechanisms_test {

namespace {

// Places a camera at z = -10 looking at a box around (2, 1, 0) that covers x from 1 to 3 and y
// from 0 to 2. The inactive veil is kept ready for the test that needs an obstacle.
class TouchedTest : public MechanismsTest {
protected:
    void SetUp() override {
        // The base class must run first, since load() and harness() use the engine it creates.
        MechanismsTest::SetUp();
        load(R"({"name": "Home", "objects": [
          {"name": "Main Camera", "transform": {"position": [0, 0, -10]},
           "components": [{"type": "Camera", "fields": {"orthographicSize": 5}}]},
          {"name": "Shrine", "transform": {"position": [2, 1, 0]},
           "components": [{"type": "BoxCollider", "fields": {"fitToMesh": false, "size": [2, 2, 2]}},
                          {"type": "ObjectTouchedScript"}]},
          {"name": "Veil", "active": false, "transform": {"position": [-2, 1, -3]},
           "components": [{"type": "BoxCollider", "fields": {"size": [3, 3, 1]}}]}]})");
        harness().frame();
        auto& game = core::GameManager::Instance();
        // Travel 4 is selected beforehand, so a change to travel 0 can only come from the touch.
        game.m_currentSelectedTravel = 4;
        game.m_currentSelectedTravelId = std::string(core::TravelIdentifier(4));
    }
    // Turns a world position into the pixel to touch. It needs the scene's camera, so it can be
    // used only after loading.
    engine::Vec2 pixelOf(engine::Vec3 world) {
        const engine::Vec3 p = engine::Camera::main()->worldToScreenPoint(world);
        return {p.x, p.y};
    }
    bool requestedMap() { return shell::ScreenManager::Instance().m_sceneToLoad == "MapScene"; }
};

} // namespace

TEST_F(TouchedTest, ATouchOnTheObjectOpensTheFirstTravelsMap) {
    // The point is off the centre but still inside the box, so the whole collider has to respond.
    harness().tap(pixelOf({2.5f, 1.5f, 0}));
    EXPECT_TRUE(requestedMap());
    EXPECT_EQ(shell::ScreenManager::Instance().m_sceneType, content::TypeOfScene::E_MAP_SCENE);
    const auto& game = core::GameManager::Instance();
    EXPECT_EQ(game.m_currentSelectedTravel, 0);
    EXPECT_EQ(game.m_currentSelectedTravelId, core::TravelIdentifier(0));
}

TEST_F(TouchedTest, ATouchBesideTheObjectOrOnOneInFrontDoesNothing) {
    // At x = -0.5 the touch passes left of the box, which begins at x = 1.
    harness().tap(pixelOf({-0.5f, 1, 0}));
    EXPECT_FALSE(requestedMap());
    // The veil now stands at z = -3, between the camera and the box, and covers the pixel touched
    // next.
    find("Veil").transform().localPosition = {2, 1, -3};
    find("Veil").setActive(true);
    harness().tap(pixelOf({2, 1, 0}));
    EXPECT_FALSE(requestedMap());
    EXPECT_EQ(core::GameManager::Instance().m_currentSelectedTravel, 4);
    // With the veil inactive the same pixel opens the map, which proves that the veil alone had
    // stopped the touch.
    find("Veil").setActive(false);
    harness().tap(pixelOf({2, 1, 0}));
    EXPECT_TRUE(requestedMap());
}

TEST_F(TouchedTest, OnlyTheFirstFingersPressCounts) {
    // The second argument is the finger's index, so this is a full tap on the object by a finger
    // other than the first.
    harness().tap(pixelOf({2, 1, 0}), 1);
    EXPECT_FALSE(requestedMap());
    // The first finger goes down away from the box and is lifted over it, so neither the move nor
    // the release may count.
    harness().touchDown(pixelOf({-3, -3, 0}));
    harness().frame();
    harness().touchMove(pixelOf({2, 1, 0})); // sliding onto it is not a press on it
    harness().frame();
    harness().touchUp(pixelOf({2, 1, 0}));
    harness().frame();
    EXPECT_FALSE(requestedMap());
}

} // namespace mechanisms_test
