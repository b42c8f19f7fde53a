/*
 * Gives each timer test its own content folder, package bucket, game record and running
 * application, and implements the helpers that open scenes, choose timers and count log lines.
 * SetUp writes the content files and registers the component types before it creates the harness,
 * then installs sound, resets the game state and connects the catalogue to the bucket. The game,
 * package and screen managers are shared instances that outlive a test, which is why they are
 * reset here. TearDown closes the scene first, while the display and services still exist.
 */
#include "timer_fixture.hpp"

#include "content/panels/panels_types.hpp"
#include "content/ulo_package_loaders.hpp"
#include "engine/platform.hpp"
#include "engine/ui/presentation_types.hpp"
#include "map/map_types.hpp"
#include "mechanisms/mechanisms_types.hpp"
#include "meditation/meditation_types.hpp"
#include "services/sound.hpp"
#include "services/storage/dispatcher.hpp"
#include "settings/settings_types.hpp"
#include "shell/screen_manager.hpp"
#include "shell/shell_types.hpp"
#include "timer/timer_types.hpp"

#include <algorithm>
#include <fstream>

namespace timer_test {

namespace fs = std::filesystem;

void TimerTest::SetUp() {
    content_ = engine::testing::makeTempFolder("ulo-timer-content");
    const fs::path assets(ULO_ASSETS_DIR);
    fs::create_directories(content_ / "scenes");
    fs::create_directories(content_ / "templates");
    for (const auto& entry : fs::directory_iterator(assets / "scenes")) {
        // rfind with position 0 can match only at the start of the name, so this keeps files that
        // begin with "UloTimer".
        if (entry.path().filename().string().rfind("UloTimer", 0) == 0) {
            fs::copy_file(entry.path(), content_ / "scenes" / entry.path().filename());
        }
    }
    for (const char* name :
         {"DarkScreen", "DownloadTravelPackagePanel", "ErrorManagementPanel", "UloTimerMeditation"}) {
        const std::string file = std::string(name) + ".template.json";
        fs::copy_file(assets / "templates" / file, content_ / "templates" / file);
    }
    // closeScene() loads this scene to get rid of the current one, so TearDown depends on it.
    std::ofstream(content_ / "scenes" / "Empty.scene.json") << R"({"name": "Empty", "objects": []})";
    engine::registerPresentationTypes();
    shell::registerShellTypes();
    settings::registerSettingsTypes();
    content::RegisterContentTypes();
    content::panels::registerContentPanelsTypes();
    map::registerMapTypes();
    mechanisms::registerMechanismsTypes();
    meditation::registerMeditationTypes();
    timer::registerTimerTypes();

    engine::testing::HarnessOptions options;
    options.contentFolder = content_;
    harness_ = std::make_unique<engine::testing::Harness>(options);
    display_ = std::make_unique<engine::Display>(harness_->app(), engine::DisplayConfig{});
    setNetwork(true);
    audio_ = std::make_unique<audio::Engine>(audio::EngineConfig{});
    services::Sound::install(harness_->app(), *audio_);
    bucket_ = engine::testing::makeTempFolder("ulo-timer-bucket");
    // The old save file is removed between the reset and init(), so that init() finds no earlier
    // progress.
    core::GameManager::ResetForTests();
    std::error_code ec;
    fs::remove(engine::Platform::persistentDataPath() / "SavedData.json", ec);
    // Packages left on the device by an earlier test would count as ready and hide the download
    // paths.
    for (const char* id : {kSahara1, kSahara2}) {
        fs::remove_all(engine::Platform::persistentDataPath() / id, ec);
    }
    game().init();
    content::DLCManager::ResetForTests();
    dlc().init();
    useEndpoint("file://" + bucket_.string());
    dlc().connectCloud();
    shell::ScreenManager::Instance().ResetForTests();
    // Cleared last, so that the tests count only what happens after the setup.
    engine::Log::clear();
    audio_->clearCaptureLog();
}

void TimerTest::TearDown() {
    closeScene();
    display_.reset();
    PackageTest::TearDown();
    shell::ScreenManager::Instance().ResetForTests();
    std::error_code ec;
    fs::remove_all(content_, ec);
}

timer::UloTimerScene* TimerTest::openSelection() {
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
    // Callers check the returned pointer instead.
    EXPECT_TRUE(harness_->loadScene("UloTimerScene"));
    harness_->frame();
    harness_->frame();
    return timer::UloTimerScene::Instance();
}

timer::UloTimerMeditationScene* TimerTest::openMeditation(const std::string& sceneName) {
    EXPECT_TRUE(harness_->loadScene(sceneName));
    harness_->frame();
    auto* o = object("TimerMeditationController");
    return o ? o->getComponent<timer::UloTimerMeditationScene>() : nullptr;
}

void TimerTest::closeScene() {
    // The harness is still null when SetUp threw before creating it.
    if (harness_) {
        harness_->loadScene("Empty");
        harness_->frame();
    }
}

timer::UloTimerSelectionBtn* TimerTest::timerButton(int travel, int soundscape) const {
    // Both numbers count from 1, so timerButton(2, 1) looks up "Timer2_1".
    auto* o = object("Timer" + std::to_string(travel) + "_" + std::to_string(soundscape));
    return o ? o->getComponent<timer::UloTimerSelectionBtn>() : nullptr;
}

void TimerTest::select(int travel, int soundscape) {
    auto* button = timerButton(travel, soundscape);
    ASSERT_NE(button, nullptr);
    button->OnTimerSelected();
}

int TimerTest::logCount(const std::string& fragment) const {
    const auto entries = engine::Log::entries();
    // Counts entries, not occurrences: an entry that holds the text twice counts once.
    return static_cast<int>(std::count_if(entries.begin(), entries.end(), [&](const engine::LogEntry& e) {
        return e.text.find(fragment) != std::string::npos;
    }));
}

void TimerTest::setNetwork(bool on) {
    engine::Platform::setReachabilityOverride(on ? engine::NetworkReachability::ReachableViaLocalAreaNetwork
                                                 : engine::NetworkReachability::NotReachable);
}

std::string TimerTest::requestedScene() const {
    return shell::ScreenManager::Instance().m_sceneToLoad;
}

} // namespace timer_test
