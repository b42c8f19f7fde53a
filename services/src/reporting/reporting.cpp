/*
 * Gathers the events of three reporting facilities in one hub and hands them to the sinks. The
 * embedded facilities turn their calls into a kind and JSON fields and pass them to
 * Reporting::submit, which stamps, filters and records the report before the sinks get it. Code
 * reaches the hub through Reporting::current(), which gives the one installed by the innermost
 * ScopedReporting, or else a shared default.
 */
#include "services/reporting/reporting.hpp"

#include "engine/time.hpp"
#include "services/reporting/privacy.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace services::reporting {
namespace {

using Json = nlohmann::ordered_json;

// Returns a reference to the pointer itself, so that ScopedReporting can assign through it.
Reporting*& installed() {
    static Reporting* r = nullptr;
    return r;
}

class EmbeddedScreens final : public ScreenEventReporter {
public:
    explicit EmbeddedScreens(Reporting& hub) : hub_(hub) {}
    void reportScreenView(const std::string& screenName) override {
        hub_.submit(Facility::ScreenAndEvent, kind::kScreenView, Json{{"screen", screenName}});
    }
    void reportEvent(const std::string& category, const std::string& action,
                     std::optional<std::int64_t> value) override {
        Json fields{{"category", category}, {"action", action}};
        if (value) {
            fields["value"] = *value;
        }
        hub_.submit(Facility::ScreenAndEvent, kind::kEvent, std::move(fields));
    }

private:
    // The hub owns this object through its Facilities, so the reference stays valid for the
    // object's whole life.
    Reporting& hub_;
};

class EmbeddedAnalytics final : public RemoteAnalytics {
public:
    explicit EmbeddedAnalytics(Reporting& hub) : hub_(hub) {}
    void logEvent(const std::string& name) override {
        hub_.submit(Facility::RemoteAnalytics, kind::kLogEvent, Json{{"name", name}});
    }
    void logEvent(const std::string& name, const std::string& parameterName,
                  const std::string& parameterValue) override {
        hub_.submit(Facility::RemoteAnalytics, kind::kLogEvent,
                    Json{{"name", name}, {"parameters", Json{{parameterName, parameterValue}}}});
    }
    void setCurrentScreen(const std::string& screenName, const std::string& screenClass) override {
        hub_.submit(Facility::RemoteAnalytics, kind::kCurrentScreen,
                    Json{{"screen", screenName}, {"class", screenClass}});
    }
    // Json::object() makes the fields {}, where a default Json would be null.
    void logLoginEvent() override { hub_.submit(Facility::RemoteAnalytics, kind::kLogin, Json::object()); }

private:
    Reporting& hub_;
};

// Initialisation is local (the accounts come from the deployment settings), so it completes at once.
class EmbeddedAppEvents final : public AppEventsService {
public:
    explicit EmbeddedAppEvents(Reporting& hub) : hub_(hub) {}
    // Reports the initialisation once but runs the callback on every call, before returning. The
    // flag is set first, so a callback that asks isInitialized() gets true, and one that calls
    // init again causes no second report.
    void init(std::function<void()> onInitialised) override {
        if (!initialised_) {
            initialised_ = true;
            hub_.submit(Facility::AppEvents, kind::kInitialise, Json::object());
        }
        if (onInitialised) {
            onInitialised();
        }
    }
    bool isInitialized() const override { return initialised_; }
    void activateApp() override { hub_.submit(Facility::AppEvents, kind::kActivateApp, Json::object()); }
    void logAppEvent(const std::string& eventName, std::optional<float> value,
                     const AppEventParameters& parameters) override {
        Json fields{{"name", eventName}};
        if (value) {
            fields["value"] = *value;
        }
        // The "parameters" key appears only when there are some, as "value" does above.
        if (!parameters.empty()) {
            Json p = Json::object();
            for (const auto& [name, text] : parameters) {
                p[name] = text;
            }
            fields["parameters"] = std::move(p);
        }
        hub_.submit(Facility::AppEvents, kind::kAppEvent, std::move(fields));
    }

private:
    Reporting& hub_;
    bool initialised_ = false;
};

// Every text of the report, keys included, goes through the privacy filter.
Json filtered(const Json& value, const std::vector<std::string>& privateTexts) {
    if (value.is_string()) {
        return withoutPrivateTexts(value.get<std::string>(), privateTexts);
    }
    if (value.is_object()) {
        Json out = Json::object();
        for (const auto& [key, item] : value.items()) {
            // Keys that become equal through the filter share one entry, and the later value
            // stays: two keys that are each just an address both turn into the removed text.
            out[withoutPrivateTexts(key, privateTexts)] = filtered(item, privateTexts);
        }
        return out;
    }
    if (value.is_array()) {
        Json out = Json::array();
        for (const auto& item : value) {
            out.push_back(filtered(item, privateTexts));
        }
        return out;
    }
    // Numbers, booleans and null pass unchanged.
    return value;
}

} // namespace

