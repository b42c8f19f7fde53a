/*
 * Gives each mechanism test a new headless engine and returns the shared singletons to their
 * initial state both before and after it. Types are registered first, so that load() can build
 * components by name.
 */
#include "mechanisms_fixture.hpp"

#include "core/game_manager.hpp"
#include "engine/render/screen.hpp"
#include "engine/ui/presentation_types.hpp"
#include "mechanisms/mechanisms_types.hpp"
#include "shell/screen_manager.hpp"
#include "test_support/inline_scene.hpp"

namespace mechanisms_test {

void MechanismsTest::SetUp() {
    engine::registerPresentationTypes();
    mechanisms::registerMechanismsTypes();
    harness_ = std::make_unique<engine::testing::Harness>();
    core::GameManager::ResetForTests();
    shell::ScreenManager::Instance().ResetForTests();
    engine::Screen::set(540, 960);
}

// The singletons outlive the harness, so they are cleared here as well. The frame rate is put back
// to 60 because a test may have changed it.
void MechanismsTest::TearDown() {
    shell::ScreenManager::Instance().ResetForTests();
    core::GameManager::ResetForTests();
    harness_.reset();
    engine::Screen::set(540, 960);
    engine::Platform::setTargetFrameRate(60);
}

engine::SceneObject& MechanismsTest::find(const std::string& name) {
    return test_support::findObject(*harness_, name);
}

void MechanismsTest::load(const std::string& document) {
    test_support::loadInlineScene(world(), document);
}

} // namespace mechanisms_test
