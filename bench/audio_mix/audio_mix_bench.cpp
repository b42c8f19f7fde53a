// 32 streaming Vorbis voices mixed by the engine (headless, so the figure is pure CPU), beside
// the honest floor, a bare ov_read_float decode of the same 32 streams summed into one buffer,
// and beside `sox -m` mixing the same 32 files to a null output, in the same run. Reported as CPU
// seconds per second of audio (the median of five runs) and their ratios (below 1: we are faster).
#include "audio/content_writer.hpp"
#include "audio/engine.hpp"
#include "bench_report.hpp"
#include "demo_content.hpp"
#include "tone_encoder.hpp"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <vorbis/vorbisfile.h>

namespace {

constexpr int kVoices = 32;
constexpr double kSeconds = 10.0;

// User and system time together, for this process or for its finished children, depending on
// `who`. With 1 s + 250000 us of user time and 50000 us of system time the result is 1.3. Callers
// take the difference of two readings, since the counters run from the start of the process.
double cpuSeconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Content {
    std::filesystem::path folder;
    std::string soxCommand;
    std::vector<std::vector<std::uint8_t>> voices; // the encoded stream of each voice
};

// Eight different pieces (tones over a noise bed, so the decoder has real work), each used by four
// voices; 32 files on disk for sox.
const Content& content() {
    // Built on the first call and shared afterwards, so the three contenders read the same streams
    // and the encoding is paid for once.
    static const Content c = [] {
        Content out;
        out.folder = std::filesystem::temp_directory_path() / "ulo_bench_audio_mix";
        std::filesystem::create_directories(out.folder);
        audio::BankWriter bank;
        audio::PackageWriter package;
        std::vector<audio::BankWriter::Action> actions;
        std::vector<std::vector<std::uint8_t>> pieces;
        for (int i = 0; i < 8; ++i) {
            // The seed and both pitches change with i, which makes the eight pieces differ: the
            // sine goes from 180 to 460 Hz and the bell from 500 to 990 Hz.
            audio_demo::Samples s = audio_demo::wind(kSeconds, 0.1, static_cast<std::uint32_t>(i + 1));
            audio_demo::mixInto(s, audio_demo::sine(180.0 + 40.0 * i, kSeconds, 0.1));
            audio_demo::mixInto(s, audio_demo::bell(500.0 + 70.0 * i, kSeconds, 0.2));
            pieces.push_back(audio_demo::encodeOgg(s));
        }
        out.soxCommand = "sox -m";
        for (int v = 0; v < kVoices; ++v) {
            std::string name = "voice_" + std::to_string(v) + ".ogg";
            // Voices 0, 8, 16 and 24 share piece 0, and so on round the eight.
            const auto& bytes = pieces[static_cast<std::size_t>(v % 8)];
            // The same bytes go three ways: to a file for sox, to memory for the bare decode and
            // into the package for the engine.
            std::ofstream(out.folder / name, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()),
                       static_cast<std::streamsize>(bytes.size()));
            out.voices.push_back(bytes);
            package.add(name, bytes);
            bank.sound("Voice" + std::to_string(v), name, "music", false, -30.0);
            actions.emplace_back("play", "Voice" + std::to_string(v));
            out.soxCommand += " '" + (out.folder / name).string() + "'";
        }
        // A real null sink: with "-n" and "-q" sox can skip the decoding altogether.
        out.soxCommand += " -t f32 /dev/null 2>/dev/null";
        // One event carries all 32 play actions, so a single post starts every voice.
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
    // Read before the engine exists and again after the inner scope has destroyed it, so the
    // figure covers construction, loading and teardown as well as mixing.
    double before = cpuSeconds(RUSAGE_SELF);
    {
        audio::Engine engine(config);
        engine.addBasePath(c.folder);
        engine.loadFilePackage("Bench.pck");
        engine.loadBank("Bench.bnk");
        engine.postEvent("Play_All", 1);
        // Time is advanced by hand in steps of a sixtieth of a second, with no waiting, until the
        // ten seconds are covered.
        for (double t = 0.0; t < kSeconds; t += 1.0 / 60.0) {
            engine.advance(1.0 / 60.0);
            engine.deliverCallbacks();
        }
    }
    return (cpuSeconds(RUSAGE_SELF) - before) / kSeconds;
}

double soxCpuPerAudioSecond() {
    // Child usage counts only children that have ended and been waited for. std::system() waits
    // for the shell, so sox's time is in the second reading.
    double before = cpuSeconds(RUSAGE_CHILDREN);
    if (std::system(content().soxCommand.c_str()) != 0) {
        // A failed command gives a negative figure. If the median ends up negative,
        // bench::report() prints dashes for the measure.
        return -1.0;
    }
    return (cpuSeconds(RUSAGE_CHILDREN) - before) / kSeconds;
}

// libvorbisfile reading an encoded stream from memory.
struct MemoryStream {
    const std::vector<std::uint8_t>* bytes = nullptr;
    // Offset of the next unread byte; it does not pass the end of `bytes`.
    std::size_t at = 0;
};

// Follows fread: copies what is left, up to the amount asked for, and returns the number of whole
// items, with 0 at the end. Asked for 8500 items of one byte with 3000 left, it returns 3000.
std::size_t readStream(void* out, std::size_t size, std::size_t count, void* source) {
    auto* s = static_cast<MemoryStream*>(source);
    const std::size_t n = std::min(size * count, s->bytes->size() - s->at);
    std::memcpy(out, s->bytes->data() + s->at, n);
    s->at += n;
    return size == 0 ? 0 : n / size;
}

double bareDecodeCpuPerAudioSecond() {
    const Content& c = content();
    constexpr int kBlock = 1024;
    const double before = cpuSeconds(RUSAGE_SELF);
    // Both vectors get their full size up front. Each decoder keeps a pointer to its MemoryStream,
    // which growing the vector would leave dangling.
    std::vector<MemoryStream> streams(c.voices.size());
    std::vector<OggVorbis_File> files(c.voices.size());
    // Without a seek callback vorbisfile treats the source as a plain forward stream, and without
    // a close callback it leaves the source to its owner.
    const ov_callbacks callbacks{&readStream, nullptr, nullptr, nullptr};
    for (std::size_t v = 0; v < c.voices.size(); ++v) {
        streams[v].bytes = &c.voices[v];
        if (ov_open_callbacks(&streams[v], &files[v], nullptr, 0, callbacks) != 0) {
            return -1.0;
        }
    }
    std::vector<float> mix(kBlock * 2);
    bool any = true;
    // Each pass mixes one block of up to 1024 frames from every stream. The loop ends after a pass
    // in which no stream gave a frame.
    while (any) {
        any = false;
        std::fill(mix.begin(), mix.end(), 0.0f);
        for (auto& f : files) {
            int got = 0;
            // ov_read_float() may return fewer frames than asked for, so it is called until the
            // block is full or the stream stops.
            while (got < kBlock) {
                float** pcm = nullptr;
                int section = 0;
                const long n = ov_read_float(&f, &pcm, kBlock - got, &section);
                // 0 is the end of the stream and a negative value an error; either ends this
                // stream's share of the block.
                if (n <= 0) {
                    break;
                }
                // Asked again after each read, for the section now being decoded, because chained
                // Vorbis streams may change their channel count.
                const int channels = ov_info(&f, -1)->channels;
                for (long i = 0; i < n; ++i) {
                    // Interleaved stereo: with 100 frames already in and i at 3, the left sample
                    // goes to 206 and the right to 207. A mono stream adds its one channel to both
                    // sides.
                    mix[static_cast<std::size_t>(2 * (got + i))] += pcm[0][i];
                    mix[static_cast<std::size_t>(2 * (got + i) + 1)] += pcm[channels > 1 ? 1 : 0][i];
                }
                got += static_cast<int>(n);
            }
            any = any || got > 0;
        }
        // Nothing else reads the sum, so this keeps the compiler from dropping the work.
        benchmark::DoNotOptimize(mix.data());
    }
    for (auto& f : files) {
        ov_clear(&f);
    }
    return (cpuSeconds(RUSAGE_SELF) - before) / kSeconds;
}

std::vector<double> g_engine, g_bare, g_sox;

void BM_Mix32VorbisVoices(benchmark::State& state) {
    // Builds the content before the loop, so that encoding it falls outside the timed iterations.
    content();
    // The three contenders take turns within each iteration, so a slow spell of the machine tends
    // to touch all of them.
    for (auto _ : state) {
        g_engine.push_back(engineCpuPerAudioSecond());
        g_bare.push_back(bareDecodeCpuPerAudioSecond());
        g_sox.push_back(soxCpuPerAudioSecond());
    }
    state.counters["engine_cpu_s_per_audio_s"] = bench::median(g_engine);
    state.counters["bare_decode_cpu_s_per_audio_s"] = bench::median(g_bare);
    state.counters["sox_cpu_s_per_audio_s"] = bench::median(g_sox);
}
// The count is fixed, so each list gets five values and its median is the third in order.
BENCHMARK(BM_Mix32VorbisVoices)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    bench::report("mix_vs_bare_decode", bench::median(g_engine), bench::median(g_bare), "cpu_s/audio_s");
    bench::report("mix_vs_sox", bench::median(g_engine), bench::median(g_sox), "cpu_s/audio_s");
    return 0;
}
