// A 50 MB object from nginx on loopback, read by the storage client while the engine runs frames at
// 60 per second (real pacing, frames never waiting for the transfer thread, as in a window), beside
// the curl command line writing the same object to a file and syncing it, in the same run:
//   download_to_memory    the client's read into memory
//   download_and_write    the application's flow: the read written to the file as it arrives
//                         (temporary name, synced, renamed), as the package downloads do
//   frame_during_download the longest frame while that runs, beside the longest idle frame
// Throughputs in MB/s (ratio: higher is better), frames in ms (aim: within 2 ms of idle).
#include "bench_report.hpp"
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

using Clock = std::chrono::steady_clock;

constexpr std::size_t kObjectBytes = 50u * 1000u * 1000u;
constexpr double kMegabytes = static_cast<double>(kObjectBytes) / 1e6;
constexpr const char* kContainer = "ulo-android-production-en/bench";
constexpr const char* kKey = "ULO_BENCH_50MB.pck";

struct Bucket {
    std::filesystem::path root;
    std::filesystem::path target; // where both sides write the object
    std::unique_ptr<servers_test::NginxServer> server;
};

Bucket& bucket() {
    static Bucket b = [] {
        Bucket out;
        out.root = std::filesystem::temp_directory_path() / "ulo_bench_download";
        out.target = std::filesystem::temp_directory_path() / "ulo_bench_download_target.pck";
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

std::vector<double> g_memoryMBs, g_writtenMBs, g_curlMBs, g_longestFrameMs, g_idleFrameMs;

double seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

struct Client {
    Client() {
        engine::Log::setEchoToStderr(false);
        config.logToFile = false;
        config.echoLog = false;
        config.framesWaitForWorkers = false; // as in a window: no frame waits for the transfers
        app = std::make_unique<engine::Application>(config);
        services::storage::Dispatcher::attach(*app);
        services::storage::StorageSettings settings;
        settings.endpoint = bucket().server->url();
        client = std::make_unique<services::storage::StorageClient>(
            services::storage::AnonymousIdentityCredentials{"", "us-east-1"}, settings);
    }
    ~Client() { services::storage::Dispatcher::detach(); }

    // Frames at 60 per second until `done`; returns the longest frame's work in seconds.
    template <typename Done>
    double runFrames(Done done, int atLeast = 0) {
        const auto frame = std::chrono::microseconds(16667);
        auto next = Clock::now();
        double longest = 0;
        for (int n = 0; !done() || n < atLeast; ++n) {
            const auto start = Clock::now();
            app->frame(1.0f / 60.0f);
            longest = std::max(longest, seconds(start));
            next += frame;
            std::this_thread::sleep_until(next);
        }
        return longest;
    }

    engine::ApplicationConfig config;
    std::unique_ptr<engine::Application> app;
    std::unique_ptr<services::storage::StorageClient> client;
};

void BM_StorageClientAt60Fps(benchmark::State& state) {
    Client c;
    for (auto _ : state) {
        g_idleFrameMs.push_back(1000 * c.runFrames([] { return true; }, 60));
        std::shared_ptr<std::string> body;
        bool done = false;
        auto start = Clock::now();
        c.client->getObjectAsync(kContainer, kKey, [&](const services::storage::GetObjectResult& r) {
            done = true;
            body = r.response ? r.response->responseStream : nullptr;
        });
        c.runFrames([&] { return done; });
        const double read = seconds(start);
        if (!body || body->size() != kObjectBytes) {
            state.SkipWithError("the object did not arrive whole");
            break;
        }
        body.reset();
        bool written = false;
        done = false;
        start = Clock::now();
        c.client->getObjectToFileAsync(kContainer, kKey, bucket().target,
                                       [&](const services::storage::GetObjectResult& r) {
                                           done = true;
                                           written = r.response != nullptr;
                                       });
        const double longest = c.runFrames([&] { return done; });
        const double flow = seconds(start);
        if (!written || std::filesystem::file_size(bucket().target) != kObjectBytes) {
            state.SkipWithError("the object was not written whole");
            break;
        }
        state.SetIterationTime(flow);
        g_memoryMBs.push_back(kMegabytes / read);
        g_writtenMBs.push_back(kMegabytes / flow);
        g_longestFrameMs.push_back(1000 * longest);
    }
}

void BM_CurlToFileAndSync(benchmark::State& state) {
    auto& b = bucket();
    const std::string target = b.target.string();
    const std::string command = "curl -sf -o '" + target + "' " + b.server->url() + "/" + kContainer + "/" +
                                kKey + " && sync '" + target + "'";
    for (auto _ : state) {
        const auto start = Clock::now();
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("curl failed");
            break;
        }
        const double s = seconds(start);
        state.SetIterationTime(s);
        g_curlMBs.push_back(kMegabytes / s);
    }
}

BENCHMARK(BM_StorageClientAt60Fps)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CurlToFileAndSync)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (!servers_test::NginxServer::available()) {
        std::fprintf(stderr, "nginx is not installed at %s\n", servers_test::NginxServer::kBinary);
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const double curl = bench::median(g_curlMBs);
    bench::report("download_to_memory", bench::median(g_memoryMBs), curl, "MB/s");
    bench::report("download_and_write", bench::median(g_writtenMBs), curl, "MB/s");
    bench::report("frame_during_download", bench::median(g_longestFrameMs), bench::median(g_idleFrameMs),
                  "ms");
    std::filesystem::remove(bucket().target);
    bucket().server.reset();
    return 0;
}
