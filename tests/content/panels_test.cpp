// The storage panel and its button, the network error panel, the storage connector and the
// spinners, each built as the scenes build them.

#include "content/panels/cloud_asset_line.hpp"
#include "content/panels/cloud_button.hpp"
#include "content/panels/cloud_connector.hpp"
#include "content/panels/cloud_panel.hpp"
#include "content/panels/download_travel_package_panel.hpp"
#include "content/panels/error_management_panel.hpp"
#include "content/panels/loading_circle.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/text.hpp"
#include "panels_fixture.hpp"

#include <fstream>

using namespace content::panels;

namespace content_test {
namespace {

// Adds nothing to the fixture; it only gives these tests a suite name of their own.
class PanelsComponentsTest : public PanelsTest {};

TEST_F(PanelsComponentsTest, StoragePanelListsEveryPackageOnceInCatalogueOrder) {
    engine::SceneObject& panel = build("CloudPanel");
    EXPECT_FALSE(panel.activeSelf());
    engine::SceneObject& button = build("CloudButton");
    // Wired by hand here; in a scene file an override does the same, as in the test with the scene
    // file below.
    button.getComponent<CloudButton>()->m_cloudPanel = engine::Handle<engine::SceneObject>(panel);

    button.getComponent<engine::Button>()->Click();
    EXPECT_TRUE(panel.activeSelf());
    // The panel was inactive until the click, so it gets a frame to start before its lines are
    // read.
    harness_->frame();
    engine::SceneObject* content = panel.getComponent<CloudPanel>()->m_contentRoot.get();
    ASSERT_NE(content, nullptr);
    ASSERT_EQ(content->childCount(), 42u);
    // Starts above zero so that a first line placed at 0 passes the strict comparison; from then
    // on each line must lie lower than the last.
    float previousTop = 1;
    for (int i = 0; i < dlc().getDlcCount(); ++i) {
        engine::SceneObject* row = content->child(static_cast<std::size_t>(i));
        auto* line = row->getComponent<CloudAssetLine>();
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->m_dlcId, dlc().getDlcData(i)->m_dlcDataId);
        EXPECT_TRUE(row->activeSelf());
        EXPECT_EQ(row->transform().localScale.x, 1);
        EXPECT_LT(row->rect().anchoredPosition.y, previousTop) << "each line below the one before";
        previousTop = row->rect().anchoredPosition.y;
    }
    // 42 lines of 140 units need 5880, and with less height the last lines could not be scrolled
    // into view.
    EXPECT_GE(content->rect().sizeDelta.y, 42 * 140.0f);

