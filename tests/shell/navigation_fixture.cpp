#include "navigation_fixture.hpp"

#include "engine/ui/presentation_types.hpp"
#include "shell/shell_types.hpp"

namespace shell_test {

void NavigationTest::SetUp() {
    engine::registerPresentationTypes();
    shell::registerShellTypes();
    harness_ = std::make_unique<engine::testing::Harness>();
}

void NavigationTest::TearDown() {
    harness_.reset();
}

engine::SceneObject& NavigationTest::find(const std::string& name) {
    engine::SceneObject* object = harness_->find(name);
    if (!object) {
        throw std::runtime_error("no object " + name);
    }
    return *object;
}

void NavigationTest::load(const std::string& document) {
    std::string error;
    auto json = engine::parseSceneDocument(document, error);
    ASSERT_TRUE(json) << error;
    engine::SceneLoader loader(world(), engine::TypeRegistry::global(), {});
    const engine::LoadResult result = loader.loadScene(*json, "inline scene");
    ASSERT_TRUE(result.ok) << result.error;
}

} // namespace shell_test
