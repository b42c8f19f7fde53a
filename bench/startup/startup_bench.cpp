// Cold start of the application beside a bare SDL program, each started as a new process in the
// same run, alternating, eleven times each (the median is reported):
//   start_window    process start to the first presented frame in a window (a preloaded shim
//                   notes the time of the first SDL_RenderPresent and ends the process there)
//   start_headless  process start to the end of a one-frame headless run
//   start_libraries shared libraries the dynamic loader maps at start
// Needs a display for the window case (bench/run-all starts Xvfb).
#include "bench_report.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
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

// Runs the program with extra environment; its output goes to `log`. Returns the exit status.
int run(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv,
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
    if (spawned != 0) {
        return -1;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

const std::filesystem::path kScratch = std::filesystem::temp_directory_path() / "ulo_bench_startup";

// Each start begins on a settled machine: the display server has finished tearing down the last
// window and the last process is gone, whichever side it was.
void settle() {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

// Milliseconds from the spawn to the first presented frame; negative when none came.
double toFirstPresent(const std::vector<std::string>& args) {
    const auto mark = kScratch / "present";
    std::filesystem::remove(mark);
    settle();
    const long long start = monotonicNs();
    run(args, {std::string("LD_PRELOAD=") + ULO_SHIM, "ULO_BENCH_PRESENT_FILE=" + mark.string()},
        (kScratch / "out.log").string());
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
    std::vector<double> appW, bareW, appH, bareH;
    const char* display = std::getenv("DISPLAY");
    const bool window = display && *display;
    for (int i = 0; i < kRuns; ++i) {
        if (window) {
            appW.push_back(toFirstPresent(appWindow));
            bareW.push_back(toFirstPresent(bareWindow));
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
    } else {
        std::printf("no display: the window case is left out\n");
    }
    bench::report("start_headless", bench::median(appH), bench::median(bareH), "ms");
    bench::report("start_libraries", librariesOf(ULO_APP), librariesOf(ULO_BARE), "libraries");
    return 0;
}
