/*
 * Checks when the app events component reports an initialisation and when an activation.
 * Components are created in a world and frames are run so that they start; focus and pause notices
 * then come from the application. The initialised state belongs to the reporting, not to the
 * component, so a new reporting starts without it.
 */
#include "engine/testing/harness.hpp"
#include "services/reporting/reporting.hpp"
#include "settings/fb_app_events.hpp"

#include <gtest/gtest.h>

namespace settings_test {
namespace {

using services::reporting::Report;
using services::reporting::ScopedReporting;

// Reduces the recent reports to their kinds, oldest first, which is enough to check the order.
std::vector<std::string> kinds(const services::reporting::Reporting& r) {
    std::vector<std::string> out;
    for (const Report& report : r.recent()) {
        out.push_back(report.kind);
    }
    return out;
}

class FbAppEventsTest : public ::testing::Test {
protected:
    engine::testing::Harness h;
    ScopedReporting reporting;
};

TEST_F(FbAppEventsTest, CreationInitialisesFirstThenActivates) {
    h.world().createObject("first").addComponent<settings::FbAppEvents>();
    h.frame();
    EXPECT_EQ(kinds(*reporting), (std::vector<std::string>{"initialise"}));
    EXPECT_TRUE(reporting->appEvents().isInitialized());

    // The service is already initialised by the first component, so this one activates instead.
    h.world().createObject("second").addComponent<settings::FbAppEvents>();
    h.frame();
    EXPECT_EQ(kinds(*reporting), (std::vector<std::string>{"initialise", "activate-app"}));
}

TEST_F(FbAppEventsTest, ResumeActivatesAndGoingToTheBackgroundReportsNothing) {
    h.world().createObject("events").addComponent<settings::FbAppEvents>();
    h.frame();
    // Drops the "initialise" report made at creation, so what follows comes from the notices
    // alone.
    reporting->clearRecent();

    h.app().notifyFocus(false);
    h.app().notifyPause(true);
    h.frame();
    EXPECT_TRUE(reporting->recent().empty());

    h.app().notifyPause(false);
    h.app().notifyFocus(true);
    h.frame();
    // Resuming brings two notices, pause ended and focus gained, yet one activation is expected.
    EXPECT_EQ(kinds(*reporting), (std::vector<std::string>{"activate-app"}));
}

TEST_F(FbAppEventsTest, ResumeBeforeInitialisationInitialisesThenActivates) {
    auto& events = h.world().createObject("events").addComponent<settings::FbAppEvents>();
    h.frame();
    {
        // A fresh service that has not been initialised yet.
        ScopedReporting later;
        (void)events;
        h.app().notifyPause(false);
        h.frame();
        EXPECT_EQ(kinds(*later), (std::vector<std::string>{"initialise", "activate-app"}));
    }
}

} // namespace
} // namespace settings_test
