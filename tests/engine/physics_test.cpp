// Ray casts from a camera through the screen against boxes fitted to meshes.

#include "engine/physics.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/screen.hpp"
#include "engine/testing/harness.hpp"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Sets up a 540 by 960 screen with a camera at z -10 looking along +z, so tests can turn world
// positions into pixels and cast rays back through them. The camera belongs to the harness's
// world; the raw pointer is good while h lives.
class RaycastTest : public ::testing::Test {
protected:
    RaycastTest() {
        Screen::set(540, 960);
        SceneObject& eye = h.world().createObject("Main Camera");
        eye.transform().localPosition = {0, 0, -10};
        camera = &eye.addComponent<Camera>();
        camera->orthographicSize = 5; // 10 units tall, 5.625 wide
    }

    // A cube of the given edge made as a mesh (the box comes from its bounds).
    SceneObject& cube(const std::string& name, Vec3 position, float edge = 2) {
        SceneObject& o = h.world().createObject(name);
        o.transform().localPosition = position;
        auto mesh = std::make_shared<Mesh>();
        const float e = edge / 2;
        for (float x : {-e, e}) {
            for (float y : {-e, e}) {
                for (float z : {-e, e}) {
                    // Eight corner points and no triangles: fitting the collider needs just the
                    // bounds.
                    mesh->vertices.push_back({x, y, z});
                }
            }
        }
        o.addComponent<MeshFilter>().mesh = mesh;
        o.addComponent<BoxCollider>();
        return o;
    }

    // The window pixel of a world point as this camera sees it.
    Vec2 pixelOf(Vec3 world) const {
        const Vec3 p = camera->worldToScreenPoint(world);
        return {p.x, p.y};
    }

    BoxCollider* castAt(Vec2 pixel, float maxDistance = 100) {
        RaycastHit hit;
        // Reset first, so after a miss lastHit does not hold the previous cast's answer.
        lastHit = {};
        if (!Physics::raycast(Physics::screenPointToRay(*camera, pixel), maxDistance, hit)) {
            return nullptr;
        }
        lastHit = hit;
        return hit.collider;
    }

    engine::testing::Harness h;
    Camera* camera = nullptr;
    RaycastHit lastHit;
};

} // namespace

TEST_F(RaycastTest, ARayThroughTheScreenHitsTheMeshBoxAtItsNearFace) {
    SceneObject& stone = cube("Stone", {1, 2, 0});
    EXPECT_EQ(castAt(pixelOf({1, 2, 0})), stone.getComponent<BoxCollider>());
    EXPECT_NEAR(lastHit.point.z, -1, 1e-4f);
    EXPECT_NEAR(lastHit.point.x, 1, 1e-3f);
    // The ray starts at the near plane, so the 9 units from camera to face are shortened by that
    // plane's distance.
    EXPECT_NEAR(lastHit.distance, 10 - 1 - camera->nearClipPlane, 1e-4f);
    EXPECT_EQ(castAt(pixelOf({1.9f, 2.9f, 0})), stone.getComponent<BoxCollider>()); // inside the corner
    EXPECT_EQ(castAt(pixelOf({2.2f, 2, 0})), nullptr);                              // beside it
    // Pixel 10 is at x 10 / 540 * 5.625 - 2.8125, about -2.7, well left of the box, which spans 0
    // to 2.
    EXPECT_EQ(castAt({10, 10}), nullptr);
}

TEST_F(RaycastTest, TheNearestBoxWinsWhateverTheOrderTheyWereMade) {
    cube("Far", {0, 0, 5});
    SceneObject& near = cube("Near", {0, 0, 0});
    cube("Farther", {0, 0, 20});
    // The front faces lie at z 4, -1 and 19 in order of creation, so the box made second is the
    // closest.
    EXPECT_EQ(castAt(pixelOf({0, 0, 0})), near.getComponent<BoxCollider>());
    // Taking away the closest, first by deactivating its object and then by disabling just the
    // collider, uncovers the next one behind it.
    near.setActive(false);
    EXPECT_EQ(&castAt(pixelOf({0, 0, 0}))->object(), h.find("Far"));
    h.find("Far")->getComponent<BoxCollider>()->setEnabled(false);
    EXPECT_EQ(&castAt(pixelOf({0, 0, 0}))->object(), h.find("Farther"));
}

TEST_F(RaycastTest, ABoxBeyondTheDistanceOrBehindTheCameraIsNotHit) {
    cube("Stone", {0, 0, 0});
    EXPECT_EQ(castAt(pixelOf({0, 0, 0}), 8), nullptr); // its face is 8.7 away
    EXPECT_NE(castAt(pixelOf({0, 0, 0}), 8.8f), nullptr);
    // The camera is at z -10 and looks the other way.
    h.find("Stone")->transform().localPosition = {0, 0, -20};
    EXPECT_EQ(castAt(pixelOf({0, 0, 0})), nullptr);
}

TEST_F(RaycastTest, TheBoxTurnsAndGrowsWithItsObject) {
    SceneObject& stone = cube("Stone", {0, 0, 0});
    // With edge 2 the box ends at x 1; doubling the x scale moves that to 2, past 1.8.
    EXPECT_EQ(castAt(pixelOf({1.8f, 0, 0})), nullptr);
    stone.transform().localScale = {2, 1, 1};
    EXPECT_NE(castAt(pixelOf({1.8f, 0, 0})), nullptr);
    stone.transform().localScale = Vec3::one();
    stone.transform().localEulerAngles = {0, 45, 0}; // the corner edge faces the camera
    EXPECT_NE(castAt(pixelOf({1.3f, 0, 0})), nullptr);
    // Turned by 45 degrees, the corner edge lies half a diagonal out, at 1.4142. The face recedes
    // one unit in z per unit of x, so at x 1.3 it is at about -0.114.
    EXPECT_NEAR(lastHit.point.z, -(1.4142f - 1.3f), 1e-3f);
    stone.transform().localScale = {0, 0, 0}; // flattened to nothing
    EXPECT_EQ(castAt(pixelOf({0, 0, 0})), nullptr);
}

TEST_F(RaycastTest, WithoutAMeshOrFittingTheBoxIsItsOwnCentreAndSize) {
    SceneObject& plain = h.world().createObject("Plain");
    auto& box = plain.addComponent<BoxCollider>();
    box.center = {3, 0, 0};
    box.size = {1, 1, 1};
    // The box spans x 2.5 to 3.5, so the object's own origin is outside it.
    EXPECT_EQ(castAt(pixelOf({3, 0, 0})), &box);
    EXPECT_EQ(castAt(pixelOf({0, 0, 0})), nullptr);

    SceneObject& stone = cube("Stone", {0, 0, 0});
    auto* fitted = stone.getComponent<BoxCollider>();
    fitted->fitToMesh = false;
    fitted->size = {0.5f, 0.5f, 0.5f};
    // Half of 0.5 is 0.25, so 0.6 misses and 0.2 hits; the mesh's box would reach 1 and catch
    // both.
    EXPECT_EQ(castAt(pixelOf({0.6f, 0, 0})), nullptr);
    EXPECT_EQ(castAt(pixelOf({0.2f, 0, 0})), fitted);
}

TEST_F(RaycastTest, ARayStartingInsideABoxDoesNotHitIt) {
    cube("Around", {0, 0, -10}, 4);
    SceneObject& ahead = cube("Ahead", {0, 0, 0});
    // The big box covers z -12 to -8, which includes the ray's start just in front of the camera,
    // so the cast passes on to the one ahead.
    EXPECT_EQ(castAt(pixelOf({0, 0, 0})), ahead.getComponent<BoxCollider>());
}
