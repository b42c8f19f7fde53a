/*
 * Builds a small content folder on disk for each test and starts a headless engine with display,
 * sound and the shell's managers on top of it. Most scenes are minimal ones written here, while
 * the loading scene and the dark screen template are copied in. The managers, the log and the
 * platform settings are shared by the whole process, so SetUp puts them in a known state and
 * TearDown undoes what could leak into the next test. The remaining helpers choose a travel,
 * switch the network, run until a scene is active, and count sounds and log lines.
 */
#include "shell_fixture.hpp"

#include "engine/ui/presentation_types.hpp"
#include "services/sound.hpp"
#include "shell/shell_types.hpp"
#include "test_support/test_content.hpp"

#include <fstream>

namespace shell_test {

namespace fs = std::filesystem;

namespace {

// Replaces a file that is already there. The stream closes on return, so the text is on disk
// before a scene is loaded from it.
void writeFile(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// A scene with a canvas, a squeezed button and, for the veil tests, a scene controller.
std::string standIn(const std::string& name, const std::string& controller) {
    // The controller text lands right after the canvas object, so it must be empty or begin with
    // its own comma.
    return R"({"name": ")" + name + R"(", "objects": [
  {"id": "canvas", "name": "Canvas", "rect": {}, "components": [{"type": "Canvas"}], "children": [
    {"name": "Squeezed", "rect": {"size": [400, 120]},
     "components": [{"type": "Image"}, {"type": "CountingButton"}]}]}
  )" + controller +
           "]}";
}

} // namespace

void ShellTest::SetUp() {
    content_ = test_support::makeContentFolder("ulo-shell-content");
    test_support::copyScene(content_, "LoadingScene");
    test_support::copyTemplate(content_, "DarkScreen");
    for (const char* name : {"MainScene", "MapScene", "MyTravelMeditationScene", "UloTimerScene",
                             "UloTimerMeditationScene", "DrawingsLibraryScene"}) {
        writeFile(content_ / "scenes" / (std::string(name) + ".scene.json"), standIn(name, ""));
    }
    writeFile(content_ / "scenes" / "VeilScene.scene.json",
              standIn("VeilScene", R"(, {"name": "Controller", "components": [{"type": "VeilScene",
                  "fields": {"m_canvas": {"ref": "canvas"}}}]})"));
    writeFile(content_ / "scenes" / "ActivityVeilScene.scene.json",
              standIn("ActivityVeilScene", R"(, {"name": "Controller", "components": [{"type": "VeilScene",
                  "fields": {"m_canvas": {"ref": "canvas"}, "m_activity": true}}]})"));
    // Written out in full because the shared builder always adds a canvas, which this scene must
    // lack.
    writeFile(
        content_ / "scenes" / "NoCanvasScene.scene.json",
        R"({"name": "NoCanvasScene", "objects": [{"name": "Controller", "components": [{"type": "VeilScene"}]}]})");

    engine::registerPresentationTypes();
    shell::registerShellTypes();
    engine::TypeRegistry::global().add<VeilScene>("VeilScene");
    engine::TypeRegistry::global().add<CountingButton>("CountingButton");

    engine::testing::HarnessOptions options;
    options.contentFolder = content_;
    // Comes after the files and types are in place; the display and sound below are both attached
    // to this harness's app.
    harness_ = std::make_unique<engine::testing::Harness>(options);
    display_ = std::make_unique<engine::Display>(harness_->app(), engine::DisplayConfig{});
    audio_ = std::make_unique<audio::Engine>(audio::EngineConfig{});
    services::Sound::install(harness_->app(), *audio_);
    setNetwork(false); // nothing in these tests downloads
    // These managers outlive a test, so state from the one before is cleared before the catalogue
    // is initialised.
    core::GameManager::ResetForTests();
    content::DLCManager::ResetForTests();
    content::DLCManager::Instance().init();
    shell::ScreenManager::Instance().ResetForTests();
    engine::Platform::setTargetFrameRate(60);
    // Cleared last, so that logLines() and posted() do not count what the set-up itself produced.
    engine::Log::clear();
    audio_->clearCaptureLog();
}

void ShellTest::TearDown() {
    content::DLCManager::ResetForTests();
    shell::ScreenManager::Instance().ResetForTests();
    // Sound holds on to both the app and the audio engine, so it is uninstalled before either is
    // destroyed.
    services::Sound::uninstall();
    display_.reset();
    harness_.reset();
    audio_.reset();
    // An empty value lifts the override that setNetwork() put in place.
    engine::Platform::setReachabilityOverride(std::nullopt);
    engine::Platform::setTargetFrameRate(60);
    // With an error code, a folder that cannot be removed does not throw out of TearDown.
    std::error_code ec;
    fs::remove_all(content_, ec);
}

// Index and id are set without checking that they match, which lets a test select an id that does
// not exist.
void ShellTest::selectTravel(int index, const std::string& id) {
    auto& game = core::GameManager::Instance();
    game.m_currentSelectedTravel = index;
    game.m_currentSelectedTravelId = id;
}

void ShellTest::setNetwork(bool reachable) {
    engine::Platform::setReachabilityOverride(reachable
                                                  ? engine::NetworkReachability::ReachableViaLocalAreaNetwork
                                                  : engine::NetworkReachability::NotReachable);
}

// Returns false if the time runs out first, so callers must check the result.
bool ShellTest::runUntilScene(const std::string& name, double maxSeconds) {
    return harness_->runUntil([&] { return activeScene() == name; }, maxSeconds);
}

int ShellTest::posted(const std::string& name) const {
    int n = 0;
    for (const auto& e : audio_->captureLog()) {
        n += e.kind == audio::CallKind::Post && e.name == name ? 1 : 0;
    }
    return n;
}

int ShellTest::logLines(const std::string& fragment) const {
    int n = 0;
    for (const auto& e : engine::Log::entries()) {
        // Counts entries, not occurrences: a line holding the fragment twice adds one.
        n += e.text.find(fragment) != std::string::npos ? 1 : 0;
    }
    return n;
}

} // namespace shell_test
