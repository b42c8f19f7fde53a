/*
 * Builds and takes down the application that the debug tests run in. SetUp writes three small
 * scenes into a content folder, registers component types by module, starts the headless
 * application on that folder, and brings the process-wide singletons to a known state before the
 * debug panel is enabled. The open helpers put the selected travel and step into the game manager
 * and then load a scene, so the selection is in place when its controller starts. TearDown resets
 * singletons that outlive a single test, then drops the application and deletes the folder.
 */
#include "debug_fixture.hpp"

#include "content/dlc_manager.hpp"
#include "core/travels.hpp"
#include "debug/debug_types.hpp"
#include "engine/files.hpp"
#include "engine/platform.hpp"
#include "engine/ui/presentation_types.hpp"
#include "mechanisms/mechanisms_types.hpp"
#include "meditation/meditation_types.hpp"
#include "services/rating/rating_prompt.hpp"
#include "services/share/share_sheet.hpp"
#include "settings/settings_types.hpp"
#include "shell/screen_manager.hpp"
#include "shell/shell_types.hpp"
#include "test_support/test_content.hpp"

#include <fstream>

namespace debug_test {

namespace fs = std::filesystem;

namespace {

// The controller is named by its type name, so that type has to be registered before the scene is
// loaded. Both strings go into the JSON unescaped, so neither may hold a quote or a backslash.
std::string sceneText(const std::string& name, const std::string& controller) {
    return R"({"name": ")" + name + R"(", "objects": [
      {"name": "Canvas", "rect": {}, "components": [{"type": "Canvas"}]},
      {"name": "Controller", "components": [{"type": ")" +
           controller + R"("}]}]})";
}

} // namespace

void DebugTest::SetUp() {
    content_ = test_support::makeContentFolder("ulo-debug-content");
    test_support::copyTemplate(content_, "DarkScreen");
    test_support::copyTemplate(content_, "RatingPrompt");
    test_support::copyTemplate(content_, "ShareSheet");
    // The stream is a temporary, so the file is flushed and closed at the end of the statement,
    // before the application starts on the folder.
    std::ofstream(content_ / "scenes" / "Guided.scene.json")
        << sceneText("Guided", "MyTravelMeditationScene");
    std::ofstream(content_ / "scenes" / "Soundscape.scene.json")
        << sceneText("Soundscape", "MyMeditationScene");
    std::ofstream(content_ / "scenes" / "Empty.scene.json") << R"({"name": "Empty", "objects": []})";
    engine::registerPresentationTypes();
    shell::registerShellTypes();
    settings::registerSettingsTypes();
    mechanisms::registerMechanismsTypes();
    meditation::registerMeditationTypes();
    services::rating::registerRatingTypes();
    debug::registerDebugTypes();

    engine::testing::HarnessOptions o;
    o.contentFolder = content_;
    app_ = std::make_unique<test_support::HeadlessApp>(o);
    engine::Platform::setReachabilityOverride(engine::NetworkReachability::NotReachable);
    services::rating::RatingPrompt::Instance().resetForTesting();
    freshRecord();
    content::DLCManager::ResetForTests();
    content::DLCManager::Instance().init();
    shell::ScreenManager::Instance().ResetForTests();

    // As the launcher does with --debug, before the first scene.
    panel().resetForTesting();
    // The reset leaves the panel disabled, so enabling has to follow it.
    panel().enable();
    debug::DebugOptions::OnStartup();
    debug::DebugOptions::setShareAddress("https://ulo.example.org/");
    openEmpty();
    // Messages from set-up are dropped, so a test that looks for a log line cannot be satisfied by
    // one of them.
    engine::Log::clear();
}

void DebugTest::TearDown() {
    panel().resetForTesting();
    services::share::ShareSheet::Instance().Close();
    services::rating::RatingPrompt::Instance().resetForTesting();
    content::DLCManager::ResetForTests();
    shell::ScreenManager::Instance().ResetForTests();
    app_.reset();
    engine::Platform::setReachabilityOverride(std::nullopt);
    // With the error code overload, a folder that cannot be removed does not throw out of
    // TearDown.
    std::error_code ec;
    fs::remove_all(content_, ec);
}

void DebugTest::freshRecord() {
    test_support::freshRecord();
}

void DebugTest::openGuided(int step) {
    auto& g = game();
    g.m_currentSelectedTravel = 0;
    g.m_currentSelectedTravelId = std::string(core::TravelIdentifier(0));
    g.m_currentSelectedStep = step;
    // Steps count from zero and event names from one: step 2 gives an event ending in Etape_03.
    // The fixed 0 keeps two digits up to step 8.
    g.m_currentSoundPlayEventName = "Play_Meditation_Voyage_01_Etape_0" + std::to_string(step + 1);
    g.m_currentSoundStopEventName = "Stop_Meditation_Voyage_01_Etape_0" + std::to_string(step + 1);
    // A fatal assertion returns from this helper only, so the calling test goes on after a failed
    // load.
    ASSERT_TRUE(app_->harness().loadScene("Guided"));
    app_->harness().frame();
}

void DebugTest::openSoundscape(int linkedStep) {
    auto& g = game();
    g.m_currentSelectedTravel = 0;
    g.m_currentSelectedTravelId = std::string(core::TravelIdentifier(0));
    g.m_currentSelectedStep = linkedStep;
    g.m_currentSelectedLinkedStepButtonIndex = linkedStep;
    g.m_currentSoundPlayEventName = "Play_Soundscape_Voyage_01_0" + std::to_string(linkedStep + 1);
    g.m_currentSoundStopEventName = "Stop_Soundscape_Voyage_01_0" + std::to_string(linkedStep + 1);
    ASSERT_TRUE(app_->harness().loadScene("Soundscape"));
    app_->harness().frame();
}

void DebugTest::openEmpty() {
    app_->harness().loadScene("Empty");
    app_->harness().frame();
}

nlohmann::json DebugTest::saved() const {
    const auto text = engine::readWholeFile(engine::Platform::persistentDataPath() / "SavedData.json");
    // Exceptions are switched off: text that is not JSON gives a discarded value, and a file that
    // cannot be read gives null.
    return text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
}

} // namespace debug_test
