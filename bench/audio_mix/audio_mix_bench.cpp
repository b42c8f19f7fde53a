// 32 streaming Vorbis voices mixed by the engine (headless, so the figure is pure CPU), beside
// `sox -m` mixing the same 32 files to a null output, in the same run. Reported as CPU seconds
// per second of audio, and their ratio (below 1: the engine is faster).
#include "audio/content_writer.hpp"
#include "audio/engine.hpp"
#include "demo_content.hpp"
#include "tone_encoder.hpp"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>

namespace {

constexpr int kVoices = 32;
constexpr double kSeconds = 10.0;

double cpuSeconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Content {
    std::filesystem::path folder;
    std::string soxCommand;
};

// Eight different pieces (tones over a noise bed, so the decoder has real work), each used by four
// voices; 32 files on disk for sox.
const Content& content() {
    static const Content c = [] {
        Content out;
        out.folder = std::filesystem::temp_directory_path() / "ulo_bench_audio_mix";
        std::filesystem::create_directories(out.folder);
        audio::BankWriter bank;
        audio::PackageWriter package;
        std::vector<audio::BankWriter::Action> actions;
        std::vector<std::vector<std::uint8_t>> pieces;
        for (int i = 0; i < 8; ++i) {
            audio_demo::Samples s = audio_demo::wind(kSeconds, 0.1, static_cast<std::uint32_t>(i + 1));
            audio_demo::mixInto(s, audio_demo::sine(180.0 + 40.0 * i, kSeconds, 0.1));
            audio_demo::mixInto(s, audio_demo::bell(500.0 + 70.0 * i, kSeconds, 0.2));
            pieces.push_back(audio_demo::encodeOgg(s));
        }
        out.soxCommand = "sox -m";
        for (int v = 0; v < kVoices; ++v) {
            std::string name = "voice_" + std::to_string(v) + ".ogg";
            const auto& bytes = pieces[static_cast<std::size_t>(v % 8)];
            std::ofstream(out.folder / name, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()),
                       static_cast<std::streamsize>(bytes.size()));
            package.add(name, bytes);
            bank.sound("Voice" + std::to_string(v), name, "music", false, -30.0);
            actions.emplace_back("play", "Voice" + std::to_string(v));
            out.soxCommand += " '" + (out.folder / name).string() + "'";
        }
        // A real null sink: with "-n" and "-q" sox can skip the decoding altogether.
        out.soxCommand += " -t f32 /dev/null 2>/dev/null";
        bank.event("Play_All", actions);
        package.add("Bench.bnk", bank.text());
        std::string error;
        package.write(out.folder / "Bench.pck", error);
        return out;
    }();
    return c;
}

double engineCpuPerAudioSecond() {
    const Content& c = content();
    audio::EngineConfig config;
    config.logSink = [](audio::LogLevel, std::string_view) {
    };
    double before = cpuSeconds(RUSAGE_SELF);
    {
        audio::Engine engine(config);
        engine.addBasePath(c.folder);
        engine.loadFilePackage("Bench.pck");
        engine.loadBank("Bench.bnk");
        engine.postEvent("Play_All", 1);
        for (double t = 0.0; t < kSeconds; t += 1.0 / 60.0) {
            engine.advance(1.0 / 60.0);
            engine.deliverCallbacks();
        }
    }
    return (cpuSeconds(RUSAGE_SELF) - before) / kSeconds;
}

double soxCpuPerAudioSecond() {
    double before = cpuSeconds(RUSAGE_CHILDREN);
    if (std::system(content().soxCommand.c_str()) != 0) {
        return -1.0;
    }
    return (cpuSeconds(RUSAGE_CHILDREN) - before) / kSeconds;
}

void BM_Mix32VorbisVoicesBesideSox(benchmark::State& state) {
    content();
    double engine = 0.0;
    double sox = 0.0;
    for (auto _ : state) {
        engine += engineCpuPerAudioSecond();
        sox += soxCpuPerAudioSecond();
    }
    double n = static_cast<double>(state.iterations());
    state.counters["engine_cpu_s_per_audio_s"] = engine / n;
    state.counters["sox_cpu_s_per_audio_s"] = sox / n;
    state.counters["engine_to_sox_ratio"] = sox > 0.0 ? engine / sox : 0.0;
}
BENCHMARK(BM_Mix32VorbisVoicesBesideSox)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_EngineMix32VorbisVoices(benchmark::State& state) {
    content();
    double engine = 0.0;
    for (auto _ : state) {
        engine += engineCpuPerAudioSecond();
    }
    state.counters["engine_cpu_s_per_audio_s"] = engine / static_cast<double>(state.iterations());
}
BENCHMARK(BM_EngineMix32VorbisVoices)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
