/*
 * Writes a small set of scene files into a temporary content folder and runs the controllers
 * against them under the harness, with a captured audio engine and recorded reports in place of
 * real output. SetUp builds the folder, registers the component types, then creates the harness
 * and what hangs on its app, and resets the shared managers; TearDown undoes this. The scenes are
 * generated as JSON whose object names and ids are the handles for both sides: the controllers get
 * their references by id, the tests find objects by name. The counting helpers read back the audio
 * capture log and the reports.
 */
#include "home_fixture.hpp"

#include "engine/ui/presentation_types.hpp"
#include "services/rating/rating_prompt.hpp"
#include "services/remote/remote_services.hpp"
#include "services/sound.hpp"
#include "shell/home_types.hpp"
#include "shell/screen_manager.hpp"
#include "test_support/test_content.hpp"

#include <fstream>
#include <sstream>

namespace home_test {

namespace fs = std::filesystem;

namespace {

// Binary mode keeps the JSON byte for byte as composed, and truncation lets a file already in the
// folder be replaced.
void writeFile(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// A canvas and nothing else: enough for a scene to load and become the active one, which is what
// the tests wait for.
std::string standIn(const std::string& name) {
    return R"({"name": ")" + name +
           R"(", "objects": [{"name": "Canvas", "rect": {}, "components": [{"type": "Canvas"}]}]})";
}

// Returns a bare "rect" member without enclosing braces, to be spliced into an object. Both
// anchors sit on the parent's [0, 0] corner and the pivot is the middle, so x and y give the
// centre: rect(100, 400, 120, 120) covers 40 to 160 across and 340 to 460 along the other axis.
std::string rect(int x, int y, int w, int h) {
    std::ostringstream r;
    r << R"("rect": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0.5, 0.5], "anchoredPosition": [)"
      << x << ", " << y << R"(], "size": [)" << w << ", " << h << "]}";
    return r.str();
}

// The target "home" is the id of the MainScene component, which stands near the end of the scene
// text, after the buttons that refer to it. A tap on such a button therefore runs the named
// operation on the controller itself.
std::string click(const std::string& operation) {
    return R"({"type": "Button", "fields": {"onClick": [{"target": "home", "operation": ")" + operation +
           R"("}]}})";
}

// Travel index -> presentation number (1 to 7) of its stone.
constexpr int kPresentationOfTravel[] = {2, 3, 4, 5, 1, 6, 7};

