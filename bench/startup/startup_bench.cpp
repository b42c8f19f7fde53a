// Cold start of the application beside a bare SDL program, each started as a new process in the
// same run, alternating, eleven times each (the median is reported):
//   start_window    process start to the first presented frame in a window (a preloaded shim
//                   notes the time of the first SDL_RenderPresent and ends the process there);
//                   beside the bare program with SDL's default renderer and, as
//                   start_window_bare_software, with SDL's software renderer
//   start_headless  process start to the end of a one-frame headless run
//   start_libraries shared libraries the dynamic loader maps at start
//   memory_<kind>   peak resident memory in each scene kind, in a window, along one road through
//                   every kind (scene_memory.scenario, about two minutes of real time); beside the
//                   bare program's peak in its window. The scene changes are read from the debug
//                   log and the peak is restarted at each (clear_refs), so a scene's figure holds
//                   its own opening and its time on screen. One road: the peaks vary little.
// Needs a display for the window and memory cases (bench/run-all starts Xvfb).
#include "bench_report.hpp"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <time.h>
#include <vector>

extern char** environ;

namespace {

long long monotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// Starts the program with extra environment; its output goes to `log`. Returns its pid, or -1.
pid_t start(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv,
            const std::string& log) {
    std::vector<std::string> env(extraEnv);
    for (char** e = environ; *e; ++e) {
        env.emplace_back(*e);
    }
    std::vector<char*> argv, envp;
    for (const auto& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    for (const auto& e : env) {
        envp.push_back(const_cast<char*>(e.c_str()));
    }
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : -1;
}

// Runs the program to its end. Returns the exit status; `peakKb` takes its peak resident memory.
int run(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv,
        const std::string& log, long* peakKb = nullptr) {
    const pid_t pid = start(args, extraEnv, log);
    if (pid < 0) {
        return -1;
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (peakKb) {
        *peakKb = usage.ru_maxrss;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

const std::filesystem::path kScratch = std::filesystem::temp_directory_path() / "ulo_bench_startup";

// Each start begins on a settled machine: the display server has finished tearing down the last
// window and the last process is gone, whichever side it was.
void settle() {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

// Milliseconds from the spawn to the first presented frame; negative when none came.
double toFirstPresent(const std::vector<std::string>& args, std::vector<std::string> env = {}) {
    const auto mark = kScratch / "present";
    std::filesystem::remove(mark);
    settle();
    env.push_back(std::string("LD_PRELOAD=") + ULO_SHIM);
    env.push_back("ULO_BENCH_PRESENT_FILE=" + mark.string());
    const long long start = monotonicNs();
    run(args, env, (kScratch / "out.log").string());
    long long presented = 0;
    std::ifstream(mark) >> presented;
    return presented > start ? static_cast<double>(presented - start) / 1e6 : -1;
}

double toExit(const std::vector<std::string>& args) {
    settle();
    const long long start = monotonicNs();
    const int status = run(args, {}, (kScratch / "out.log").string());
    return status == 0 ? static_cast<double>(monotonicNs() - start) / 1e6 : -1;
}

double librariesOf(const std::string& program) {
    const auto list = kScratch / "libraries.txt";
    run({program}, {"LD_TRACE_LOADED_OBJECTS=1"}, list.string());
    std::ifstream in(list);
    int lines = 0;
    for (std::string line; std::getline(in, line);) {
        lines += line.find("linux-vdso") == std::string::npos ? 1 : 0;
    }
    return lines;
}

// The scene kinds, by the names of their scenes (a travel's copies add a number or a suffix).
struct Kind {
    const char* scenePrefix;
    const char* measure;
};
constexpr Kind kKinds[] = {
    {"MainScene", "memory_home"},
    {"MapScene", "memory_map"},
    {"MyTravelMeditationScene", "memory_guided_meditation"},
    {"MyMeditationScene", "memory_soundscape_meditation"},
    {"ActivityScene", "memory_activity"},
    {"TravelJournalInGameScene", "memory_in_game_journal"},
    {"TravelJournalScene", "memory_travel_journal"},
    {"DrawingsLibraryScene", "memory_drawings_library"},
    {"UloTimerScene", "memory_timer_selection"},
    {"UloTimerMeditationScene", "memory_timer_meditation"},
    {"InformationScene", "memory_information"},
    {"LoadingScene", "memory_loading"},
};

const char* kindOf(const std::string& scene) {
    for (const Kind& k : kKinds) {
        const std::string prefix = k.scenePrefix;
        if (scene.rfind(prefix, 0) == 0) {
            const std::string rest = scene.substr(prefix.size());
            if (rest.empty() || rest.front() == '_' ||
                std::isdigit(static_cast<unsigned char>(rest.front()))) {
                return k.measure;
            }
        }
    }
    return nullptr;
}

long peakOf(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::atol(line.c_str() + 6);
        }
    }
    return 0;
}

// Plays the road in a window and returns the peak (kB) of each kind it passed through.
std::map<std::string, long> peaksAlongTheRoad() {
    const auto data = kScratch / "memory-data";
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(data);
    const pid_t pid = start({ULO_APP, "--play", ULO_MEMORY_ROAD, "--window", "--data-dir", data.string()}, {},
                            (kScratch / "memory.log").string());
    std::map<std::string, long> peaks;
    if (pid < 0) {
        return peaks;
    }
    const std::string clearRefs = "/proc/" + std::to_string(pid) + "/clear_refs";
    std::string current = "memory_home"; // the start belongs to the first scene
    std::ifstream log;
    std::string partial;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (!log.is_open()) {
            log.open(data / "debug.log");
        }
        std::vector<std::string> scenes;
        if (log.is_open()) {
            log.clear();
            char buffer[4096];
            while (log.read(buffer, sizeof buffer), log.gcount() > 0) {
                partial.append(buffer, static_cast<std::size_t>(log.gcount()));
            }
            for (auto end = partial.find('\n'); end != std::string::npos; end = partial.find('\n')) {
                const std::string line = partial.substr(0, end);
                partial.erase(0, end + 1);
                const std::string marker = "Scene loaded: ";
                if (const auto at = line.find(marker); at != std::string::npos) {
                    scenes.push_back(line.substr(at + marker.size()));
                }
            }
        }
        long& peak = peaks[current];
        peak = std::max(peak, peakOf(pid));
        for (const auto& scene : scenes) {
            if (const char* kind = kindOf(scene)) {
                current = kind;
            }
        }
        if (!scenes.empty()) {
            std::ofstream(clearRefs) << "5"; // the peak starts again from what is resident now
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::printf("the memory road failed (see %s)\n", (kScratch / "memory.log").c_str());
        return {};
    }
    return peaks;
}

} // namespace

int main() {
    std::filesystem::create_directories(kScratch);
    const std::string data = (kScratch / "data").string();
    const std::vector<std::string> appWindow{ULO_APP, "--data-dir", data, "--run-for", "30"};
    const std::vector<std::string> appHeadless{ULO_APP, "--headless", "--data-dir",
                                               data,    "--run-for",  "0.01"};
    const std::vector<std::string> bareWindow{ULO_BARE};
    const std::vector<std::string> bareHeadless{ULO_BARE, "--headless"};
    constexpr int kRuns = 11;
    toExit(appHeadless); // the first run makes the data folder; every measured run finds it
    // SDL's software renderer in a window, as the application draws without a graphics device.
    const std::vector<std::string> softwareWindow{"SDL_RENDER_DRIVER=software",
                                                  "SDL_FRAMEBUFFER_ACCELERATION=0"};
    std::vector<double> appW, bareW, bareSoftW, appH, bareH;
    const char* display = std::getenv("DISPLAY");
    const bool window = display && *display;
    for (int i = 0; i < kRuns; ++i) {
        if (window) {
            appW.push_back(toFirstPresent(appWindow));
            bareW.push_back(toFirstPresent(bareWindow));
            bareSoftW.push_back(toFirstPresent(bareWindow, softwareWindow));
        }
        appH.push_back(toExit(appHeadless));
        bareH.push_back(toExit(bareHeadless));
    }
    for (std::size_t i = 0; i < appH.size(); ++i) {
        std::printf("run %zu: window %.1f / %.1f ms, headless %.1f / %.1f ms\n", i + 1,
                    i < appW.size() ? appW[i] : 0.0, i < bareW.size() ? bareW[i] : 0.0, appH[i], bareH[i]);
    }
    if (window) {
        bench::report("start_window", bench::median(appW), bench::median(bareW), "ms");
        // The same renderer on both sides when the application chose the software one.
        bench::report("start_window_bare_software", bench::median(appW), bench::median(bareSoftW), "ms");
    } else {
        std::printf("no display: the window case is left out\n");
    }
    bench::report("start_headless", bench::median(appH), bench::median(bareH), "ms");
    bench::report("start_libraries", librariesOf(ULO_APP), librariesOf(ULO_BARE), "libraries");
    if (window) {
        long bareKb = 0;
        settle();
        run(bareWindow, {}, (kScratch / "out.log").string(), &bareKb);
        const auto peaks = peaksAlongTheRoad();
        for (const Kind& k : kKinds) {
            const auto it = peaks.find(k.measure);
            bench::report(k.measure, it == peaks.end() ? 0.0 : static_cast<double>(it->second) / 1024.0,
                          static_cast<double>(bareKb) / 1024.0, "MB");
        }
    }
    return 0;
}
