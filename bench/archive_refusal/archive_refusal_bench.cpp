// The memory it takes to refuse each hostile archive (tests/content/make_hostile_archives.py),
// beside the memory it takes to open the largest real package and bundle of the built bucket.
// Peak is the growth of the resident set (VmHWM over VmRSS before) of a child process that does
// the one open, so libzip's own allocations count too. Aim: no refusal above the real opening.
#include "audio/engine.hpp"
#include "bench_report.hpp"
#include "engine/assets/asset_bundle.hpp"
#include "engine/log.hpp"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const fs::path kBundles = ULO_BUNDLE_CORPUS_DIR;
const fs::path kPackages = ULO_PACKAGE_CORPUS_DIR;
const fs::path kBucket = ULO_BUILT_BUCKET_DIR;

// Base names: registerAll() looks for each one both as a .pck and as a .bundle.
const char* const kHostile[] = {"declares_1gib", "deflate_bomb_1gib", "deflate_bomb_lying",
                                "crc_error",     "size_4gib",         "nul_in_name",
                                "symlink"};

// Returns the number on the line that starts with the field name, colon included. std::stol skips
// the blanks before it and stops at the unit, so "VmRSS:   5120 kB" gives 5120. The answer is -1
// when no line matches.
long statusKiB(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(field, 0) == 0) {
            return std::stol(line.substr(std::string(field).size()));
        }
    }
    return -1;
}

// Runs the open in a child and answers the growth of its resident set, in bytes.
long peakGrowth(const std::function<bool()>& open, bool& opened) {
    // The child has its own copy of memory after the fork, so its result can only come back
    // through a pipe.
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
        return -1;
    }
    // A process's high-water mark does not fall when memory is freed. One child for each open
    // keeps an earlier, larger open from hiding the peak of a later one.
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        // Must be read before the open: it is the baseline that the peak is measured from.
        const long before = statusKiB("VmRSS:");
        const bool ok = open();
        // The kernel's figures are in KiB, so a growth of 3000 becomes 3072000 bytes. Both values
        // travel in one small write, which lets the parent take them with one read.
        long result[2] = {(statusKiB("VmHWM:") - before) * 1024, ok ? 1 : 0};
        const ssize_t written = ::write(pipeFds[1], result, sizeof result);
        ::_exit(written == sizeof result ? 0 : 1);
    }
    ::close(pipeFds[1]);
    long result[2] = {-1, 0};
    // The parent has closed its own write end by now. Otherwise a child that died before writing
    // would leave this read waiting for ever instead of returning 0, which becomes the -1 answer
    // below.
    const ssize_t got = ::read(pipeFds[0], result, sizeof result);
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    opened = got == sizeof result && result[1] == 1;
    return got == sizeof result ? result[0] : -1;
}

bool openPackage(const fs::path& file) {
    audio::EngineConfig config;
    // The sink drops its messages, so a refusal does not clutter the benchmark's output.
    config.logSink = [](audio::LogLevel, std::string_view) {
    };
    audio::Engine engine(config);
    // The package is loaded by its bare name, so its folder has to be made a base path first.
    engine.addBasePath(file.parent_path());
    return engine.loadFilePackage(file.filename().string());
}

bool openBundle(const fs::path& file) {
    return engine::AssetBundle::loadFromFile(file, nullptr) != nullptr;
}

// Finds the biggest .pck, or the biggest file that is neither a .pck nor a .manifest. The path
// stays empty when the bucket folder is missing or holds no match, and measure() turns that into a
// skipped benchmark.
fs::path largestInBucket(bool packages) {
    fs::path best;
    std::uintmax_t size = 0;
    std::error_code ec;
    if (!fs::is_directory(kBucket, ec)) {
        return best;
    }
    for (const auto& e : fs::recursive_directory_iterator(kBucket, ec)) {
        const auto name = e.path().filename().string();
        const bool isPackage = name.ends_with(".pck");
        if (!e.is_regular_file() || name.ends_with(".manifest") || isPackage != packages) {
            continue;
        }
        // Strictly greater, so an empty file is not chosen and the first of two equal files stays.
        if (e.file_size() > size) {
            size = e.file_size();
            best = e.path();
        }
    }
    return best;
}

// Peak growth of the worst refusal and of the largest real opening, for the closing lines.
long g_worstRefusal = 0;
long g_realOpening = 0;

// Takes the peak once in a child, then times the same open in this process. A missing file or an
// unexpected outcome marks the benchmark as failed before anything is recorded, so neither can
// shift the closing figures.
void measure(benchmark::State& state, const fs::path& file, bool package, bool expectOpened) {
    if (file.empty() || !fs::exists(file)) {
        state.SkipWithError("not found (build the content first)");
        return;
    }
    bool opened = false;
    const long peak = peakGrowth([&] { return package ? openPackage(file) : openBundle(file); }, opened);
    if (opened != expectOpened) {
        state.SkipWithError(expectOpened ? "the real archive did not open"
                                         : "the hostile archive was accepted");
        return;
    }
    // The reference picks which of the two totals grows. The largest peak wins, so the real side
    // ends as the larger of the package's and the bundle's peaks.
    long& kept = expectOpened ? g_realOpening : g_worstRefusal;
    kept = std::max(kept, peak);
    for (auto _ : state) {
        benchmark::DoNotOptimize(package ? openPackage(file) : openBundle(file));
    }
    state.counters["file_bytes"] = static_cast<double>(fs::file_size(file));
    state.counters["peak_bytes"] = static_cast<double>(peak);
}

void registerAll() {
    engine::Log::setEchoToStderr(false);
    const fs::path realPackage = largestInBucket(true);
    const fs::path realBundle = largestInBucket(false);
    // The path is captured by value because the benchmark runs after registerAll() has returned
    // and its locals are gone.
    benchmark::RegisterBenchmark("OpenLargestRealPackage", [realPackage](benchmark::State& s) {
        measure(s, realPackage, true, true);
    })->Iterations(3);
    benchmark::RegisterBenchmark("OpenLargestRealBundle", [realBundle](benchmark::State& s) {
        measure(s, realBundle, false, true);
    })->Iterations(3);
    for (const char* name : kHostile) {
        const fs::path package = kPackages / (std::string(name) + ".pck");
        const fs::path bundle = kBundles / (std::string(name) + ".bundle");
        benchmark::RegisterBenchmark((std::string("RefusePackage/") + name).c_str(),
                                     [package](benchmark::State& s) { measure(s, package, true, false); })
            ->Iterations(3);
        benchmark::RegisterBenchmark((std::string("RefuseBundle/") + name).c_str(), [bundle](
                                                                                        benchmark::State& s) {
            measure(s, bundle, false, false);
        })->Iterations(3);
    }
    // These two cases are registered as bundles only, with no .pck counterpart.
    for (const char* name : {"lying_index_size", "index_shorter_than_declared"}) {
        const fs::path bundle = kBundles / (std::string(name) + ".bundle");
        benchmark::RegisterBenchmark((std::string("RefuseBundle/") + name).c_str(), [bundle](
                                                                                        benchmark::State& s) {
            measure(s, bundle, false, false);
        })->Iterations(3);
    }
}

} // namespace

int main(int argc, char** argv) {
    // Has to come before RunSpecifiedBenchmarks(), which runs only what is registered by then.
    registerAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Bytes to megabytes of a million: 52000000 is reported as 52. If no real archive was measured
    // its figure stays 0, and the report prints dashes in place of a ratio.
    bench::report("refusal_peak_memory", static_cast<double>(g_worstRefusal) / 1e6,
                  static_cast<double>(g_realOpening) / 1e6, "MB");
    return 0;
}
