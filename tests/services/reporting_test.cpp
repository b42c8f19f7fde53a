/*
 * Follows reports from the facilities that make them to the sinks and the recent list that receive
 * them. A scoped object replaces the current reporting while it lives; tests add a collecting sink
 * to it, report through the facilities and compare the resulting JSON. Private texts are checked
 * twice, first on the replacing function alone and then on what reaches a sink. The last test
 * fills the recent list past its limit.
 */
#include "engine/testing/harness.hpp"
#include "services/reporting/privacy.hpp"
#include "services/reporting/reporting.hpp"

#include <gtest/gtest.h>

namespace services_test {
namespace {

using namespace services::reporting;

// Keeps a copy of each delivered report, so a test can look at them after the calls that made
// them.
struct Collected : ReportSink {
    std::vector<Report> reports;
    void deliver(const Report& report) override { reports.push_back(report); }
};

TEST(ReportPrivacy, AddressesAndNamedTextsAreRemoved) {
    // Names match without regard to case, accented letters included, and also inside a longer run
    // of letters: with "Zed" listed, "zedzed" becomes two markers side by side.
    const std::vector<std::string> names{"Amélie Canary", "Zed"};
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"Map Scene", "Map Scene"},
        {"amelie.canary+ulo@example.org", "[private]"},
        {"sent to <Amelie.Canary@Example.ORG>, thanks", "sent to <[private]>, thanks"},
        {"two: a@b.io and c@d.fr", "two: [private] and [private]"},
        {"not an address: @handle, me@localhost, a@b.", "not an address: @handle, me@localhost, a@b."},
        {"hello amélie canary!", "hello [private]!"},
        {"zedzed", "[private][private]"},
        {"Travel 7", "Travel 7"},
    };
    // The cases left unchanged mark the limits of an address: a handle has nothing before the @, a
    // host without a dot does not count, and neither does a domain that ends in its dot.
    for (const auto& c : cases) {
        EXPECT_EQ(withoutPrivateTexts(c.in, names), c.out) << c.in;
    }
}

TEST(Reporting, FacilitiesReportTheirKindsAndFieldsToEverySink) {
    engine::testing::Harness h;
    // Three different accounts, so that the account in a report shows which facility made it.
    ScopedReporting installed(ReportingAccounts{"UA-test", "analytics-test", "app-test"});
    // A fixed clock makes the time predictable, which lets the first report be compared as a whole
    // line.
    installed->setClock([] { return std::string("2026-12-24T06:40:00.000Z"); });
    auto sink = std::make_shared<Collected>();
    installed->addSink(sink);
    Reporting& r = Reporting::current();
    // The facilities below are reached through current(), so it has to be the scoped object that
    // owns the sink.
    ASSERT_EQ(&r, &*installed);

    r.screens().reportScreenView("Map Scene");
    r.screens().reportEvent("Travel 7", "Guided Meditation 7 : Play Count", 3);
    r.screens().reportEvent("Information", "Ulo Facebook page clicked");
    r.analytics().logEvent("scene info", "starting scene", "Travel Journal Scene");
    r.analytics().setCurrentScreen("scene activité", "Travel Journal Scene");
    r.analytics().logLoginEvent();
    r.appEvents().logAppEvent("travel_started", 1.0f, {{"travel_started_name", "Sahara"}});
    r.appEvents().logAppEvent("registration_complete");

    // One report for each of the eight calls above. The ASSERT guards the indexing that follows,
    // up to 7.
    ASSERT_EQ(sink->reports.size(), 8u);
    const auto line = [&](std::size_t i) {
        return toJson(sink->reports[i]).dump();
    };
    EXPECT_EQ(line(0), R"({"time":"2026-12-24T06:40:00.000Z","appTime":0.0,"facility":"screen-and-event",)"
                       R"("account":"UA-test","kind":"screen-view","fields":{"screen":"Map Scene"}})");
    // The optional value of 3 appears as a field; the next event gives none and has no "value" key
    // at all, rather than a null or a zero.
    EXPECT_EQ(sink->reports[1].fields.dump(),
              R"({"category":"Travel 7","action":"Guided Meditation 7 : Play Count","value":3})");
    EXPECT_EQ(sink->reports[2].fields.dump(),
              R"({"category":"Information","action":"Ulo Facebook page clicked"})");
    // The second and third arguments of logEvent become the name and value of a single parameter.
    EXPECT_EQ(sink->reports[3].fields.dump(),
              R"({"name":"scene info","parameters":{"starting scene":"Travel Journal Scene"}})");
    EXPECT_EQ(sink->reports[3].account, "analytics-test");
    EXPECT_EQ(sink->reports[4].kind, "current-screen");
    EXPECT_EQ(sink->reports[4].fields.dump(),
              R"({"screen":"scene activité","class":"Travel Journal Scene"})");
    EXPECT_EQ(sink->reports[5].kind, "login");
    EXPECT_EQ(sink->reports[6].fields.dump(),
              R"({"name":"travel_started","value":1.0,"parameters":{"travel_started_name":"Sahara"}})");
    EXPECT_EQ(sink->reports[6].account, "app-test");
    EXPECT_EQ(sink->reports[7].fields.dump(), R"({"name":"registration_complete"})");
    // The reporting keeps its own list besides handing reports to sinks.
    EXPECT_EQ(r.recent().size(), 8u);
}

TEST(Reporting, WithoutAnInstallationReportsStayInMemoryAndTheInstalledOneEndsWithItsScope) {
    // The reporting in force when nothing is installed. It outlives this test, so its list is
    // cleared before use, to get an exact count, and again at the end, to leave nothing for other
    // tests.
    Reporting& quiet = Reporting::current();
    {
        ScopedReporting installed;
        EXPECT_NE(&Reporting::current(), &quiet);
    }
    EXPECT_EQ(&Reporting::current(), &quiet);
    quiet.clearRecent();
    quiet.screens().reportScreenView("Main Scene");
    ASSERT_EQ(quiet.recent().size(), 1u);
    quiet.clearRecent();
}

TEST(Reporting, PrivateTextsNeverReachASinkWhereverTheyAreGiven) {
    ScopedReporting installed;
    auto sink = std::make_shared<Collected>();
    installed->addSink(sink);
    // Registered before the reports are made, with capitals and an accent. Addresses need no such
    // registration.
    installed->treatAsPrivate("Amélie Canary");
    installed->screens().reportEvent("Newsletter amelie.canary@example.org", "Amélie Canary");
    // The address stands in the key of a parameter and the name in its value, so keys have to be
    // treated as well as values.
    installed->appEvents().logAppEvent("registration_complete", std::nullopt,
                                       {{"amelie.canary@example.org", "Amélie Canary"}});
    for (const auto& report : sink->reports) {
        // The whole line is searched, so a leak in any field would be found. Both spellings are
        // needed because find() is case-sensitive.
        const std::string line = toJson(report).dump();
        EXPECT_EQ(line.find("canary"), std::string::npos) << line;
        EXPECT_EQ(line.find("Canary"), std::string::npos) << line;
    }
}

TEST(Reporting, RecentReportsAreBounded) {
    ScopedReporting installed;
    for (std::size_t i = 0; i < Reporting::kRecentKept + 10; ++i) {
        installed->screens().reportScreenView("Screen " + std::to_string(i));
    }
    ASSERT_EQ(installed->recent().size(), Reporting::kRecentKept);
    // The oldest go first: ten more than the limit were made, so "Screen 0" to "Screen 9" are gone
    // and "Screen 10" is at the front.
    EXPECT_EQ(installed->recent().front().fields["screen"], "Screen 10");
}

} // namespace
} // namespace services_test
