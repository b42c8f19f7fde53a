/*
 * Checks how installing usage reporting sets things up and undoes them. While the installed object
 * lives it is the current reporting, and what is reported through it goes to a file in the data
 * folder; the settings used here give it no upload. Each installation sits in a block of its own,
 * so that its end can be observed or a second one made.
 */
#include "engine/platform.hpp"
#include "engine/testing/harness.hpp"
#include "services/reporting/reporting_installation.hpp"

#include <gtest/gtest.h>

namespace services_test {
namespace {

using services::reporting::ReportingInstallation;

TEST(ReportingInstallation, ReportsGoToTheDataFolderAndTheInstallationEndsWithItsScope) {
    engine::testing::Harness h;
    // Kept by reference because the last check compares addresses: the very same object must be
    // current again after the block.
    auto& before = services::reporting::Reporting::current();
    {
        ReportingInstallation installed(h.app(), services::storage::ReportingSettings{});
        EXPECT_EQ(&services::reporting::Reporting::current(), &installed.reporting());
        EXPECT_EQ(installed.upload(), nullptr);
        installed.reporting().screens().reportScreenView("Main Scene");
        EXPECT_EQ(installed.file()->path(), engine::Platform::persistentDataPath() / "reports.jsonl");
        EXPECT_TRUE(std::filesystem::exists(installed.file()->path()));
    }
    EXPECT_EQ(&services::reporting::Reporting::current(), &before);
}

TEST(ReportingInstallation, ACollectorThatIsNotAllowedOrUnreadableSettingsLeaveTheFileOnly) {
    engine::testing::Harness h;
    services::storage::ReportingSettings plain;
    plain.collectorEndpoint = "http://collector.example.org/reports";
    {
        ReportingInstallation installed(h.app(), plain);
        EXPECT_EQ(installed.upload(), nullptr);
        EXPECT_TRUE(h.logged("Usage reports are not sent: the collector endpoint must use https (plain http "
                             "only to this machine)"));
    }
    {
        // This constructor takes a path instead of settings. A failed read is logged and the file
        // sink is still made.
        ReportingInstallation installed(h.app(), h.dataFolder() / "no-such.settings.json");
        EXPECT_EQ(installed.upload(), nullptr);
        EXPECT_NE(installed.file(), nullptr);
        EXPECT_TRUE(h.loggedSubstring("Reporting settings not read (cannot read "));
    }
}

} // namespace
} // namespace services_test
