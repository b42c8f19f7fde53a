// The engine's cost per frame for 2,000 objects with one updating component each, beside a bare
// loop that calls the same components' update function through a pointer. The ratio is printed at
// the end.

#include "bench_report.hpp"
#include "engine/engine.hpp"
#include "median_reporter.hpp"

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

BENCHMARK(EngineFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BareLoop)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    bench::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // 2,000 updating components; the median of five repetitions each.
    bench::report("engine_frame", reporter.median("EngineFrame"), reporter.median("BareLoop"), "us/frame");
    return 0;
}