    // Closed and opened again: the same lines.
    panel.getComponent<CloudPanel>()->HideCloudPanel();
    EXPECT_FALSE(panel.activeSelf());
    button.getComponent<CloudButton>()->ShowCloudPanel();
    // If opening added the lines again, the count would now be 84.
    harness_->frames(2);
    EXPECT_EQ(content->childCount(), 42u);
}

TEST_F(PanelsComponentsTest, CloudButtonSqueezesAndClicksInTheMiddle) {
    engine::SceneObject& button = build("CloudButton");
    harness_->frame();
    // The resting width is read after the first frame and before the click, as it is the value the
    // button must come back to.
    const float rest = button.rect().sizeDelta.x;
    button.getComponent<CloudButton>()->OnClicked();
    bool squeezed = false;
    // The width is sampled on each of 45 frames because the squeeze is over by the end. With a
    // resting width of 100, some frame must show less than 97, and the last one 100 again.
    for (int i = 0; i < 45; ++i) {
        harness_->frame();
        squeezed = squeezed || button.rect().sizeDelta.x < rest * 0.97f;
    }
    EXPECT_TRUE(squeezed);
    EXPECT_EQ(captured(audio::CallKind::Post, "Play_SFX_ULO_Click"), 1);
    EXPECT_FLOAT_EQ(button.rect().sizeDelta.x, rest);
}

// Follows one panel through a refused retry, an accepted one, a new opening and a cancel. The
// order matters: the text has to be changed by the offline retry before the new opening can be
// seen to restore it.
TEST_F(PanelsComponentsTest, ErrorPanelRetryClosesOnlyWithNetworkAndSaysWhyNot) {
    engine::SceneObject& root = build("ErrorManagementPanel");
    auto* panel = root.getComponent<ErrorManagementPanel>();
    root.setActive(true);
    const std::string message = panel->m_message->text();
    EXPECT_FALSE(panel->m_cancelButton->activeSelf()) << "cancel only where the scene offers it";

    setNetwork(false);
    // Retrying without a network leaves the panel open and swaps its message for the offline text.
    panel->ClosePanel();
    EXPECT_TRUE(root.activeSelf());
    EXPECT_EQ(panel->m_message->text(), ErrorManagementPanel::StillOfflineText);
    setNetwork(true);
    panel->ClosePanel();
    EXPECT_FALSE(root.activeSelf());
    root.setActive(true);
    EXPECT_EQ(panel->m_message->text(), message) << "each opening explains afresh";

    setNetwork(false);
    // Cancel closes the panel although the network is off, which is where it differs from
    // ClosePanel.
    panel->CancelPanel();
    EXPECT_FALSE(root.activeSelf());
}

TEST_F(PanelsComponentsTest, ErrorPanelOffersCancelWhenAsked) {
    auto& scenes = harness_->scenes();
    // As a scene file sets the field on its copy of the template.
    engine::SceneObject* root = scenes.instantiate("ErrorManagementPanel", &canvas());
    ASSERT_NE(root, nullptr);
    auto* panel = root->getComponent<ErrorManagementPanel>();
    // The field is set before the panel is activated, and the button is checked straight after
    // with no frame between, so activation itself must apply it.
    panel->m_offerCancel = true;
    root->setActive(true);
    EXPECT_TRUE(panel->m_cancelButton->activeSelf());
    // Clicking through the Button component also tests the template's wiring from the button to
    // the panel.
    panel->m_cancelButton->getComponent<engine::Button>()->Click();
    EXPECT_FALSE(root->activeSelf());
    EXPECT_EQ(captured(audio::CallKind::Post, "Play_SFX_ULO_Click"), 1);
}

TEST_F(PanelsComponentsTest, ConnectorConnectsOnceTheNetworkIsThere) {
    // The network is turned off before the connector exists; otherwise its first frame could
    // already connect.
    setNetwork(false);
    auto& connector = harness_->world().createObject("Connector").addComponent<CloudConnector>();
    harness_->frames(3);
    EXPECT_FALSE(connector.m_isconnected);
    setNetwork(true);
    // One frame is enough, so the connector has to look at the network again on each frame and not
    // just when it starts.
    harness_->frame();
    EXPECT_TRUE(connector.m_isconnected);
    EXPECT_TRUE(dlc().m_isconnected);
}

TEST_F(PanelsComponentsTest, SpinnersTurnClockwiseAtTheirOwnRates) {
    auto& world = harness_->world();
    engine::Component* spinners[] = {&world.createObject("A").addComponent<LoadingCircle>(),
                                     &world.createObject("B").addComponent<LoadingCircleCosmonaute2>(),
                                     &world.createObject("C").addComponent<loadingCircleSputnik>()};
    // Expected change of the z angle, in degrees, over the 60 frames below; a negative z turn is
    // clockwise on screen.
    const float rates[] = {-10, -9, -30};
    harness_->frame(); // started
    // The angles are taken after the starting frame, so whatever that frame did is not counted. At
    // an even pace the slowest spinner turns 9 / 60 = 0.15 degrees a frame, so a tolerance of 0.05
    // still notices one missing frame.
    float before[3];
    for (int i = 0; i < 3; ++i) {
        before[i] = spinners[i]->object().transform().localEulerAngles.z;
    }
    harness_->frames(60);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(spinners[i]->object().transform().localEulerAngles.z - before[i], rates[i], 0.05f) << i;
    }
}

