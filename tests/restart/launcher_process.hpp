#pragma once
// The launcher as a child process for the drivers here: started with its output in a file of its
// run folder, polled, killed; and the lines it adds to its debug log, read as they come.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace restart_test {

using Clock = std::chrono::steady_clock;

struct Child {
    pid_t pid = -1;
    Clock::time_point started;
};

// Runs args (the program first) in runFolder, made if missing; stdout and stderr go to output.txt.
Child launch(const std::vector<std::string>& args, const std::filesystem::path& runFolder);
// The exit status once the child has ended by itself (128 + the signal when killed); none while it runs.
std::optional<int> poll(const Child& child);
void killNow(const Child& child);

double secondsSince(Clock::time_point start);
std::string readText(const std::filesystem::path& path);

// Reads the lines a run adds to a log that runs append to.
class LogFollower {
public:
    explicit LogFollower(std::filesystem::path path);
    std::vector<std::string> newLines();

private:
    std::filesystem::path path_;
    std::uintmax_t offset_ = 0;
    std::string partial_;
};

} // namespace restart_test
