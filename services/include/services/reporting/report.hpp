#pragma once
// One usage report: when it was made, by which facility, what kind, and its fields. Every sink
// receives reports in this form; the line written to reports.jsonl and each entry of a batch sent
// to the collector is toJson() of it.

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace services::reporting {

enum class Facility {
    ScreenAndEvent,  // screen views and category/action events
    RemoteAnalytics, // the remote services' analytics
    AppEvents,       // the social-network app-events service
};

// "screen-and-event", "remote-analytics", "app-events"
std::string_view facilityName(Facility facility);

// Kinds, as written in reports.
namespace kind {
inline constexpr std::string_view kScreenView = "screen-view";
inline constexpr std::string_view kEvent = "event";
inline constexpr std::string_view kLogEvent = "log-event";
inline constexpr std::string_view kCurrentScreen = "current-screen";
inline constexpr std::string_view kLogin = "login";
inline constexpr std::string_view kInitialise = "initialise";
inline constexpr std::string_view kActivateApp = "activate-app";
inline constexpr std::string_view kAppEvent = "app-event";
} // namespace kind

struct Report {
    std::string time;   // UTC, "2026-12-24T06:40:00.250Z"
    double appTime = 0; // the application's real time since start-up (virtual when headless)
    Facility facility = Facility::ScreenAndEvent;
    std::string kind;
    nlohmann::ordered_json fields = nlohmann::ordered_json::object();
    std::string account; // the facility's account identity from the deployment settings, if any
};

nlohmann::ordered_json toJson(const Report& report);

// Receives every report on the main thread; must not block.
class ReportSink {
public:
    virtual ~ReportSink() = default;
    virtual void deliver(const Report& report) = 0;
};

} // namespace services::reporting
