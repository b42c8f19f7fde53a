#include "mechanisms_fixture.hpp"

#include "core/game_manager.hpp"
#include "engine/render/screen.hpp"
#include "engine/ui/presentation_types.hpp"
#include "mechanisms/mechanisms_types.hpp"
#include "shell/screen_manager.hpp"

#include <stdexcept>

namespace mechanisms_test {

void MechanismsTest::SetUp() {
    engine::registerPresentationTypes();
    mechanisms::registerMechanismsTypes();
    harness_ = std::make_unique<engine::testing::Harness>();
    core::GameManager::ResetForTests();
    shell::ScreenManager::Instance().ResetForTests();
    engine::Screen::set(540, 960);
}

void MechanismsTest::TearDown() {
    shell::ScreenManager::Instance().ResetForTests();
    core::GameManager::ResetForTests();
    harness_.reset();
    engine::Screen::set(540, 960);
    engine::Platform::setTargetFrameRate(60);
}

engine::SceneObject& MechanismsTest::find(const std::string& name) {
    engine::SceneObject* object = harness_->find(name);
    if (!object) {
        throw std::runtime_error("no object " + name);
    }
    return *object;
}

void MechanismsTest::load(const std::string& document) {
    std::string error;
    auto json = engine::parseSceneDocument(document, error);
    ASSERT_TRUE(json) << error;
    engine::SceneLoader loader(world(), engine::TypeRegistry::global(), {});
    const engine::LoadResult result = loader.loadScene(*json, "inline scene");
    ASSERT_TRUE(result.ok) << result.error;
}

} // namespace mechanisms_test