// A scene that places the templates as the home scene does, wiring them through overrides.
TEST_F(PanelsComponentsTest, TemplatesWorkAsInstancesOfASceneFile) {
    const auto folder = engine::testing::makeTempFolder("ulo-panels-scene");
    std::filesystem::create_directories(folder / "scenes");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the scene is loaded. Two references point at objects listed later, "storage" and
    // "error", so references must be resolved after all the objects are made.
    std::ofstream(folder / "scenes" / "PanelsScene.scene.json") << R"({"name": "PanelsScene", "objects": [
      {"id": "canvas", "name": "Canvas", "rect": {}, "components": [{"type": "Canvas"}], "children": [
        {"instance": "CloudButton", "id": "cloud", "overrides": {"button": {"m_cloudPanel": {"ref": "storage"}}}},
        {"instance": "CloudPanel", "id": "storage"},
        {"instance": "DownloadTravelPackagePanel", "id": "download",
         "overrides": {"panel": {"m_errorManagementPanel": {"ref": "error"}}}},
        {"instance": "ErrorManagementPanel", "id": "error", "overrides": {"panel": {"m_offerCancel": true}}}]}]})";
    // Added beside the assets folder from SetUp, which still supplies the templates that this
    // scene names.
    harness_->scenes().addSource(std::make_shared<engine::FolderSceneSource>(folder));
    ASSERT_TRUE(harness_->loadScene("PanelsScene"));

    harness_->find("CloudButton")->getComponent<engine::Button>()->Click();
    harness_->frame();
    engine::SceneObject* storage = harness_->find("CloudPanel");
    ASSERT_TRUE(storage->activeSelf());
    ASSERT_EQ(storage->getComponent<CloudPanel>()->m_contentRoot->childCount(), 42u);
    // Only the first half goes into the bucket. The click below finds its object, and the full
    // half that Show needs later is missing.
    putInBucket(kAmazon, Half::Amorce);
    harness_->find("LineCloud")->getComponent<engine::Button>()->Click(); // the first line: Amazon
    EXPECT_EQ(data(kAmazon).m_dlcAmorceState, DlcState::E_LOADING);
    harness_->find("CloseStorage")->getComponent<engine::Button>()->Click();
    EXPECT_FALSE(storage->activeSelf());

    // The full half is not in the bucket: the panel gives way to the scene's error panel.
    auto* download = harness_->find("DownloadTravelPackagePanel")->getComponent<DownloadTravelPackagePanel>();
    download->Show(kAmazon);
    // The change of panels comes from a failed download, which takes some frames, so the test runs
    // until the error panel appears or the limit of 10 is reached.
    ASSERT_TRUE(runUntil([&] { return harness_->find("ErrorManagementPanel")->activeSelf(); }, 10));
    EXPECT_FALSE(download->object().activeSelf());
    // This way out is offered because the scene file set m_offerCancel on its copy.
    harness_->find("NotNow")->getComponent<engine::Button>()->Click();
    EXPECT_FALSE(harness_->find("ErrorManagementPanel")->activeSelf());
    std::filesystem::remove_all(folder);
}

// Scene files name component types as strings, so the spelling must match exactly, down to the
// small first letter of loadingCircleSputnik.
TEST_F(PanelsComponentsTest, EveryPanelTypeIsRegisteredUnderItsName) {
    for (const char* name :
         {"DownloadTravelPackagePanel", "CloudAssetLine", "CloudButton", "CloudPanel", "ErrorManagementPanel",
          "CloudConnector", "LoadingCircle", "LoadingCircleCosmonaute2", "loadingCircleSputnik"}) {
        EXPECT_NE(engine::TypeRegistry::global().find(name), nullptr) << name;
    }
}

} // namespace
} // namespace content_test
