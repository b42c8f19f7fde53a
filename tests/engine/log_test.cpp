/*
 * Simulates a full disk by setting the process's file size limit to zero, then checks that the log
 * file goes on receiving lines once the limit is lifted. Lines are logged before, during and after
 * the full spell, and the file is read back at the end.
 */
#include "engine/log.hpp"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// No file of the process can grow while it lives, as on a full disk.
class ScopedFullDisk {
public:
    ScopedFullDisk() {
        // Writing past the limit raises SIGXFSZ, which ends the process by default; with the
        // signal ignored, the write just fails with an error.
        previousSignal_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit full = previous_;
        // The hard limit stays as it was, so the destructor may raise the soft one again without
        // privileges.
        full.rlim_cur = 0;
        setrlimit(RLIMIT_FSIZE, &full);
    }
    ~ScopedFullDisk() {
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousSignal_);
    }
    ScopedFullDisk(const ScopedFullDisk&) = delete;
    ScopedFullDisk& operator=(const ScopedFullDisk&) = delete;

private:
    rlimit previous_{};
    void (*previousSignal_)(int) = SIG_DFL;
};

std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(LogFile, TakesUpAgainOnceAFullDiskHasRoom) {
    const auto path = std::filesystem::temp_directory_path() / ("ulo-log-test-" + std::to_string(::getpid()));
    std::filesystem::remove(path);
    ASSERT_TRUE(engine::Log::setFile(path));
    engine::Log::setEchoToStderr(false);
    engine::Log::info("before");
    {
        const ScopedFullDisk full;
        engine::Log::error("Could not save (disk full)");
    }
    engine::Log::info("after");
    engine::Log::setFile({});
    engine::Log::setEchoToStderr(true);
    const std::string text = readText(path);
    std::filesystem::remove(path);
    EXPECT_NE(text.find("before\n"), std::string::npos) << text;
    EXPECT_NE(text.find("after\n"), std::string::npos) << "lines after the disk has room again are kept:\n"
                                                       << text;
    // The line logged while nothing could be written must survive in memory; the file is not asked
    // about it.
    EXPECT_TRUE(engine::Log::containsSubstring("Could not save (disk full)"));
}

} // namespace
