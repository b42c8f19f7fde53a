/*
 * Feeds JSON texts to the parser of the reporting section and checks what comes back. Accepted
 * text yields the settings, with defaults where nothing is given; refused text yields an empty
 * result and a reason in the caller's string. No file is read here.
 */
#include "services/storage/settings.hpp"

#include <gtest/gtest.h>

namespace services_test {
namespace {

using services::storage::parseReportingSettings;

TEST(ReportingSettings, DefaultsWithoutASectionAndFieldsWhenGiven) {
    const auto none = parseReportingSettings(R"({"storage": {}})");
    // A missing section is not a mistake, so a result is present. The ASSERT stops the test before
    // the next lines dereference an empty one.
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->collectorEndpoint.empty());
    EXPECT_EQ(none->batchSize, 20u);

    const auto some =
        parseReportingSettings(R"({"reporting": {"collectorEndpoint": "https://collect.example/r",
        "screenTrackingCode": "UA-1", "analyticsAppId": "an-1", "appEventsAppId": "fb-1", "batchSize": 5,
        "flushIntervalSeconds": 2.5, "maxQueuedReports": 50, "retryFirstSeconds": 1, "retryMaxSeconds": 8,
        "maxFileBytes": 65536}})");
    ASSERT_TRUE(some);
    EXPECT_EQ(some->collectorEndpoint, "https://collect.example/r");
    EXPECT_EQ(some->screenTrackingCode, "UA-1");
    EXPECT_EQ(some->analyticsAppId, "an-1");
    EXPECT_EQ(some->appEventsAppId, "fb-1");
    // Differs from the default of 20 checked above, so a field that the parser skipped would show.
    EXPECT_EQ(some->batchSize, 5u);
    EXPECT_DOUBLE_EQ(some->flushIntervalSeconds, 2.5);
    EXPECT_EQ(some->maxQueuedReports, 50u);
    EXPECT_DOUBLE_EQ(some->retryMaxSeconds, 8);
    EXPECT_EQ(some->maxFileBytes, 65536u);
}

TEST(ReportingSettings, BadSectionsAreRefusedWithAReason) {
    // Reasons are compared whole. The values break one rule each: a batch of 0 is below 1, and a
    // longest retry of 1 second is below a first one of 10.
    const struct {
        const char* text;
        const char* reason;
    } cases[] = {
        {"[1]", "the settings file is not a JSON object"},
        {R"({"reporting": 3})", "reporting must be an object"},
        {R"({"reporting": {"batchSize": "many"}})", "reporting.batchSize has the wrong type"},
        {R"({"reporting": {"batchSize": 0}})",
         "reporting.batchSize and reporting.maxQueuedReports must be at least 1"},
        {R"({"reporting": {"retryFirstSeconds": 10, "retryMaxSeconds": 1}})",
         "reporting: the intervals must be positive and retryMaxSeconds at least retryFirstSeconds"},
        {R"({"reporting": {"maxFileBytes": 10}})", "reporting.maxFileBytes must be at least 4096"},
    };
    for (const auto& c : cases) {
        // Fresh for each case, so that a reason left by the case before cannot pass for this one.
        std::string error;
        EXPECT_FALSE(parseReportingSettings(c.text, &error)) << c.text;
        EXPECT_EQ(error, c.reason) << c.text;
    }
}

} // namespace
} // namespace services_test
