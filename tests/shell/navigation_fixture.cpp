/*
 * Registers the presentation and shell types before each test builds its headless engine, drops
 * that engine afterwards, and forwards object look-up and inline scene loading to the shared test
 * helpers.
 */
#include "navigation_fixture.hpp"

#include "engine/ui/presentation_types.hpp"
#include "shell/shell_types.hpp"
#include "test_support/inline_scene.hpp"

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
    return test_support::findObject(*harness_, name);
}

void NavigationTest::load(const std::string& document) {
    test_support::loadInlineScene(world(), document);
}

} // namespace shell_test
