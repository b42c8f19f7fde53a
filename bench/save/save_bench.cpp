// One saving operation (SetTravelStepState: change, serialise the whole record, log, write a
// temporary file, flush it, rename it, flush the folder) beside the same durable replacement of
// the same bytes done directly, in the same run and the same folder; each figure the median of
// 420 runs. The ratio is reported on the last line; aim: <= 1.5.
#include "bench_report.hpp"
#include "core/game_manager.hpp"
#include "engine/log.hpp"
#include "engine/platform.hpp"

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>

using namespace core;

namespace {

// On the same disk as the build, not a memory file system, so the flush costs what it costs users.
std::filesystem::path benchFolder() {
    static const std::filesystem::path folder = [] {
        auto path = std::filesystem::current_path() / "bench_save_data";
        std::filesystem::create_directories(path);
        return path;
    }();
    return folder;
}

GameManager& preparedManager() {
    engine::Log::setEchoToStderr(false);
    engine::Platform::setPersistentDataPath(benchFolder());
    GameManager::ResetForTests();
    GameManager& g = GameManager::Instance();
    g.init();
    // A record well into use: every travel played, paths of drawings, timer counts.
    for (int t = 0; t < 7; ++t) {
        for (int s = 0; s < 7; ++s) {
            g.SetTravelStepState(t, s, TravelStepState::E_AVAILABLE);
            g.SetTravelStepPlayCount(t, s, 3 + s);
            g.SetTravelStepLastPlayDuration(t, s, 612.25f + static_cast<float>(s));
            g.m_currentSelectedStep = s;
            for (int i = 0; i < 12; ++i) {
                g.addCurrentTravelStepActivityImage(t, "ActivityScreenshots/travel_" + std::to_string(t) +
                                                           "/travelStep_" + std::to_string(s) +
                                                           "/activityImage_" + std::to_string(i) + ".png");
            }
        }
    }
    for (int i = 0; i < 36; ++i) {
        g.IncTimerStepPlayCount(0, i);
    }
    g.SaveTravelData();
    return g;
}

// The least a save that survives a power loss can do: the file flushed before the rename, and
// the folder holding the rename flushed after it.
bool writeAndRename(const std::filesystem::path& path, const std::string& bytes) {
    const std::string temp = path.string() + ".direct";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return false;
    }
    const bool written = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    if (!written || !synced || std::rename(temp.c_str(), path.c_str()) != 0) {
        return false;
    }
    const int folder = ::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool folderSynced = folder >= 0 && ::fsync(folder) == 0;
    if (folder >= 0) {
        ::close(folder);
    }
    return folderSynced;
}

double elapsedUs(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - since).count();
}

} // namespace

// The two operations alternate, so both meet the disk in the same state: on a shared machine a
// flush can take five times longer from one second to the next.
int main() {
    GameManager& g = preparedManager();
    const std::string bytes = engine::recordToText(g.GetSaveContext());
    const auto direct = benchFolder() / "Direct.json";
    constexpr int kPairs = 420; // ten rounds of the 42 steps
    std::vector<double> saves, writes;
    for (int i = -42; i < kPairs; ++i) { // the first round warms up
        // Every call changes the step it sets (an unchanged value is not saved): the 42 steps in
        // turn, each locked in one round and made available again in the next.
        const int n = i + 42;
        const auto state = (n / 42) % 2 == 0 ? TravelStepState::E_LOCKED : TravelStepState::E_AVAILABLE;
        auto start = std::chrono::steady_clock::now();
        g.SetTravelStepState(n % 7, 1 + n % 6, state);
        const double save = elapsedUs(start);
        start = std::chrono::steady_clock::now();
        if (!writeAndRename(direct, bytes)) {
            std::printf("the direct write failed\n");
            return 1;
        }
        const double write = elapsedUs(start);
        if (i >= 0) {
            saves.push_back(save);
            writes.push_back(write);
        }
        engine::Log::clear();
    }
    std::printf("%d saves of %zu bytes and as many direct writes, alternating\n", kPairs, bytes.size());
    std::printf("save: median %.0f us; direct write: median %.0f us\n", bench::median(saves),
                bench::median(writes));
    bench::report("save", bench::median(saves), bench::median(writes), "us");
    std::error_code ec;
    std::filesystem::remove_all(benchFolder(), ec);
    return 0;
}