// Two numberings meet here. Stones are named and identified by travel index, 0 to 6, while panels
// and their start buttons go by presentation number, 1 to 7. The fixture's stone() and panel()
// build these names, so a renamed object has to be renamed there too.
std::string homeScene() {
    std::ostringstream s;
    s << R"({"name": "MainScene", "objects": [
  {"id": "canvas", "name": "Canvas", "rect": {}, "components": [{"type": "Canvas"}], "children": [
    {"name": "Background", "rect": {}, "components": [{"type": "Image", "fields": {"raycastTarget": false}}]},
    {"id": "stones", "name": "Stones", "rect": {}, "children": [)";
    // Centres run from 100 to 940 in steps of 140, and with a width of 120 neighbours stay 20
    // apart, so a tap on one stone cannot land on the next. Stone4 gets ShowPanel_1, since
    // kPresentationOfTravel[4] is 1.
    for (int t = 0; t < 7; ++t) {
        s << (t ? "," : "") << R"({"name": "Stone)" << t << R"(", )" << rect(100 + 140 * t, 400, 120, 120)
          << R"(, "components": [{"type": "Image"}, {"type": "ZenStone", "id": "stone)" << t << R"("}, )"
          << click("ShowPanel_" + std::to_string(kPresentationOfTravel[t])) << R"(],
           "children": [{"name": "Particles)"
          << t << R"(", "components": [{"type": "ZenStoneParticleController"}]}]})";
    }
    s << R"(]},
    {"id": "reflection", "name": "Reflection", "rect": {}, "components": [{"type": "Image", "fields": {"raycastTarget": false}}]},
    {"id": "title", "name": "Title", )"
      << rect(540, 1700, 600, 200) << R"(, "components": [{"type": "Text", "fields": {"text": "Ulo"}}],
     "children": [{"name": "Letters", "components": [{"type": "TitleAnimation"}]}]},)";
    // All seven panels share one place, so which one is in view is up to the controller. The
    // trailing comma is right even after the last panel because the info button follows it in the
    // same list.
    for (int p = 1; p <= 7; ++p) {
        s << R"({"name": "Panel)" << p << R"(", )" << rect(540, 900, 900, 400)
          << R"(, "components": [{"type": "Image"}, {"type": "NextTravelPanelAvailable", "id": "panel)" << p
          << R"("}], "children": [{"name": "Start)" << p << R"(", )" << rect(450, 100, 300, 100)
          << R"(, "components": [{"type": "Image"}, )" << click("ShowTravel_" + std::to_string(p)) << "]}]},";
    }
    // The headphone, error and download objects start inactive, so a test that sees them active
    // knows a controller showed them. The veil and the invitation start active instead, and hiding
    // them is the controllers' work. In the references at the end, m_zenStoneArray is ordered by
    // travel index, the seven panel fields by presentation.
    s << R"(
    {"id": "info", "name": "InfoButton", )"
      << rect(100, 1850, 120, 120) << R"(, "components": [{"type": "Image"}, {"type": "Button"}],
     "children": [{"name": "InfoLabel", "components": [{"type": "Text", "fields": {"text": "About"}}]}]},
    {"id": "heart", "name": "HeartButton", )"
      << rect(300, 1850, 120, 120) << R"(, "components": [{"type": "Image"}, {"type": "Button"}]},
    {"id": "settings", "name": "SettingsButton", )"
      << rect(500, 1850, 120, 120) << R"(, "components": [{"type": "RawImage"}, {"type": "Button"}]},
    {"id": "timer", "name": "TimerButton", )"
      << rect(700, 1850, 120, 120) << R"(, "components": [{"type": "RawImage"}, )"
      << click("OnUloTimerClicked") << R"(]},
    {"id": "headphone", "name": "Headphone", "active": false, "rect": {}, "components": [{"type": "Image"}]},
    {"id": "veil", "name": "EmailVeil", "rect": {}, "components": [{"type": "Image", "fields": {"color": "#00000000"}}]},
    {"id": "invitation", "name": "Invitation", )"
      << rect(540, 960, 800, 600) << R"(, "components": [{"type": "Image"}]},
    {"id": "error", "name": "ErrorPanel", "active": false, )"
      << rect(540, 960, 800, 600) << R"(, "components": [{"type": "Image"}]},
    {"id": "download", "name": "DownloadPanel", "active": false, )"
      << rect(540, 960, 800, 600)
      << R"(, "components": [{"type": "Image"}, {"type": "DownloadTravelPackagePanel"}]},
    {"id": "fade", "name": "Fade", "rect": {}, "components": [{"type": "Image", "fields": {"color": "#000000", "raycastTarget": false}}]}
  ]},
  {"name": "Menu", "components": [{"type": "MainMenuCanvas", "fields": {
    "m_infoButton": {"ref": "info"}, "m_heartButton": {"ref": "heart"}, "m_settingsButton": {"ref": "settings"},
    "m_uloTimerButton": {"ref": "timer"}, "m_zenSotnes": {"ref": "stones"}, "m_zenSotneReflections": {"ref": "reflection"},
    "m_headphoneRoot": {"ref": "headphone"}, "m_title": {"ref": "title"}, "m_headphoneSoundEvent": "Play_VO_Headphone_Advice"}}]},
  {"name": "Home", "components": [{"type": "AnalyticsReporter", "id": "reporter"}, {"type": "MainScene", "id": "home", "fields": {
    "m_analytics": {"ref": "reporter"},
    "m_firstTravelPanel": {"ref": "panel1"}, "m_secondTravelPanel": {"ref": "panel2"}, "m_thirdTravelPanel": {"ref": "panel3"},
    "m_fourthTravelPanel": {"ref": "panel4"}, "m_fifthTravelPanel": {"ref": "panel5"}, "m_sixthTravelPanel": {"ref": "panel6"},
    "m_seventhTravelPanel": {"ref": "panel7"},
    "m_errorManagementPanel": {"ref": "error"}, "m_downloadTravelPackagePanel": {"ref": "download"},
    "m_emailPanel": {"ref": "veil"}, "m_emailDialoguePanel": {"ref": "invitation"},
    "m_zenStoneArray": [{"ref": "stone0"}, {"ref": "stone1"}, {"ref": "stone2"}, {"ref": "stone3"}, {"ref": "stone4"},
                        {"ref": "stone5"}, {"ref": "stone6"}],
    "m_fadeoutscreen": {"ref": "fade"}}}]}
]})";
    return s.str();
}

