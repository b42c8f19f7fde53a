/*
 * Turns a report into the JSON object that is written or sent. ordered_json keeps the keys in the
 * order of assignment, so the output has a steady layout; the account key is left out when empty.
 */
#include "services/reporting/report.hpp"

namespace services::reporting {

std::string_view facilityName(Facility facility) {
    switch (facility) {
    case Facility::ScreenAndEvent:
        return "screen-and-event";
    case Facility::RemoteAnalytics:
        return "remote-analytics";
    case Facility::AppEvents:
        return "app-events";
    }
    return "unknown";
}

nlohmann::ordered_json toJson(const Report& report) {
    nlohmann::ordered_json j;
    j["time"] = report.time;
    j["appTime"] = report.appTime;
    j["facility"] = facilityName(report.facility);
    if (!report.account.empty()) {
        j["account"] = report.account;
    }
    j["kind"] = report.kind;
    j["fields"] = report.fields;
    return j;
}

} // namespace services::reporting
