/*
 * Initialises the app-events service when the component wakes or the application resumes, reports
 * an activation where the service is already up, and registers the two reporting component types
 * by name.
 */
#include "settings/fb_app_events.hpp"

#include "engine/reflection.hpp"
#include "services/reporting/reporting.hpp"
#include "settings/analytics_reporter.hpp"

namespace settings {

void FbAppEvents::awake() {
    auto& service = services::reporting::Reporting::current().appEvents();
    if (service.isInitialized()) {
        service.activateApp();
    } else {
        // This init gets no completion callback, whereas the one on resume passes a callback that
        // activates the app.
        service.init();
    }
}

void FbAppEvents::onApplicationPause(bool paused) {
    if (paused) {
        return;
    }
    auto& service = services::reporting::Reporting::current().appEvents();
    if (service.isInitialized()) {
        service.activateApp();
    } else {
        // The service reached at completion is the one current then.
        service.init([] { services::reporting::Reporting::current().appEvents().activateApp(); });
    }
}

void registerReportingTypes() {
    engine::TypeRegistry::global().add<FbAppEvents>("FbAppEvents");
    engine::TypeRegistry::global().add<AnalyticsReporter>("AnalyticsReporter");
}

} // namespace settings
