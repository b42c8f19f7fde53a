// The water surface: its off-screen picture at each quality level, its camera and plane following
// the scene camera, its configuration faults, and two effects in one scene.
#include "engine/render/screen.hpp"
#include "mechanisms/water_fx.hpp"
#include "mechanisms_fixture.hpp"

namespace mechanisms_test {

namespace {

// The camera takes the id "cam", which the water objects use as their target. A comma follows the
// camera entry, so waterObjects must hold at least one object, with commas between several; an
// empty string would leave invalid JSON.
std::string waterScene(const std::string& waterObjects, bool orthographic = true) {
    return R"({"name": "Water", "objects": [
      {"id": "cam", "name": "Main Camera", "transform": {"position": [0, 0, -10]},
       "components": [{"type": "Camera", "fields": {"orthographicSize": 9.6, "orthographic": )" +
           std::string(orthographic ? "true" : "false") + R"(}}]},
      )" + waterObjects +
           "]}";
}

// The extra fields are spliced in straight after the second displacement map, so a non-empty
// extraFields must start with its own comma. The camera reference resolves only in a scene that
// has an object with the id "cam", as waterScene gives.
std::string water(const std::string& name, const std::string& extraFields = "") {
    return R"({"name": ")" + name + R"(", "components": [{"type": "WaterFX", "fields": {
        "m_targetCamera": {"ref": "cam"}, "m_yPosition": -4, "m_displacementMap1": "builtin/noise",
        "m_displacementMap2": "builtin/noise")" +
           extraFields + "}}]}";
}

} // namespace

class WaterFXTest : public MechanismsTest {
protected:
    // The component pointer is dereferenced unchecked, so the named object must carry a WaterFX.
    mechanisms::WaterFX& effect(const std::string& name = "Water") {
        return *find(name).getComponent<mechanisms::WaterFX>();
    }
};

// Both sides of the screen are divided by the level: at level 4, 1080 x 1920 becomes 270 x 480.
// The level is passed as a scene field, so each case needs a newly loaded effect.
TEST_F(WaterFXTest, TheQualityLevelDividesTheOffScreenPicture) {
    struct Case {
        int level;
        int width, height;
    };
    const Case cases[] = {{1, 1080, 1920}, {2, 540, 960}, {4, 270, 480}, {8, 135, 240}};
    for (const Case& c : cases) {
        engine::Screen::set(1080, 1920);
        load(waterScene(water("Water", R"(, "m_qualityLevel": )" + std::to_string(c.level))));
        harness().frame();
        const engine::TexturePtr& picture = effect().waterPicture();
        ASSERT_TRUE(picture) << c.level;
        EXPECT_EQ(picture->width(), c.width) << c.level;
        EXPECT_EQ(picture->height(), c.height) << c.level;
        EXPECT_TRUE(picture->isRenderTarget());
        // Both objects go before the next load, which leaves a single "Water" and a single "Main
        // Camera" for the next pass to find by name.
        world().destroy(find("Water"));
        world().destroy(find("Main Camera"));
        harness().frame();
    }
}

TEST_F(WaterFXTest, TheWaterCameraCopiesTheSceneCameraAndMirrorsItsPicture) {
    load(waterScene(water("Water")));
    harness().frame();
    auto& fx = effect();
    EXPECT_EQ(fx.waterPicture()->width(), 270); // half of 540 by default
    engine::Camera* camera = fx.waterCamera();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(&camera->object(), &find("Water"));
    // The water camera sees 1.2 times as much as the scene camera: 9.6 x 1.2 = 11.52.
    EXPECT_FLOAT_EQ(camera->orthographicSize, 9.6f * 1.2f);
    EXPECT_EQ(camera->targetTexture, fx.waterPicture());
    engine::SceneObject* plane = fx.waterPlaneObject();
    ASSERT_NE(plane, nullptr);
    EXPECT_EQ(plane->parent(), &find("Water"));
    const auto& mesh = plane->getComponent<engine::MeshFilter>()->mesh;
    ASSERT_EQ(mesh->uv.size(), 4u);
    EXPECT_EQ(mesh->uv[0].y, 0); // the top row samples the picture's top: mirrored
    EXPECT_EQ(mesh->uv[3].y, 1);
    // Two triangles cover the four corners and share the edge between corners 1 and 3.
    EXPECT_EQ(mesh->triangles, (std::vector<int>{0, 1, 3, 1, 2, 3}));
    // The plane's half width is its half height times the 9:16 screen ratio: 11.52 x 0.5625 =
    // 6.48.
    EXPECT_NEAR(mesh->vertices[1].x, 9.6f * 1.2f * 0.5625f, 1e-3f);
    const auto& material = fx.material();
    ASSERT_TRUE(material);
    EXPECT_EQ(material->shading, engine::Shading::Water);
    EXPECT_NEAR(material->getFloat("_WaterHeight"), 0.501f, 1e-5f);
    EXPECT_FLOAT_EQ(material->getFloat("_distPerspectiveLink"), 1);
    EXPECT_FLOAT_EQ(material->getFloat("_ReflDistort"), 0.1f);
    EXPECT_TRUE(material->getTexture("_DispMap1"));
}

TEST_F(WaterFXTest, MovingTheCameraSidewaysMovesTheWaterWithIt) {
    load(waterScene(water("Water", R"(, "m_zOffset": 2)")));
    harness().frame();
    auto& fx = effect();
    // The offset need not start at zero, so the test keeps the first value and compares only the
    // change.
    const float before = fx.material()->getFloat("_xPositionOffset");
    find("Main Camera").transform().localPosition.x = 3;
    harness().frame();
    const engine::Vec3 c = fx.waterCamera()->object().worldPosition();
    EXPECT_FLOAT_EQ(c.x, 3);
    // The height comes from m_yPosition, not from the scene camera, which stays at y = 0.
    EXPECT_FLOAT_EQ(c.y, -4);
    // The water camera stands 0.3 in front of the scene camera, at z = -9.7, and m_zOffset puts
    // the plane 2 further on, at -7.7.
    EXPECT_NEAR(c.z, -10 + 0.3f, 1e-4f);
    const engine::Vec3 p = fx.waterPlaneObject()->worldPosition();
    EXPECT_FLOAT_EQ(p.x, 3);
    EXPECT_NEAR(p.z, c.z + 2, 1e-4f);
    // The offset grows by half the share of the view's width that the camera has moved, so a move
    // of one full width would add 0.5.
    EXPECT_NEAR(fx.material()->getFloat("_xPositionOffset") - before, 3 / fx.orthographicWidth() * 0.5f,
                1e-5f);
}

TEST_F(WaterFXTest, AShoreEndsTheWaterThatFarBelowItsLine) {
    load(waterScene(water("Water")));
    harness().frame();
    EXPECT_LT(effect().material()->getFloat("_WaterBottom"), 0) << "without a shore: to the bottom";
    // The plane is 9.6 x 1.2 high on each side of the line: 5.76 below is three quarters down.
    effect().m_shoreDepth = 5.76f;
    // The depth was changed on a running effect, so this frame must recompute the value. Measured
    // from the plane's top, 11.52 + 5.76 = 17.28 of 23.04 gives 0.75.
    harness().frame();
    EXPECT_NEAR(effect().material()->getFloat("_WaterBottom"), 0.75f, 1e-4f);
}

TEST_F(WaterFXTest, ConfigurationFaultsAreLogged) {
    // With no fields the effect has no target camera. Three frames show that it builds neither
    // plane nor picture later on.
    load(R"({"name": "Water", "objects": [{"name": "Water", "components": [{"type": "WaterFX"}]}]})");
    harness().frames(3);
    EXPECT_TRUE(harness().loggedSubstring("Water effect added but no target camera set."));
    EXPECT_EQ(effect().waterPlaneObject(), nullptr);
    EXPECT_FALSE(effect().waterPicture());
    world().destroy(find("Water"));
    harness().frame();

    // A perspective camera and two absent maps raise three separate messages in one load, and none
    // of them stops the effect from making its material.
    load(waterScene(
        R"({"name": "Bare", "components": [{"type": "WaterFX", "fields": {"m_targetCamera": {"ref": "cam"}}}]})",
        false));
    harness().frame();
    EXPECT_TRUE(harness().loggedSubstring("Camera added but should be orthographic to work as intended."));
    EXPECT_TRUE(harness().loggedSubstring("Water effect added but no displacement map 1 set."));
    EXPECT_TRUE(harness().loggedSubstring("Water effect added but no displacement map 2 set."));
    auto& bare = effect("Bare");
    ASSERT_TRUE(bare.material()); // it runs without the maps
    EXPECT_FALSE(bare.material()->getTexture("_DispMap1"));
}

// Both effects follow the same camera, so only their own m_yPosition separates the planes. A plane
// shared between them would fail the parent checks and one of the heights.
TEST_F(WaterFXTest, TwoWaterEffectsEachKeepTheirOwnPlane) {
    load(waterScene(water("Lake") + "," + water("River", R"(, "m_yPosition": 2)")));
    harness().frames(2);
    engine::SceneObject* lake = effect("Lake").waterPlaneObject();
    engine::SceneObject* river = effect("River").waterPlaneObject();
    ASSERT_NE(lake, nullptr);
    ASSERT_NE(river, nullptr);
    EXPECT_NE(lake, river);
    EXPECT_EQ(lake->parent(), &find("Lake"));
    EXPECT_EQ(river->parent(), &find("River"));
    EXPECT_FLOAT_EQ(lake->worldPosition().y, -4);
    EXPECT_FLOAT_EQ(river->worldPosition().y, 2);
}

} // namespace mechanisms_test
