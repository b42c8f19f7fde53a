/*
 * Prepares a world in which the real panel templates can be built, and gives tests one canvas to
 * hang them on. The types are registered and the assets folder added before a test builds
 * anything, because templates name their components by type. GameManager is reset on both sides of
 * a test, so no state passes between tests. The canvas is made on first use and shared by later
 * builds.
 */
#include "panels_fixture.hpp"

#include "content/panels/panels_types.hpp"
#include "engine/platform.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/presentation_types.hpp"

namespace content_test {

void PanelsTest::SetUp() {
    engine::registerPresentationTypes();
    content::panels::registerContentPanelsTypes();
    engine::TypeRegistry::global().add<CountingPlayButton>("CountingPlayButton");
    PackageTest::SetUp();
    harness_->scenes().addSource(std::make_shared<engine::FolderSceneSource>(ULO_ASSETS_DIR));
    core::GameManager::ResetForTests();
}

void PanelsTest::TearDown() {
    core::GameManager::ResetForTests();
    PackageTest::TearDown();
}

engine::SceneObject& PanelsTest::canvas() {
    if (!canvas_) {
        canvas_ = &harness_->world().createObject("Canvas");
        canvas_->rect().isRect = true;
        canvas_->addComponent<engine::Canvas>();
    }
    return *canvas_;
}

// A refused template records a failure but does not stop the test; the canvas is returned in its
// place so that the reference stays valid.
engine::SceneObject& PanelsTest::build(const std::string& templateName) {
    engine::SceneObject* made = harness_->scenes().instantiate(templateName, &canvas());
    if (!made) {
        ADD_FAILURE() << "template " << templateName << " was refused";
        return canvas();
    }
    return *made;
}

void PanelsTest::setNetwork(bool reachable) {
    engine::Platform::setReachabilityOverride(reachable
                                                  ? engine::NetworkReachability::ReachableViaLocalAreaNetwork
                                                  : engine::NetworkReachability::NotReachable);
}

} // namespace content_test