// The facilities only store the hub reference while being built, which matters because the
// Reporting constructor passes *this before it has finished.
struct Reporting::Facilities {
    explicit Facilities(Reporting& hub) : screens(hub), analytics(hub), appEvents(hub) {}
    EmbeddedScreens screens;
    EmbeddedAnalytics analytics;
    EmbeddedAppEvents appEvents;
};

Reporting& Reporting::current() {
    if (installed()) {
        return *installed();
    }
    // Built on the first call that finds nothing installed, and kept until the program ends.
    // Without sinks its reports go no further than recent_.
    static Reporting quiet;
    return quiet;
}

Reporting::Reporting(ReportingAccounts accounts)
    : accounts_(std::move(accounts)), facilities_(std::make_unique<Facilities>(*this)),
      utcNow_(&utcTimestamp) {}

// Defined here because unique_ptr needs the complete Facilities type to delete it.
Reporting::~Reporting() = default;

ScreenEventReporter& Reporting::screens() {
    return facilities_->screens;
}
RemoteAnalytics& Reporting::analytics() {
    return facilities_->analytics;
}
AppEventsService& Reporting::appEvents() {
    return facilities_->appEvents;
}

// A null sink is ignored. One added twice gets each report twice, and removeSink takes out both
// entries.
void Reporting::addSink(std::shared_ptr<ReportSink> sink) {
    if (sink) {
        sinks_.push_back(std::move(sink));
    }
}

void Reporting::removeSink(const std::shared_ptr<ReportSink>& sink) {
    std::erase(sinks_, sink);
}

// Applies to reports submitted from now on; those in recent_ are not filtered again. Duplicates
// are found by exact comparison, although the filter itself ignores case.
void Reporting::treatAsPrivate(std::string text) {
    if (!text.empty() && std::find(privateTexts_.begin(), privateTexts_.end(), text) == privateTexts_.end()) {
        privateTexts_.push_back(std::move(text));
    }
}

void Reporting::submit(Facility facility, std::string_view kind, nlohmann::ordered_json fields) {
    Report report;
    report.time = utcNow_ ? utcNow_() : std::string{};
    // Rounds to whole milliseconds: 12.34567 becomes 12346 and then 12.346.
    report.appTime = std::round(engine::Time::realtimeSinceStartup() * 1000.0) / 1000.0;
    report.facility = facility;
    report.kind = std::string(kind);
    // Filtered before the report is stored or delivered, so neither recent_ nor a sink sees the
    // raw fields.
    report.fields = filtered(fields, privateTexts_);
    switch (facility) {
    case Facility::ScreenAndEvent:
        report.account = accounts_.screenTrackingCode;
        break;
    case Facility::RemoteAnalytics:
        report.account = accounts_.analyticsAppId;
        break;
    case Facility::AppEvents:
        report.account = accounts_.appEventsAppId;
        break;
    }
    recent_.push_back(report);
    // One report enters per call, so removing one is enough to keep the limit.
    if (recent_.size() > kRecentKept) {
        recent_.pop_front();
    }
    // A sink added while delivering first sees the next report.
    const auto sinks = sinks_;
    // Running over a copy keeps the loop valid if a sink changes the list. A sink removed
    // meanwhile is kept alive by the copy and still gets this report.
    for (const auto& sink : sinks) {
        sink->deliver(report);
    }
}

// Remembers the hub installed before and puts its own in place. Nested scopes must end in reverse
// order, or the pointer would go back to a hub that no longer exists.
ScopedReporting::ScopedReporting(ReportingAccounts accounts)
    : reporting_(std::make_unique<Reporting>(std::move(accounts))), previous_(installed()) {
    installed() = reporting_.get();
}

ScopedReporting::~ScopedReporting() {
    // Runs before the members are destroyed, so current() has stopped returning this hub by the
    // time it goes.
    installed() = previous_;
}

std::string utcTimestamp() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    // Taken from the same now as the seconds, so the two parts belong together.
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    const std::time_t t = system_clock::to_time_t(now);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[96];
    // tm counts years from 1900 and months from 0, so January prints as 01. The milliseconds are
    // padded to three digits: 42 gives ".042".
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms));
    return text;
}

} // namespace services::reporting
