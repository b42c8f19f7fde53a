/*
 * Lets a test load a scene from a string and reach its objects by name.
 */
#include "test_support/inline_scene.hpp"

#include <gtest/gtest.h>
#include <stdexcept>

namespace test_support {

engine::SceneObject& findObject(engine::testing::Harness& harness, const std::string& name) {
    engine::SceneObject* object = harness.find(name);
    if (!object) {
        // Throws because ASSERT macros need a void function, and this one returns a reference.
        throw std::runtime_error("no object " + name);
    }
    return *object;
}

void loadInlineScene(engine::World& world, const std::string& document) {
    std::string error;
    auto json = engine::parseSceneDocument(document, error);
    // A failed ASSERT leaves only this function; the calling test runs on.
    ASSERT_TRUE(json) << error;
    engine::SceneLoader loader(world, engine::TypeRegistry::global(), {});
    const engine::LoadResult result = loader.loadScene(*json, "inline scene");
    ASSERT_TRUE(result.ok) << result.error;
}

} // namespace test_support
