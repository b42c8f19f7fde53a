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
#include "services/sound.hpp"
#include "settings/settings_types.hpp"
#include "shell/screen_manager.hpp"
#include "shell/shell_types.hpp"

#include <fstream>

namespace debug_test {

namespace fs = std::filesystem;

namespace {

std::string sceneText(const std::string& name, const std::string& controller) {
    return R"({"name": ")" + name + R"(", "objects": [
      {"name": "Canvas", "rect": {}, "components": [{"type": "Canvas"}]},
      {"name": "Controller", "components": [{"type": ")" +
           controller + R"("}]}]})";
}

void copyTemplate(const fs::path& content, const std::string& name) {
    const std::string file = name + ".template.json";
    fs::copy_file(fs::path(ULO_ASSETS_DIR) / "templates" / file, content / "templates" / file);
}

} // namespace

void DebugTest::SetUp() {
    content_ = engine::testing::makeTempFolder("ulo-debug-content");
    fs::create_directories(content_ / "scenes");
    fs::create_directories(content_ / "templates");
    copyTemplate(content_, "DarkScreen");
    copyTemplate(content_, "RatingPrompt");
    copyTemplate(content_, "ShareSheet");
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
    harness_ = std::make_unique<engine::testing::Harness>(o);
    display_ = std::make_unique<engine::Display>(harness_->app(), engine::DisplayConfig{});
    audio_ = std::make_unique<audio::Engine>(audio::EngineConfig{});
    services::Sound::install(harness_->app(), *audio_);
    reporting_ = std::make_unique<services::reporting::ScopedReporting>();
    engine::Platform::setReachabilityOverride(engine::NetworkReachability::NotReachable);
    services::rating::RatingPrompt::Instance().resetForTesting();
    freshRecord();
    content::DLCManager::ResetForTests();
    content::DLCManager::Instance().init();
    shell::ScreenManager::Instance().ResetForTests();

    // As the launcher does with --debug, before the first scene.
    panel().resetForTesting();
    panel().enable();
    debug::DebugOptions::OnStartup();
    debug::DebugOptions::setShareAddress("https://ulo.example.org/");
    openEmpty();
    engine::Log::clear();
}

void DebugTest::TearDown() {
    panel().resetForTesting();
    services::share::ShareSheet::Instance().Close();
    services::rating::RatingPrompt::Instance().resetForTesting();
    content::DLCManager::ResetForTests();
    shell::ScreenManager::Instance().ResetForTests();
    reporting_.reset();
    services::Sound::uninstall();
    display_.reset();
    harness_.reset();
    audio_.reset();
    engine::Platform::setReachabilityOverride(std::nullopt);
    std::error_code ec;
    fs::remove_all(content_, ec);
}

void DebugTest::freshRecord() {
    core::GameManager::ResetForTests();
    std::error_code ec;
    fs::remove(engine::Platform::persistentDataPath() / "SavedData.json", ec);
    game().init();
}

void DebugTest::openGuided(int step) {
    auto& g = game();
    g.m_currentSelectedTravel = 0;
    g.m_currentSelectedTravelId = std::string(core::TravelIdentifier(0));
    g.m_currentSelectedStep = step;
    g.m_currentSoundPlayEventName = "Play_Meditation_Voyage_01_Etape_0" + std::to_string(step + 1);
    g.m_currentSoundStopEventName = "Stop_Meditation_Voyage_01_Etape_0" + std::to_string(step + 1);
    ASSERT_TRUE(harness_->loadScene("Guided"));
    harness_->frame();
}

void DebugTest::openSoundscape(int linkedStep) {
    auto& g = game();
    g.m_currentSelectedTravel = 0;
    g.m_currentSelectedTravelId = std::string(core::TravelIdentifier(0));
    g.m_currentSelectedStep = linkedStep;
    g.m_currentSelectedLinkedStepButtonIndex = linkedStep;
    g.m_currentSoundPlayEventName = "Play_Soundscape_Voyage_01_0" + std::to_string(linkedStep + 1);
    g.m_currentSoundStopEventName = "Stop_Soundscape_Voyage_01_0" + std::to_string(linkedStep + 1);
    ASSERT_TRUE(harness_->loadScene("Soundscape"));
    harness_->frame();
}

void DebugTest::openEmpty() {
    harness_->loadScene("Empty");
    harness_->frame();
}

nlohmann::json DebugTest::saved() const {
    const auto text = engine::readWholeFile(engine::Platform::persistentDataPath() / "SavedData.json");
    return text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
}

} // namespace debug_test
