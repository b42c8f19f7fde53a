/*
 * Boots the launcher's application for a benchmark, puts content and progress in place, and runs
 * and times its frames. The constructor builds everything in dependency order and sets ready_ only
 * at its end; after an early return app_ is null and no frame may be run. From there the usual
 * path is selectTravel, open, then a timing call or recordFrame, and the last three advance the
 * application through frame(). The game, package and screen managers are shared by the whole
 * process, so they are reset on the way in and again on the way out.
 */
#include "headless_bench.hpp"

#include "bench_report.hpp"
#include "content/dlc_manager.hpp"
#include "content/panels/panels_types.hpp"
#include "core/game_manager.hpp"
#include "core/travels.hpp"
#include "debug/debug_types.hpp"
#include "gallery/gallery.hpp"
#include "journal/journal_types.hpp"
#include "launcher_types.hpp"
#include "map/map_types.hpp"
#include "mechanisms/mechanisms_types.hpp"
#include "meditation/meditation_types.hpp"
#include "services/rating/rating_prompt.hpp"
#include "services/sound.hpp"
#include "services/storage/settings.hpp"
#include "settings/information_scene.hpp"
#include "shell/home_types.hpp"
#include "shell/screen_manager.hpp"
#include "timer/timer_types.hpp"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace bench {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Defined here so that the header need not include the sound service. The installation is a plain
// member, so resetting installed_ ends it.
struct HeadlessBench::SoundInstalled {
    services::SoundInstallation installation;
};

// Sorts its own copy, so the caller's samples keep their order. The 99th percentile is the element
// at floor(0.99 * n), without interpolation: for 240 samples, 0.99 * 240 = 237.6 gives index 237,
// the third longest. With 100 samples or fewer it equals the longest.
FrameFigures frameFigures(std::vector<double> ms) {
    if (ms.empty()) {
        return {};
    }
    std::sort(ms.begin(), ms.end());
    const auto at = [&](double q) {
        return ms[std::min(ms.size() - 1, static_cast<std::size_t>(q * static_cast<double>(ms.size())))];
    };
    return {median(ms), at(0.99), ms.back(), ms.size()};
}

void registerLauncherTypes() {
    app::registerLauncherTypes();
}

void halfwayProgress(core::GameManager& game) {
    for (int t = 0; t < core::TravelCount; ++t) {
        for (int s = 0; s < 4; ++s) {
            game.SetTravelStepPlayCount(t, s, 1);
            game.SetTravelStepState(t, s, core::TravelStepState::E_AVAILABLE);
            game.SetWasShown(t, s);
            game.SetSoundscapeWasShown(t, s);
        }
        game.SetTravelStepState(t, 4, core::TravelStepState::E_AVAILABLE);
        game.SetWasShown(t, 4);
    }
    game.set_neverRemindRating(true);
}

HeadlessBench::HeadlessBench(HeadlessBenchConfig config) : config_(std::move(config)) {
    registerLauncherTypes();
    std::string pattern = (fs::temp_directory_path() / ("ulo-bench-" + config_.name + "-XXXXXX")).string();
    // mkdtemp overwrites the six X characters in place, so pattern needs a writable buffer and
    // holds the real folder name afterwards. data_ is set only on success, so the destructor has
    // nothing to remove after a failure here.
    if (!::mkdtemp(pattern.data())) {
        std::perror("bench data folder");
        return;
    }
    data_ = pattern;
    std::error_code ec;
    if (!config_.progressFile.empty()) {
        fs::copy_file(config_.progressFile, data_ / core::SavedDataFileName, ec);
        if (ec) {
            std::fprintf(stderr, "cannot copy %s: %s\n", config_.progressFile.c_str(), ec.message().c_str());
            return;
        }
    }

    engine::ApplicationConfig appConfig;
    appConfig.headless = !config_.realClock;
    appConfig.framesWaitForWorkers = config_.framesWaitForWorkers && appConfig.headless;
    appConfig.dataFolder = data_;
    appConfig.contentFolder = fs::path(ULO_BUILT_ROOT) / "content";
    appConfig.logToFile = false;
    appConfig.echoLog = false;
    app_ = std::make_unique<engine::Application>(appConfig);
    engine::DisplayConfig displayConfig;
    displayConfig.width = config_.width;
    displayConfig.height = config_.height;
    displayConfig.preferHardware = false;
    displayConfig.vsync = false;
    displayConfig.renderEveryFrame = config_.renderEveryFrame;
    display_ = std::make_unique<engine::Display>(*app_, displayConfig);
    if (config_.record) {
        // The display gives up its renderer, the recorder wraps it, and the result goes back in.
        // The display owns the recorder from then on; recorder_ is a borrowed pointer, valid while
        // that renderer stays installed.
        auto recorder = std::make_unique<engine::RecordingRenderer>(display_->replaceRenderer(nullptr));
        recorder_ = recorder.get();
        display_->replaceRenderer(std::move(recorder));
    }
    if (config_.audio != HeadlessBenchConfig::Audio::None) {
        audio::EngineConfig audioConfig;
        audioConfig.mode = config_.audio == HeadlessBenchConfig::Audio::Device
                               ? audio::EngineConfig::Mode::Device
                               : audio::EngineConfig::Mode::Headless;
        audioConfig.logSink = [](audio::LogLevel, std::string_view) {
        };
        sound_ = std::make_unique<audio::Engine>(audioConfig);
        installed_.reset(new SoundInstalled{services::SoundInstallation(*app_, *sound_)});
    }

    // The credits the information scene shows come from the deployment settings, as in the launcher.
    if (auto information =
            services::storage::readInformationSettings(fs::path(ULO_BUILT_ROOT) / "ulo.settings.json")) {
        settings::InformationScene::setDeploymentSettings(std::move(*information));
    }
    shell::ScreenManager::Instance().ResetForTests();
    core::GameManager::ResetForTests();
    auto& game = core::GameManager::Instance();
    game.init();
    if (config_.progress) {
        config_.progress(game);
        game.SaveTravelData();
    }
    content::DLCManager::ResetForTests();
    content::DLCManager::Instance().init();
    ready_ = true;
}