// Nothing here has a click handler, so a tap during the advice has no button to press.
std::string headphoneScene() {
    return R"({"name": "HeadphoneScene", "objects": [
  {"name": "Canvas", "rect": {}, "components": [{"type": "Canvas"}], "children": [
    {"name": "Advice", "rect": {}, "components": [{"type": "Image"}]},
    {"id": "fade", "name": "Fade", "rect": {}, "components": [{"type": "Image", "fields": {"color": "#000000"}}]}]},
  {"name": "Headphone", "components": [{"type": "AnalyticsReporter", "id": "reporter"}, {"type": "HeadphoneScene",
    "fields": {"m_analytics": {"ref": "reporter"}, "m_fadeoutscreen": {"ref": "fade"}}}]}
]})";
}

} // namespace

// The managers are singletons that outlive a test, so each test starts by resetting them.
// GameManager is left without init() here: a test that needs a saved value before the home scene
// opens calls init() itself.
void HomeTest::SetUp() {
    content_ = test_support::makeContentFolder("ulo-home-content");
    test_support::copyScene(content_, "LoadingScene");
    test_support::copyTemplate(content_, "DarkScreen");
    for (const char* name : {"MapScene", "MapScene5", "UloTimerScene", "OtherScene"}) {
        writeFile(content_ / "scenes" / (std::string(name) + ".scene.json"), standIn(name));
    }
    writeFile(content_ / "scenes" / "MainScene.scene.json", homeScene());
    writeFile(content_ / "scenes" / "HeadphoneScene.scene.json", headphoneScene());

    // Types come before any scene is loaded, because the scene text names its components by these
    // strings.
    engine::registerPresentationTypes();
    shell::registerHomeTypes();
    auto& types = engine::TypeRegistry::global();
    types.add<FakeTravelPanel>("NextTravelPanelAvailable");
    types.add<FakeZenStone>("ZenStone");
    types.add<FakeParticleController>("ZenStoneParticleController");
    types.add<FakeTitleAnimation>("TitleAnimation");
    types.add<FakeDownloadPanel>("DownloadTravelPackagePanel");

    // Reports are collected from before the harness exists. The display and the sound service are
    // both given the harness's app, so the harness must be built ahead of them, and the audio
    // engine ahead of the install that takes it.
    reporting_.emplace();
    engine::testing::HarnessOptions options;
    options.contentFolder = content_;
    harness_ = std::make_unique<engine::testing::Harness>(options);
    display_ = std::make_unique<engine::Display>(harness_->app(), engine::DisplayConfig{});
    audio_ = std::make_unique<audio::Engine>(audio::EngineConfig{});
    services::Sound::install(harness_->app(), *audio_);
    setNetwork(false); // nothing here downloads
    core::GameManager::ResetForTests();
    content::DLCManager::ResetForTests();
    // init() after the reset, since data() dereferences the entry it looks up.
    content::DLCManager::Instance().init();
    shell::ScreenManager::Instance().ResetForTests();
    services::remote::RemoteServices::Instance().resetForTesting();
    services::rating::RatingPrompt::Instance().resetForTesting();
    // Cleared last, so that whatever the set-up logged or posted is not counted by a test.
    engine::Log::clear();
    audio_->clearCaptureLog();
}

