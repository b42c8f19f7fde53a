// A whole forty-minute guided meditation (the first travel's first step), headless and as fast as
// the machine allows: once drawing every frame at 1080 x 1920 on the software renderer at the
// scene's own frame rate, once with the audio alone. Each run is a process of its own, so its peak
// resident memory is its own: the figures are processor seconds per second of meditation and the
// peak memory, the drawn session over the audio alone. With "realtime", a further two minutes in
// real time on SDL's dummy audio driver, drawing as before, count the underruns of the mixer's ring.

#include "bench_report.hpp"
#include "core/game_manager.hpp"
#include "core/travels.hpp"
#include "engine/engine.hpp"
#include "headless_bench.hpp"
#include "meditation/my_travel_meditation_scene.hpp"

#include <SDL.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using core::MediatationLength;

constexpr double kSessionSeconds = 40 * 60;
constexpr double kRealtimeSeconds = 120;

// What the map leaves in the shared state for step 1 of the first travel at forty minutes.
void selectStep() {
    auto& game = core::GameManager::Instance();
    game.m_currentSelectedTravel = 0;
    game.m_currentSelectedTravelId = std::string(core::TravelIdentifier(0));
    game.m_currentSelectedStep = 0;
    game.m_currentSoundPlayEventName = "Play_Meditation_Voyage_01_Etape_01";
    game.m_currentSoundStopEventName = "Stop_Meditation_Voyage_01_Etape_01";
    game.m_currentSoundPauseEventName = "Pause_Meditation_Voyage_01_Etape_01";
    game.m_currentSoundResumeEventName = "Resume_Meditation_Voyage_01_Etape_01";
    game.m_currentSoundSwitchGroupName = "Switch_Etape";
    game.m_currentSoundSwitchStateName = "Etape_01";
    for (int l = 0; l < core::MediatationLengthCount; ++l) {
        const auto length = static_cast<MediatationLength>(l);
        game.SetMeditationLength(length, static_cast<float>(core::MediatationLengthMinutes(length)));
    }
    game.m_mediationLength = MediatationLength::E_FORTY_MINUTES;
}

// One session in this process: "render", "audio" or "realtime". Prints the meditation seconds.
int runChild(const std::string& mode) {
    const bool realtime = mode == "realtime";
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    if (realtime) {
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    }
    using Audio = bench::HeadlessBenchConfig::Audio;
    bench::HeadlessBench run({.name = "meditation-" + mode,
                              .width = 1080,
                              .height = 1920,
                              .realClock = realtime,
                              .renderEveryFrame = mode != "audio",
                              .audio = realtime ? Audio::Device : Audio::Headless});
    if (!run.ready()) {
        return 1;
    }
    selectStep();
    if (!run.selectTravel(0) || !run.open("MyTravelMeditationScene", 1, 1.0f / 60)) {
        return 1;
    }
    engine::Application& app = run.app();
    audio::Engine& sound = *run.sound();
    auto* controller = app.world().find("MeditationController");
    auto* scene = controller ? controller->getComponent<meditation::MyTravelMeditationScene>() : nullptr;
    if (!scene) {
        std::fprintf(stderr, "the meditation scene did not open\n");
        return 1;
    }
    if (realtime) {
        sound.waitForDevice();
        const auto start = std::chrono::steady_clock::now();
        while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() <
               kRealtimeSeconds) {
            app.frame();
        }
        std::printf("session %.3f underruns %llu device %d\n", scene->m_meditationTime,
                    static_cast<unsigned long long>(sound.deviceUnderruns()), sound.deviceActive() ? 1 : 0);
    } else {
        // The scene's own frame rate: it lowers it while the dimming veil covers the session.
        while (!scene->hasEnded() && scene->m_meditationTime < kSessionSeconds + 60) {
            app.frame(1.0f / static_cast<float>(std::max(1, engine::Time::targetFrameRate())));
        }
        std::printf("session %.3f frames %llu ended %d\n", scene->m_meditationTime,
                    static_cast<unsigned long long>(engine::Time::frameCount()), scene->hasEnded() ? 1 : 0);
    }
    std::fflush(stdout);
    return 0;
}

struct ChildFigures {
    double cpuSeconds = 0;
    double sessionSeconds = 0;
    double peakMb = 0;
    std::string line;
};

double cpuOfChildren() {
    rusage r{};
    getrusage(RUSAGE_CHILDREN, &r);
    return static_cast<double>(r.ru_utime.tv_sec + r.ru_stime.tv_sec) +
           static_cast<double>(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

// Runs one child; the peak is the largest of the children so far, so the lighter run goes first.
ChildFigures runOne(const std::string& mode) {
    ChildFigures out;
    const double before = cpuOfChildren();
    const std::string command = "/proc/" + std::to_string(getpid()) + "/exe --child " + mode;
    FILE* child = popen(command.c_str(), "r");
    if (!child) {
        return out;
    }
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, child)) {
        out.line += buffer;
    }
    const int status = pclose(child);
    out.cpuSeconds = cpuOfChildren() - before;
    rusage r{};
    getrusage(RUSAGE_CHILDREN, &r);
    out.peakMb = static_cast<double>(r.ru_maxrss) / 1024.0;
    std::sscanf(out.line.c_str(), "session %lf", &out.sessionSeconds);
    if (status != 0) {
        std::fprintf(stderr, "%s run failed\n", mode.c_str());
    }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 2 && std::strcmp(argv[1], "--child") == 0) {
        return runChild(argv[2]);
    }
    const ChildFigures audio = runOne("audio");
    const ChildFigures drawn = runOne("render");
    const auto perSecond = [](const ChildFigures& f) {
        return f.sessionSeconds > 0 ? f.cpuSeconds / f.sessionSeconds : 0;
    };
    std::printf("audio alone : %s", audio.line.c_str());
    std::printf("  %.1f CPU s for %.1f s of meditation: %.5f CPU s a second; peak %.1f MB\n",
                audio.cpuSeconds, audio.sessionSeconds, perSecond(audio), audio.peakMb);
    std::printf("drawn       : %s", drawn.line.c_str());
    std::printf(
        "  %.1f CPU s for %.1f s of meditation: %.5f CPU s a second; peak %.1f MB (aim: under 150 MB)\n",
        drawn.cpuSeconds, drawn.sessionSeconds, perSecond(drawn), drawn.peakMb);
    bench::report("meditation40_cpu_per_second", perSecond(drawn), perSecond(audio), "s/s");
    bench::report("meditation40_peak_rss", drawn.peakMb, audio.peakMb, "MB");
    if (argc > 1 && std::strcmp(argv[1], "realtime") == 0) {
        const ChildFigures live = runOne("realtime");
        std::printf("real time on the dummy audio driver, drawn: %s", live.line.c_str());
    }
    return 0;
}
