/*
 * Feeds reports through a reporting installation into a file sink and reads the resulting files
 * back from disk. Each test installs its own reporting, adds the sink before the first report,
 * then checks what was written: the shape of one line, the hand-over between the current and the
 * rotated file, and the single warning when the path cannot be written.
 */
#include "engine/files.hpp"
#include "engine/testing/harness.hpp"
#include "services/reporting/report_file.hpp"
#include "services/reporting/reporting.hpp"

#include <fstream>
#include <gtest/gtest.h>

namespace services_test {
namespace {

using namespace services::reporting;

// A file that cannot be opened gives an empty list, so callers assert on the size before they
// index.
std::vector<nlohmann::json> linesOf(const std::filesystem::path& path) {
    std::vector<nlohmann::json> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        // The parser throws on a truncated or empty line, so a report cut in half fails the test
        // here.
        out.push_back(nlohmann::json::parse(line));
    }
    return out;
}

TEST(ReportFile, EachReportIsOneJsonLineWithItsTimeFacilityKindAndFields) {
    const auto folder = engine::testing::makeTempFolder("ulo-reports");
    ScopedReporting installed;
    installed->addSink(std::make_shared<ReportFile>(folder / kReportFileName));
    installed->screens().reportScreenView("Main Scene");
    installed->appEvents().activateApp();

    const auto lines = linesOf(folder / kReportFileName);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["facility"], "screen-and-event");
    EXPECT_EQ(lines[0]["kind"], "screen-view");
    EXPECT_EQ(lines[0]["fields"]["screen"], "Main Scene");
    // The clock differs on each run, so only the length is compared: 24 characters, with
    // milliseconds and the closing Z.
    EXPECT_EQ(lines[0]["time"].get<std::string>().size(), std::string("2026-12-24T06:40:00.250Z").size());
    EXPECT_EQ(lines[1]["facility"], "app-events");
    EXPECT_EQ(lines[1]["kind"], "activate-app");
    std::filesystem::remove_all(folder);
}

TEST(ReportFile, RotatesAtTheSizeLimitKeepingOneOlderFile) {
    const auto folder = engine::testing::makeTempFolder("ulo-reports");
    ScopedReporting installed;
    // Each line takes over 100 bytes, so 200 of them overflow two files of 4096 bytes and the
    // older file has to be replaced along the way.
    auto file = std::make_shared<ReportFile>(folder / kReportFileName, 4096);
    installed->addSink(file);
    for (int i = 0; i < 200; ++i) {
        installed->screens().reportScreenView("Screen " + std::to_string(i));
    }
    EXPECT_LE(std::filesystem::file_size(file->path()), 4096u);
    EXPECT_LE(std::filesystem::file_size(file->rotatedPath()), 4096u);
    // Nothing is cut: the newest report is the last whole line, and the older file ends where the
    // new one starts.
    const auto current = linesOf(file->path());
    const auto older = linesOf(file->rotatedPath());
    ASSERT_FALSE(current.empty());
    ASSERT_FALSE(older.empty());
    EXPECT_EQ(current.back()["fields"]["screen"], "Screen 199");
    // Skips the seven characters of "Screen ": "Screen 170" gives 170, so the older file must end
    // with "Screen 169".
    const int first = std::stoi(current.front()["fields"]["screen"].get<std::string>().substr(7));
    EXPECT_EQ(older.back()["fields"]["screen"], "Screen " + std::to_string(first - 1));
    std::filesystem::remove_all(folder);
}

TEST(ReportFile, AFolderThatCannotBeWrittenLosesTheReportsWithOneWarning) {
    engine::testing::Harness h;
    ScopedReporting installed;
    // The test never creates the "missing" folder.
    installed->addSink(std::make_shared<ReportFile>(h.dataFolder() / "missing" / kReportFileName));
    installed->screens().reportScreenView("Main Scene");
    installed->screens().reportScreenView("Map Scene");
    const std::string warning =
        "Reports cannot be written to " + (h.dataFolder() / "missing" / kReportFileName).string();
    EXPECT_EQ(engine::Log::count(warning), 1u);
    // The failing sink does not cost the reporting its own record of both reports.
    EXPECT_EQ(installed->recent().size(), 2u);
}

} // namespace
} // namespace services_test
