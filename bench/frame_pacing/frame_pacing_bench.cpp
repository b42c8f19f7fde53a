// The work of the frame loop on the real clock at the frame rates scenes set: 60 (the loading
// scene), 30 (after the veil is dismissed) and 10 (under the veil). Each frame runs one update of
// a component that does a fixed piece of work and one render hook; the figures are frames, and
// processor time, per wall-clock second. Medians of five runs of 0.6 s each.

#include "bench_report.hpp"
#include "engine/engine.hpp"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>

namespace {

volatile double g_sink = 0;

// Stands for a scene's per-frame work.
class Busy : public engine::Component {
public:
    int updates = 0;
    void update() override {
        double x = 0;
        for (int i = 0; i < 400000; ++i) {
            x += std::sqrt(static_cast<double>(i));
        }
        g_sink = x;
        ++updates;
    }
};

double processSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Figures {
    double framesPerSecond;
    double cpuPerSecond; // processor seconds per wall second
};

Figures run(engine::Application& app, int fps) {
    auto& holder = app.world().createObject("Busy");
    auto& busy = holder.addComponent<Busy>();
    int renders = 0;
    const engine::ScopedSubscription hook(app.addHook(engine::FrameStage::Render, [&](float) { ++renders; }));
    engine::Platform::setTargetFrameRate(fps);
    app.frame(); // starts the component
    const int updatesBefore = busy.updates;
    renders = 0;
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = processSeconds();
    double wall = 0;
    while (wall < 0.6) {
        app.frame();
        wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double cpu = processSeconds() - cpuStart;
    const int updates = busy.updates - updatesBefore;
    app.world().destroyImmediate(holder);
    if (updates != renders) {
        std::fprintf(stderr, "updates %d and renders %d differ\n", updates, renders);
    }
    return {updates / wall, cpu / wall};
}

} // namespace

int main() {
    const auto folder = std::filesystem::temp_directory_path() / "ulo-bench-frame-pacing";
    engine::ApplicationConfig config;
    config.headless = false; // the real clock, paced as in a window
    config.dataFolder = folder;
    config.logToFile = false;
    config.echoLog = false;
    engine::Application app(config);
    std::vector<double> frames[3], cpu[3];
    const int rates[3] = {60, 30, 10};
    for (int r = 0; r < 5; ++r) {
        for (int i = 0; i < 3; ++i) {
            const Figures f = run(app, rates[i]);
            frames[i].push_back(f.framesPerSecond);
            cpu[i].push_back(f.cpuPerSecond);
        }
    }
    for (int i = 0; i < 3; ++i) {
        std::printf("target %2d fps: %.1f frames/s, %.4f processor s per s\n", rates[i],
                    bench::median(frames[i]), bench::median(cpu[i]));
    }
    // The veil against the loading scene's rate and against the rate after a dismissal.
    bench::report("veil_frames_vs_60", bench::median(frames[2]), bench::median(frames[0]), "frames/s");
    bench::report("veil_cpu_vs_60", bench::median(cpu[2]), bench::median(cpu[0]), "cpu-s/s");
    bench::report("veil_cpu_vs_30", bench::median(cpu[2]), bench::median(cpu[1]), "cpu-s/s");
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return 0;
}