// Takes things down in reverse: the managers first, while the application still exists, then the
// sound installation, which was built from the application and the audio engine, then that engine,
// the display and the application. The folder goes last, once the application that used it is
// gone.
HeadlessBench::~HeadlessBench() {
    content::DLCManager::ResetForTests();
    core::GameManager::ResetForTests();
    shell::ScreenManager::Instance().ResetForTests();
    installed_.reset();
    sound_.reset();
    display_.reset();
    app_.reset();
    if (!data_.empty()) {
        std::error_code ec;
        fs::remove_all(data_, ec);
    }
}

bool HeadlessBench::putFirstHalf(int travel) {
    return putHalf(travel, "amorce");
}

bool HeadlessBench::putFullHalf(int travel) {
    return putHalf(travel, "full");
}

// File names use the travel number counted from one. Travel 0 with "amorce" copies
// ULO_TRAVEL_1_AMORCE_EN.pck, ulo_travel_1_amorce_en and its .manifest into a folder named after
// the travel's identifier. Existing copies are overwritten, so it can be called again for the same
// travel; the first failed copy ends the call and leaves earlier files in place.
bool HeadlessBench::putHalf(int travel, const std::string& half) {
    const std::string id(core::TravelIdentifier(travel));
    const fs::path from = fs::path(ULO_BUILT_ROOT) / "bucket" / "ulo-android-production-en" / id;
    std::string upper = half;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return std::toupper(c); });
    const std::string n = std::to_string(travel + 1);
    const std::string bundle = "ulo_travel_" + n + "_" + half + "_en";
    std::error_code ec;
    fs::create_directories(data_ / id, ec);
    for (const std::string& f : {"ULO_TRAVEL_" + n + "_" + upper + "_EN.pck", bundle, bundle + ".manifest"}) {
        fs::copy_file(from / f, data_ / id / f, fs::copy_options::overwrite_existing, ec);
        if (ec) {
            std::fprintf(stderr, "cannot copy %s: %s (build the content first)\n", f.c_str(),
                         ec.message().c_str());
            return false;
        }
    }
    return true;
}

bool HeadlessBench::selectTravel(int travel, bool withFullHalf) {
    // The files must be in the data folder before the package manager is asked to check for them,
    // and the checks come before the sounds are loaded.
    if (!putFirstHalf(travel) || (withFullHalf && !putFullHalf(travel))) {
        return false;
    }
    auto& game = core::GameManager::Instance();
    game.m_currentSelectedTravel = travel;
    game.m_currentSelectedTravelId = std::string(core::TravelIdentifier(travel));
    auto& dlc = content::DLCManager::Instance();
    dlc.CheckLocalAmorceDlcData(game.m_currentSelectedTravelId);
    if (withFullHalf) {
        dlc.CheckLocalFullDlcData(game.m_currentSelectedTravelId);
    }
    if (sound_) {
        dlc.LoadSoundAmorce(game.m_currentSelectedTravelId);
        if (withFullHalf) {
            dlc.LoadSoundFull(game.m_currentSelectedTravelId, false);
        }
    }
    return true;
}

void HeadlessBench::frame(float frameTime) {
    if (frameTime > 0) {
        app_->frame(frameTime);
    } else {
        app_->frame();
    }
}

bool HeadlessBench::open(const std::string& scene, int settleFrames, float frameTime) {
    app_->scenes().loadScene(scene);
    for (int i = 0; i < settleFrames; ++i) {
        frame(frameTime);
    }
    const std::string active = app_->scenes().activeSceneName();
    if (active != scene) {
        std::fprintf(stderr, "%s did not open (%s is active)\n", scene.c_str(), active.c_str());
        return false;
    }
    return true;
}

std::vector<double> HeadlessBench::timeFrames(int count, float frameTime) {
    std::vector<double> ms;
    // A negative count becomes zero; cast directly to size_t it would ask for a huge reservation.
    ms.reserve(static_cast<std::size_t>(std::max(0, count)));
    for (int i = 0; i < count; ++i) {
        const auto start = Clock::now();
        frame(frameTime);
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return ms;
}

// The scene is checked before each frame and again after it. If the tenth frame leads to another
// scene, nine times come back, so the cost of opening that scene stays out of the figures.
std::vector<double> HeadlessBench::timeFramesWhileIn(const std::string& scene, int count, float frameTime) {
    std::vector<double> ms;
    for (int i = 0; i < count && app_->scenes().activeSceneName() == scene; ++i) {
        const auto start = Clock::now();
        frame(frameTime);
        const double took = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (app_->scenes().activeSceneName() != scene) {
            break; // that frame opened the next scene
        }
        ms.push_back(took);
    }
    return ms;
}

// Exactly one frame runs between start and stop. Without record set there is no recorder, and an
// empty list comes back with no frame run.
engine::DrawList HeadlessBench::recordFrame() {
    if (!recorder_) {
        return {};
    }
    recorder_->startRecording();
    frame(0);
    return recorder_->stopRecording();
}

} // namespace bench
