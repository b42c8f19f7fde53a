// A 50 MB object from nginx on loopback, read by the storage client with the engine pumping at 60
// frames per second (real frame pacing), beside the curl command line fetching the same object in
// the same run. Reported as MB/s each and their ratio (1 = as fast as curl).
#include "engine/application.hpp"
#include "engine/log.hpp"
#include "nginx_server.hpp"
#include "services/storage/storage_client.hpp"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

namespace {

constexpr std::size_t kObjectBytes = 50u * 1000u * 1000u;
constexpr const char* kContainer = "ulo-android-production-en/bench";
constexpr const char* kKey = "ULO_BENCH_50MB.pck";

struct Bucket {
    std::filesystem::path root;
    std::unique_ptr<servers_test::NginxServer> server;
};

Bucket& bucket() {
    static Bucket b = [] {
        Bucket out;
        out.root = std::filesystem::temp_directory_path() / "ulo_bench_download";
        const auto folder = out.root / kContainer;
        std::filesystem::create_directories(folder);
        const auto file = folder / kKey;
        if (!std::filesystem::exists(file) || std::filesystem::file_size(file) != kObjectBytes) {
            std::string bytes(kObjectBytes, '\0');
            std::mt19937 rng(7);
            for (auto& c : bytes) {
                c = static_cast<char>(rng());
            }
            std::ofstream(file, std::ios::binary)
                .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        }
        out.server = std::make_unique<servers_test::NginxServer>(out.root);
        return out;
    }();
    return b;
}

double g_engineSeconds = 0;
double g_curlSeconds = 0;

void keepBest(double& best, double seconds) {
    if (best == 0 || seconds < best) {
        best = seconds;
    }
}

void BM_StorageClientPumpedAt60Fps(benchmark::State& state) {
    auto& b = bucket();
    engine::Log::setEchoToStderr(false);
    engine::ApplicationConfig config;
    config.logToFile = false;
    config.echoLog = false;
    engine::Application app(config);
    services::storage::Dispatcher::attach(app);
    services::storage::StorageSettings settings;
    settings.endpoint = b.server->url();
    if (const char* ms = std::getenv("ULO_BENCH_PUMP_MS")) {
        settings.pumpBudgetSeconds = std::atof(ms) / 1000.0;
    }
    if (const char* kb = std::getenv("ULO_BENCH_BUFFER_KB")) {
        settings.transferBufferBytes = static_cast<std::size_t>(std::atoi(kb)) * 1024;
    }
    services::storage::StorageClient client({"", "us-east-1"}, settings);
    const auto frame = std::chrono::microseconds(16667);
    for (auto _ : state) {
        bool done = false;
        std::size_t got = 0;
        const auto start = std::chrono::steady_clock::now();
        client.getObjectAsync(kContainer, kKey, [&](const services::storage::GetObjectResult& r) {
            done = true;
            got = r.response ? r.response->responseStream->size() : 0;
        });
        auto next = start;
        int frames = 0;
        while (!done) {
            ++frames;
            app.frame(1.0f / 60.0f);
            next += frame;
            std::this_thread::sleep_until(next);
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (got != kObjectBytes) {
            state.SkipWithError("the object did not arrive whole");
            break;
        }
        state.SetIterationTime(seconds);
        state.counters["frames"] = frames;
        keepBest(g_engineSeconds, seconds);
    }
    state.counters["MB/s"] =
        benchmark::Counter(static_cast<double>(kObjectBytes) / 1e6 * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
    services::storage::Dispatcher::detach();
}

void BM_CurlCommandLine(benchmark::State& state) {
    auto& b = bucket();
    const std::string command = "curl -sf -o /dev/null " + b.server->url() + "/" + kContainer + "/" + kKey;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("curl failed");
            break;
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        keepBest(g_curlSeconds, seconds);
    }
    state.counters["MB/s"] =
        benchmark::Counter(static_cast<double>(kObjectBytes) / 1e6 * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}

BENCHMARK(BM_StorageClientPumpedAt60Fps)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CurlCommandLine)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (!servers_test::NginxServer::available()) {
        std::fprintf(stderr, "nginx is not installed at %s\n", servers_test::NginxServer::kBinary);
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_engineSeconds > 0 && g_curlSeconds > 0) {
        const double mb = static_cast<double>(kObjectBytes) / 1e6;
        std::printf("best of 5: storage client at 60 fps %.1f MB/s, curl %.1f MB/s, throughput ratio %.2f\n",
                    mb / g_engineSeconds, mb / g_curlSeconds, g_curlSeconds / g_engineSeconds);
    }
    bucket().server.reset();
    return 0;
}
