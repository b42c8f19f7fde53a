// The first travel's drawing activity, headless on the software renderer, drawing every frame at
// 540 x 960 and at 1080 x 1920: the median frame while a finger draws in the sand tray and the
// longest frame from the validation tap until the drawing is stored, each beside the median frame
// of the same scene with nobody drawing. Frame times are wall-clock times of whole frames.

#include "bench_report.hpp"
#include "core/game_manager.hpp"
#include "engine/engine.hpp"
#include "engine/input.hpp"
#include "headless_bench.hpp"
#include "journal/activity_scene.hpp"

#include <SDL.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int kFrames = 240;
constexpr int kValidations = 5;

double timedFrame(bench::HeadlessBench& run) {
    return run.timeFrames(1, 1.0f / 60).front();
}

struct Figures {
    double idle = 0, drawing = 0, validationLongest = 0;
};

bool measure(int width, int height, Figures& out) {
    bench::HeadlessBench run({.name = "activity",
                              .width = width,
                              .height = height,
                              .audio = bench::HeadlessBenchConfig::Audio::Headless,
                              // A window's frames never wait for the encoding worker.
                              .framesWaitForWorkers = false});
    core::GameManager::Instance().m_currentSelectedStep = 0;
    if (!run.ready() || !run.selectTravel(0) || !run.open("ActivityScene", 30, 1.0f / 60)) {
        return false;
    }
    engine::Application& app = run.app();
    auto* controller = app.world().find("ActivityController");
    auto* scene = controller ? controller->getComponent<journal::ActivityScene>() : nullptr;
    if (!scene) {
        std::fprintf(stderr, "the activity scene did not open\n");
        return false;
    }
    std::vector<double> idle, drawing, validation;
    idle = run.timeFrames(kFrames, 1.0f / 60);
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
        drawing.push_back(timedFrame(run));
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
            validation.push_back(timedFrame(run));
        }
        // Stay in the scene for the next validation (the stored one asked for the journal), once
        // its fade-in is over, as the scene was when the median was taken.
        app.scenes().loadScene("ActivityScene");
        run.timeFrames(30, 1.0f / 60);
        controller = app.world().find("ActivityController");
        scene = controller ? controller->getComponent<journal::ActivityScene>() : nullptr;
        if (!scene) {
            return false;
        }
    }
    out.idle = bench::median(idle);
    out.drawing = bench::median(drawing);
    out.validationLongest = *std::max_element(validation.begin(), validation.end());
    return true;
}

} // namespace

int main() {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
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
