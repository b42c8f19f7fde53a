#pragma once
// The reporting in use by the application: the three facilities, the sinks every report goes to,
// and the privacy filter in front of them.
//
//   services::reporting::ScopedReporting installed(accounts);      // at start-up, for the run
//   installed->addSink(std::make_shared<ReportFile>(dataFolder / "reports.jsonl"));
//   services::reporting::Reporting::current().screens().reportScreenView("Map Scene");
//
// Without an installed reporting, current() is a quiet one that keeps recent reports in memory
// only, so scenes and tests can report without set-up. Main thread only.

#include "services/reporting/facilities.hpp"
#include "services/reporting/report.hpp"

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace services::reporting {

// Account identities of the three services; deployment settings, written into each report.
struct ReportingAccounts {
    std::string screenTrackingCode;
    std::string analyticsAppId;
    std::string appEventsAppId;
};

class Reporting {
public:
    static Reporting& current();

    explicit Reporting(ReportingAccounts accounts = {});
    ~Reporting();
    Reporting(const Reporting&) = delete;
    Reporting& operator=(const Reporting&) = delete;

    ScreenEventReporter& screens();
    RemoteAnalytics& analytics();
    AppEventsService& appEvents();

    void addSink(std::shared_ptr<ReportSink> sink);
    void removeSink(const std::shared_ptr<ReportSink>& sink);

    // A text that must never leave in a report (a contact's name or address, once known). Texts
    // that look like e-mail addresses are removed whether or not they were named here.
    void treatAsPrivate(std::string text);

    // The most recent reports, oldest first (at most kRecentKept), for checks and the debug panel.
    static constexpr std::size_t kRecentKept = 256;
    const std::deque<Report>& recent() const { return recent_; }
    void clearRecent() { recent_.clear(); }

    // The UTC time written into reports (tests fix it).
    void setClock(std::function<std::string()> utcNow) { utcNow_ = std::move(utcNow); }

    // Filters, stamps and hands a report to every sink. Used by the facilities.
    void submit(Facility facility, std::string_view kind, nlohmann::ordered_json fields);

private:
    friend class ScopedReporting;
    struct Facilities;

    ReportingAccounts accounts_;
    std::unique_ptr<Facilities> facilities_;
    std::vector<std::shared_ptr<ReportSink>> sinks_;
    std::vector<std::string> privateTexts_;
    std::deque<Report> recent_;
    std::function<std::string()> utcNow_;
};

// Makes a reporting the current one for its lifetime; the previous one comes back after it.
class ScopedReporting {
public:
    explicit ScopedReporting(ReportingAccounts accounts = {});
    ~ScopedReporting();
    ScopedReporting(const ScopedReporting&) = delete;
    ScopedReporting& operator=(const ScopedReporting&) = delete;

    Reporting& operator*() { return *reporting_; }
    Reporting* operator->() { return reporting_.get(); }
    const Reporting* operator->() const { return reporting_.get(); }

private:
    std::unique_ptr<Reporting> reporting_;
    Reporting* previous_ = nullptr;
};

// "now" as "2026-12-24T06:40:00.250Z".
std::string utcTimestamp();

} // namespace services::reporting
