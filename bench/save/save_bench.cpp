// One saving operation (SetTravelStepState: change, serialise the whole record, log, write a
// temporary file, flush, rename) beside writing, flushing and renaming the same bytes directly,
// in the same run and the same folder. The ratio is reported on the last line; aim: <= 1.5.
#include "bench_report.hpp"
#include "core/game_manager.hpp"
#include "engine/log.hpp"
#include "engine/platform.hpp"
#include "median_reporter.hpp"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>

using namespace core;

namespace {

// On the same disk as the build, not a memory file system, so the flush costs what it costs users.
std::filesystem::path benchFolder() {
    static const std::filesystem::path folder = [] {
        auto path = std::filesystem::current_path() / "bench_save_data";
        std::filesystem::create_directories(path);
        return path;
    }();
    return folder;
}

GameManager& preparedManager() {
    engine::Log::setEchoToStderr(false);
    engine::Platform::setPersistentDataPath(benchFolder());
    GameManager::ResetForTests();
    GameManager& g = GameManager::Instance();
    g.init();
    // A record well into use: every travel played, paths of drawings, timer counts.
    for (int t = 0; t < 7; ++t) {
        for (int s = 0; s < 7; ++s) {
            g.SetTravelStepState(t, s, TravelStepState::E_AVAILABLE);
            g.SetTravelStepPlayCount(t, s, 3 + s);
            g.SetTravelStepLastPlayDuration(t, s, 612.25f + static_cast<float>(s));
            g.m_currentSelectedStep = s;
            for (int i = 0; i < 12; ++i) {
                g.addCurrentTravelStepActivityImage(t, "ActivityScreenshots/travel_" + std::to_string(t) +
                                                           "/travelStep_" + std::to_string(s) +
                                                           "/activityImage_" + std::to_string(i) + ".png");
            }
        }
    }
    for (int i = 0; i < 36; ++i) {
        g.IncTimerStepPlayCount(0, i);
    }
    g.SaveTravelData();
    return g;
}

bool writeAndRename(const std::filesystem::path& path, const std::string& bytes) {
    const std::string temp = path.string() + ".direct";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return false;
    }
    const bool written = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return written && synced && std::rename(temp.c_str(), path.c_str()) == 0;
}

void BM_SetTravelStepState(benchmark::State& state) {
    GameManager& g = preparedManager();
    int i = 0;
    for (auto _ : state) {
        g.SetTravelStepState(i % 7, 1 + i % 6,
                             (i & 1) ? TravelStepState::E_LOCKED : TravelStepState::E_AVAILABLE);
        ++i;
        if (i % 4096 == 0) {
            engine::Log::clear();
        }
    }
    state.counters["bytes"] = static_cast<double>(engine::recordToText(g.GetSaveContext()).size());
}

void BM_WriteAndRenameSameBytes(benchmark::State& state) {
    GameManager& g = preparedManager();
    const std::string bytes = engine::recordToText(g.GetSaveContext());
    const auto path = benchFolder() / "Direct.json";
    for (auto _ : state) {
        if (!writeAndRename(path, bytes)) {
            state.SkipWithError("direct write failed");
            break;
        }
    }
}

BENCHMARK(BM_SetTravelStepState)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(0.4)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_WriteAndRenameSameBytes)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(0.4)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    bench::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // Medians of five repetitions; aim <= 1.5.
    bench::report("save", reporter.median("BM_SetTravelStepState"),
                  reporter.median("BM_WriteAndRenameSameBytes"), "us");
    std::error_code ec;
    std::filesystem::remove_all(benchFolder(), ec);
    return 0;
}
