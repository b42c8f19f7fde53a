// Opening a 70 MB asset bundle (a scene and 35 pictures of 2 MB, the file in the page cache)
// beside a plain read() of the same file into a fresh buffer, in the same run. Milliseconds,
// the median of the runs; aim: within 1.5 of the plain read.
#include "bench_report.hpp"
#include "engine/assets/asset_bundle.hpp"
#include "engine/assets/bundle_writer.hpp"
#include "engine/log.hpp"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// 35 pictures of 2000000 bytes make the 70 MB.
constexpr int kPictures = 35;
constexpr std::size_t kPictureBytes = 2'000'000;

// Writes the bundle on the first call and hands out the same path afterwards, so both benchmarks
// open one file.
const std::filesystem::path& bundlePath() {
    static const std::filesystem::path path = [] {
        auto p = std::filesystem::temp_directory_path() / "ulo_bench_bundle_open.bundle";
        engine::BundleWriter writer("bench");
        writer.addScene("Bench", R"({"objects": []})");
        // A fixed seed gives the same pictures on every run, and random bytes leave a compressor
        // nothing to gain.
        std::mt19937 rng(11);
        for (int i = 0; i < kPictures; ++i) {
            std::string bytes(kPictureBytes, '\0');
            for (auto& c : bytes) {
                c = static_cast<char>(rng());
            }
            writer.addPicture("picture_" + std::to_string(i), std::move(bytes));
        }
        std::string why;
        if (!writer.write(p, &why)) {
            // Neither benchmark can run without the file, so the whole program stops here.
            std::fprintf(stderr, "cannot write the bundle: %s\n", why.c_str());
            std::exit(1);
        }
        return p;
    }();
    return path;
}

std::vector<double> g_openMs, g_readMs;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void BM_OpenBundle(benchmark::State& state) {
    engine::Log::setEchoToStderr(false);
    // Fetched before the loop, so writing the bundle is not part of a timed open.
    const auto& path = bundlePath();
    // 70 MB is above the default file limit (64 MiB); the limit is policy, not what opening costs.
    engine::BundleLimits limits;
    // 128 MiB is 134217728 bytes, comfortably above the 70 MB file.
    limits.maxFileBytes = std::uint64_t{128} << 20;
    for (auto _ : state) {
        const auto start = Clock::now();
        auto bundle = engine::AssetBundle::loadFromFile(path, nullptr, limits);
        // Taken before the reset below, so releasing the bundle is not counted as part of opening
        // it.
        const double ms = millisecondsSince(start);
        if (!bundle) {
            state.SkipWithError("the bundle was refused");
            break;
        }
        bundle.reset();
        g_openMs.push_back(ms);
    }
}

// The yardstick for BM_OpenBundle: opening, sizing, allocating, reading and closing all fall
// inside the timed span.
void BM_PlainRead(benchmark::State& state) {
    const auto& path = bundlePath();
    for (auto _ : state) {
        const auto start = Clock::now();
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st {};
        if (fd < 0 || ::fstat(fd, &st) != 0) {
            state.SkipWithError("cannot open the bundle");
            break;
        }
        const auto size = static_cast<std::size_t>(st.st_size);
        // new char[size] leaves the memory uninitialised. std::make_unique would fill it with
        // zeros first and add a pass over 70 MB to the plain read.
        std::unique_ptr<char[]> buffer(new char[size]);
        std::size_t got = 0;
        // One read() may return less than asked for, so it goes on from where the last one
        // stopped.
        while (got < size) {
            const ssize_t n = ::read(fd, buffer.get() + got, size - got);
            // An error and an early end of file both leave `got` short, which the check after the
            // timing reports.
            if (n <= 0) {
                break;
            }
            got += static_cast<std::size_t>(n);
        }
        ::close(fd);
        benchmark::DoNotOptimize(buffer.get());
        // Read while the buffer is still alive, so freeing it is left out here too.
        const double ms = millisecondsSince(start);
        if (got != size) {
            state.SkipWithError("short read");
            break;
        }
        g_readMs.push_back(ms);
    }
}

// Seven iterations each, so a full run's median is the fourth value in order.
BENCHMARK(BM_OpenBundle)->Iterations(7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRead)->Iterations(7)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    bench::report("bundle_open_70mb", bench::median(g_openMs), bench::median(g_readMs), "ms");
    // Only after both benchmarks are done, since they share this file.
    std::filesystem::remove(bundlePath());
    return 0;
}
