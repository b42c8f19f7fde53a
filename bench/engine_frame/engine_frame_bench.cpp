// The engine's cost per frame for 2,000 objects with one updating component each, beside a bare
// loop that calls the same components' update function through a pointer. The ratio is printed at
// the end.

#include "engine/engine.hpp"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kObjects = 2000;

// The work every update does in both runs: a little arithmetic on the component's own state.
struct Drift {
    float phase = 0;
    float value = 0;
    void step(float dt) {
        phase += dt;
        value = value * 0.99f + phase * 0.01f;
    }
};

class Drifter : public engine::Component {
public:
    Drift drift;
    void update() override { drift.step(engine::Time::deltaTime()); }
};

double g_engineNs = 0;
double g_bareNs = 0;

void EngineFrame(benchmark::State& state) {
    engine::ApplicationConfig config;
    config.logToFile = false;
    config.echoLog = false;
    engine::Application app(config);
    for (int i = 0; i < kObjects; ++i) {
        app.world().createObject("o" + std::to_string(i)).addComponent<Drifter>();
    }
    app.frame(); // starts everything
    for (auto _ : state) {
        app.frame();
    }
    state.counters["objects"] = kObjects;
}

// The same components, the same update function, called through a pointer with no engine around.
void BareLoop(benchmark::State& state) {
    engine::ApplicationConfig config;
    config.logToFile = false;
    config.echoLog = false;
    engine::Application app(config);
    std::vector<engine::Component*> list;
    for (int i = 0; i < kObjects; ++i) {
        list.push_back(&app.world().createObject("o" + std::to_string(i)).addComponent<Drifter>());
    }
    for (auto _ : state) {
        engine::Time::beginFrame(1.0f / 60.0f, 0);
        for (engine::Component* c : list) {
            c->update();
        }
        benchmark::ClobberMemory();
    }
    state.counters["objects"] = kObjects;
}

BENCHMARK(EngineFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BareLoop)->Unit(benchmark::kMicrosecond);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& r : runs) {
            const double ns = r.GetAdjustedRealTime(); // in the run's unit
            if (r.benchmark_name().find("EngineFrame") != std::string::npos) {
                g_engineNs = ns;
            } else if (r.benchmark_name().find("BareLoop") != std::string::npos) {
                g_bareNs = ns;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (g_engineNs > 0 && g_bareNs > 0) {
        std::printf("engine frame / bare loop = %.2f (2,000 updating components)\n", g_engineNs / g_bareNs);
    }
    benchmark::Shutdown();
    return 0;
}
