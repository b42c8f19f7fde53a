#pragma once
// Scenes written inline in a test, set up by their field names as a scene file sets them.

#include "engine/testing/harness.hpp"

#include <string>

namespace test_support {

// The object of that name in the harness's world; throws when there is none.
engine::SceneObject& findObject(engine::testing::Harness& harness, const std::string& name);
// Loads the objects of a scene document; fails the test when the document is refused.
void loadInlineScene(engine::World& world, const std::string& document);

} // namespace test_support
