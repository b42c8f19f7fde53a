// The privacy canary: a contact's address and name, fed where scenes handle them, never appear in
// the report file, the debug log or the batches a real collector receives. Later scenes that
// handle personal texts keep this test passing.

#include "engine/files.hpp"
#include "engine/platform.hpp"
#include "engine/testing/harness.hpp"
#include "nginx_server.hpp"
#include "services/reporting/reporting_installation.hpp"
#include "services/storage/dispatcher.hpp"
#include "settings/analytics_reporter.hpp"
#include "settings/analytics_reports.hpp"

#include <gtest/gtest.h>

namespace settings_test {
namespace {

using servers_test::NginxServer;

const std::string kCanaryAddress = "canary.zephyrine+ulo@example.org";
const std::string kCanaryName = "Zéphyrine Canarelli";

std::string readAll(const std::filesystem::path& path) {
    return engine::readWholeFile(path).value_or(std::string());
}

std::string filesUnder(const std::filesystem::path& folder) {
    std::string all;
    if (std::filesystem::exists(folder)) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
            if (entry.is_regular_file()) {
                all += readAll(entry.path()) + "\n";
            }
        }
    }
    return all;
}

void expectNoCanary(const std::string& what, const std::string& text) {
    for (const std::string& needle : {kCanaryAddress, std::string("canary.zephyrine"), kCanaryName,
                                      std::string("Canarelli"), std::string("example.org")}) {
        EXPECT_EQ(text.find(needle), std::string::npos) << what << " holds \"" << needle << "\"";
    }
}

TEST(ReportingPrivacy, TheContactsAddressAndNameNeverLeaveInAReportALogLineOrABatch) {
    if (!NginxServer::available()) {
        GTEST_SKIP() << "nginx is not installed";
    }
    engine::testing::Harness h;
    NginxServer collector(h.dataFolder() / "www", 0, "collector.nginx.conf.in");
    services::storage::ReportingSettings settings;
    settings.collectorEndpoint = collector.url() + "/collect";
    settings.batchSize = 2;
    settings.flushIntervalSeconds = 0.5;
    settings.retryFirstSeconds = 0.5;
    {
        services::reporting::ReportingInstallation installed(h.app(), settings);
        auto& reporting = installed.reporting();
        auto& reporter = h.world().createObject("Analytics").addComponent<settings::AnalyticsReporter>();

        // The newsletter names the contact's texts private once it has them (the address is
        // caught by its shape even when it is not named).
        reporting.treatAsPrivate(kCanaryName);
        // A contact typed into the newsletter form and the scenes that might echo it.
        settings::AnalyticsReports::ReportCreditTouched(&reporter, "Newsletter " + kCanaryAddress);
        settings::AnalyticsReports::ReportCreditTouched(&reporter, kCanaryName);
        settings::AnalyticsReports::ReportTravelStarted(kCanaryName);
        reporting.appEvents().logAppEvent(
            "registration_complete", std::nullopt,
            {{"email", kCanaryAddress}, {kCanaryAddress, "name " + kCanaryName}});
        reporting.analytics().logEvent("newsletter", "contact", kCanaryAddress + " / " + kCanaryName);
        reporter.LogScreen("Main Scene");
        settings::AnalyticsReports::ReportRegistrationComplete();

        ASSERT_TRUE(h.runUntil([&] { return installed.upload()->sentCount() == 7; }, 10));
        // A collector that is gone: the reports wait and the failure is logged, without them.
        collector.kill();
        settings::AnalyticsReports::ReportFirstMeditationStarted(kCanaryName);
        h.advance(2);
        EXPECT_TRUE(h.loggedSubstring("Reports could not be sent ("));
    }
    const std::string file = readAll(engine::Platform::persistentDataPath() / "reports.jsonl");
    const std::string log = readAll(h.dataFolder() / "debug.log");
    const std::string batches = filesUnder(collector.prefix() / "tmp" / "body");
    // Not an empty pass: the reports are there, and the log was written.
    EXPECT_NE(file.find("registration_complete"), std::string::npos);
    EXPECT_NE(batches.find("registration_complete"), std::string::npos);
    EXPECT_NE(batches.find("[private]"), std::string::npos);
    EXPECT_NE(log.find("Reports could not be sent"), std::string::npos);
    expectNoCanary("reports.jsonl", file);
    expectNoCanary("debug.log", log);
    expectNoCanary("the collector's batches", batches);
    services::storage::Dispatcher::detach();
}

} // namespace
} // namespace settings_test
