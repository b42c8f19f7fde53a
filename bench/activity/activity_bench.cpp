// The first travel's drawing activity, headless on the software renderer, drawing every frame at
// 540 x 960 and at 1080 x 1920: the median frame while a finger draws in the sand tray and the
// longest frame from the validation tap until the drawing is stored, each beside the median frame
// of the same scene with nobody drawing. Frame times are wall-clock times of whole frames.

#include "bench_report.hpp"
#include "content/dlc_manager.hpp"
#include "core/game_manager.hpp"
#include "core/travels.hpp"
#include "engine/engine.hpp"
#include "engine/input.hpp"
#include "engine/render/display.hpp"
#include "engine/ui/presentation_types.hpp"
#include "journal/activity_scene.hpp"
#include "journal/journal_types.hpp"
#include "mechanisms/mechanisms_types.hpp"
#include "meditation/meditation_types.hpp"
#include "services/sound.hpp"
#include "settings/settings_types.hpp"
#include "shell/shell_types.hpp"

#include <SDL.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
constexpr int kFrames = 240;
constexpr int kValidations = 5;

bool putFirstHalf(const fs::path& data) {
    const std::string id(core::TravelIdentifier(0));
    const fs::path from = fs::path(ULO_BUILT_ROOT) / "bucket" / "ulo-android-production-en" / id;
    std::error_code ec;
    fs::create_directories(data / id, ec);
    for (const char* f :
         {"ULO_TRAVEL_1_AMORCE_EN.pck", "ulo_travel_1_amorce_en", "ulo_travel_1_amorce_en.manifest"}) {
        fs::copy_file(from / f, data / id / f, fs::copy_options::overwrite_existing, ec);
        if (ec) {
            std::fprintf(stderr, "cannot copy %s: %s (build the content first)\n", f, ec.message().c_str());
            return false;
        }
    }
    return true;
}

double timedFrame(engine::Application& app) {
    const auto start = std::chrono::steady_clock::now();
    app.frame(1.0f / 60);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

struct Figures {
    double idle = 0, drawing = 0, validationLongest = 0;
};

bool measure(int width, int height, Figures& out) {
    const fs::path data = fs::temp_directory_path() / ("ulo-bench-activity-" + std::to_string(getpid()));
    std::error_code ec;
    fs::remove_all(data, ec);
    fs::create_directories(data);
    if (!putFirstHalf(data)) {
        return false;
    }
    engine::ApplicationConfig config;
    config.headless = true;
    config.dataFolder = data;
    config.contentFolder = fs::path(ULO_BUILT_ROOT) / "content";
    config.logToFile = false;
    config.echoLog = false;
    engine::Application app(config);
    engine::DisplayConfig displayConfig;
    displayConfig.width = width;
    displayConfig.height = height;
    displayConfig.preferHardware = false;
    displayConfig.vsync = false;
    displayConfig.renderEveryFrame = true;
    auto display = std::make_unique<engine::Display>(app, displayConfig);
    audio::EngineConfig audioConfig;
    audioConfig.logSink = [](audio::LogLevel, std::string_view) {
    };
    audio::Engine sound(audioConfig);
    services::SoundInstallation installed(app, sound);
    auto& game = core::GameManager::Instance();
    game.init();
    game.m_currentSelectedTravel = 0;
    game.m_currentSelectedTravelId = std::string(core::TravelIdentifier(0));
    game.m_currentSelectedStep = 0;
    auto& dlc = content::DLCManager::Instance();
    dlc.init();
    dlc.CheckLocalAmorceDlcData(game.m_currentSelectedTravelId);
    dlc.LoadSoundAmorce(game.m_currentSelectedTravelId);
    app.scenes().loadScene("ActivityScene");
    for (int i = 0; i < 30; ++i) {
        app.frame(1.0f / 60);
    }
    auto* controller = app.world().find("ActivityController");
    auto* scene = controller ? controller->getComponent<journal::ActivityScene>() : nullptr;
    if (!scene) {
        std::fprintf(stderr, "the activity scene did not open\n");
        return false;
    }
    std::vector<double> idle, drawing, validation;
    for (int i = 0; i < kFrames; ++i) {
        idle.push_back(timedFrame(app));
    }
    // A slow spiral over the tray, one move a frame (several stamps a frame where it is fast).
    const float cx = static_cast<float>(width) / 2, cy = static_cast<float>(height) * 0.53f;
    auto at = [&](int i) {
        const float t = static_cast<float>(i) / kFrames;
        const float r = static_cast<float>(width) * (0.05f + 0.3f * t);
        return engine::Vec2{cx + r * std::cos(t * 25), cy + r * std::sin(t * 25)};
    };
    engine::Input::touchDown(0, at(0));
    for (int i = 1; i <= kFrames; ++i) {
        engine::Input::touchMove(0, at(i));
        drawing.push_back(timedFrame(app));
    }
    engine::Input::touchUp(0, at(kFrames));
    app.frame(1.0f / 60);
    for (int v = 0; v < kValidations; ++v) {
        // The tap's frame includes the capture; then every frame until the file is recorded.
        const auto start = std::chrono::steady_clock::now();
        scene->OnValidationBtn();
        app.frame(1.0f / 60);
        validation.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        while (scene->isStoring()) {
            validation.push_back(timedFrame(app));
        }
        // Stay in the scene for the next validation (the stored one asked for the journal).
        app.scenes().loadScene("ActivityScene");
        app.frame(1.0f / 60);
        controller = app.world().find("ActivityController");
        scene = controller ? controller->getComponent<journal::ActivityScene>() : nullptr;
        if (!scene) {
            return false;
        }
    }
    out.idle = bench::median(idle);
    out.drawing = bench::median(drawing);
    out.validationLongest = *std::max_element(validation.begin(), validation.end());
    display.reset();
    content::DLCManager::ResetForTests();
    core::GameManager::ResetForTests();
    fs::remove_all(data, ec);
    return true;
}

} // namespace

int main() {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    engine::registerPresentationTypes();
    settings::registerSettingsTypes();
    shell::registerShellTypes();
    mechanisms::registerMechanismsTypes();
    meditation::registerMeditationTypes();
    journal::registerJournalTypes();
    const struct {
        int w, h;
        const char* drawing;
        const char* validation;
    } sizes[] = {{540, 960, "drawing_frame_540x960", "validation_longest_frame_540x960"},
                 {1080, 1920, "drawing_frame_1080x1920", "validation_longest_frame_1080x1920"}};
    for (const auto& s : sizes) {
        Figures f;
        if (!measure(s.w, s.h, f)) {
            return 1;
        }
        bench::report(s.drawing, f.drawing, f.idle, "ms");
        bench::report(s.validation, f.validationLongest, f.idle, "ms");
    }
    return 0;
}
