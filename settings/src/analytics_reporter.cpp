/*
 * Passes screen views and events on to the current reporting service, which is looked up again on
 * each call, so the component keeps no state; a number is sent only by the overload that takes
 * one.
 */
#include "settings/analytics_reporter.hpp"

#include "services/reporting/reporting.hpp"

namespace settings {

void AnalyticsReporter::LogScreen(const std::string& screenName) {
    services::reporting::Reporting::current().screens().reportScreenView(screenName);
}

void AnalyticsReporter::LogEvent(const std::string& category, const std::string& action) {
    services::reporting::Reporting::current().screens().reportEvent(category, action);
}

void AnalyticsReporter::LogEvent(const std::string& category, const std::string& action, std::int64_t value) {
    services::reporting::Reporting::current().screens().reportEvent(category, action, value);
}

} // namespace settings