// Runs against the order of creation where objects lean on one another: the sound service lets go
// before the audio engine is destroyed, and the display goes before the harness whose app it was
// given.
void HomeTest::TearDown() {
    services::remote::RemoteServices::Instance().resetForTesting();
    services::rating::RatingPrompt::Instance().resetForTesting();
    content::DLCManager::ResetForTests();
    shell::ScreenManager::Instance().ResetForTests();
    services::Sound::uninstall();
    display_.reset();
    harness_.reset();
    audio_.reset();
    reporting_.reset();
    // These settings belong to the process, not to the harness; a left-over override would carry
    // into the next test.
    engine::Platform::setReachabilityOverride(std::nullopt);
    engine::Platform::setTargetFrameRate(60);
    // With an error code remove_all reports a failure instead of throwing, so a folder that cannot
    // be deleted does not fail the test.
    std::error_code ec;
    fs::remove_all(content_, ec);
}

// Uses EXPECT because the ASSERT macros return without a value, which a function returning a
// reference cannot do. The reference is good until the next scene load; after that, call
// openHome() again for the new controller.
shell::MainScene& HomeTest::openHome() {
    EXPECT_TRUE(harness_->loadScene("MainScene"));
    harness_->frame();
    shell::MainScene* home = shell::MainScene::Instance();
    EXPECT_NE(home, nullptr);
    return *home;
}

shell::MainMenuCanvas& HomeTest::canvas() {
    return component<shell::MainMenuCanvas>("Menu");
}

// Inactive objects are found too, which is how active() can answer false for a hidden panel.
engine::SceneObject& HomeTest::object(const std::string& name) {
    engine::SceneObject* o = harness_->find(name);
    EXPECT_NE(o, nullptr) << name;
    return *o;
}

void HomeTest::setNetwork(bool reachable) {
    engine::Platform::setReachabilityOverride(reachable
                                                  ? engine::NetworkReachability::ReachableViaLocalAreaNetwork
                                                  : engine::NetworkReachability::NotReachable);
}

// False means the time ran out first, so callers assert on the result.
bool HomeTest::runUntilScene(const std::string& name, double maxSeconds) {
    return harness_->runUntil([&] { return activeScene() == name; }, maxSeconds);
}

// Counts from the last clearing of the capture log, not per scene; a test comparing two visits
// clears the log in between.
int HomeTest::posted(const std::string& name) const {
    int n = 0;
    for (const auto& e : audio_->captureLog()) {
        n += e.kind == audio::CallKind::Post && e.name == name ? 1 : 0;
    }
    return n;
}

int HomeTest::switches(const std::string& group, const std::string& state) const {
    int n = 0;
    for (const auto& e : audio_->captureLog()) {
        n += e.kind == audio::CallKind::Switch && e.name == group && e.value == state ? 1 : 0;
    }
    return n;
}

// The value is compared with every string field, whatever its key, so one record holding it in two
// fields counts twice.
int HomeTest::reports(const std::string& kind, const std::string& value) const {
    int n = 0;
    for (const auto& r : (*reporting_)->recent()) {
        if (r.kind != kind) {
            continue;
        }
        for (const auto& [key, field] : r.fields.items()) {
            n += field.is_string() && field.get<std::string>() == value ? 1 : 0;
        }
    }
    return n;
}

// Counts records of the kind without looking at their fields.
int HomeTest::reports(const std::string& kind) const {
    int n = 0;
    for (const auto& r : (*reporting_)->recent()) {
        n += r.kind == kind ? 1 : 0;
    }
    return n;
}

} // namespace home_test
