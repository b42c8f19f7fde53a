/*
 * Sets up usage reporting for an application: reports go to a file in the persistent data folder
 * and, when the settings name a collector endpoint, to that collector too. The constructor that
 * takes a path reads the settings and hands them to the other one, which adds the file sink first
 * and the upload second. Trouble with the settings or the upload is logged as a warning, and the
 * file sink remains.
 */
#include "services/reporting/reporting_installation.hpp"

#include "engine/log.hpp"
#include "engine/platform.hpp"

#include <stdexcept>

namespace services::reporting {
namespace {

storage::ReportingSettings readOrDefaults(const std::filesystem::path& settingsFile) {
    std::string error;
    if (auto settings = storage::readReportingSettings(settingsFile, &error)) {
        return *settings;
    }
    engine::Log::warning("Reporting settings not read (" + error + "); reports stay in the data folder");
    return {};
}

} // namespace

ReportingInstallation::ReportingInstallation(engine::Application& application,
                                             const std::filesystem::path& settingsFile)
    : ReportingInstallation(application, readOrDefaults(settingsFile)) {}

ReportingInstallation::ReportingInstallation(engine::Application& application,
                                             const storage::ReportingSettings& settings)
    : installed_(
          ReportingAccounts{settings.screenTrackingCode, settings.analyticsAppId, settings.appEventsAppId}) {
    // Built before the endpoint is looked at, so the early return below still leaves a working
    // file sink.
    file_ = std::make_shared<ReportFile>(engine::Platform::persistentDataPath() / kReportFileName,
                                         settings.maxFileBytes);
    installed_->addSink(file_);
    if (settings.collectorEndpoint.empty()) {
        return;
    }
    // Only std::invalid_argument is absorbed, which leaves reporting to the file alone; another
    // exception type would leave the constructor.
    try {
        upload_ = std::make_shared<CollectorUpload>(
            application, CollectorOptions{.endpoint = settings.collectorEndpoint,
                                          .batchSize = settings.batchSize,
                                          .flushIntervalSeconds = settings.flushIntervalSeconds,
                                          .maxQueued = settings.maxQueuedReports,
                                          .retryFirstSeconds = settings.retryFirstSeconds,
                                          .retryMaxSeconds = settings.retryMaxSeconds,
                                          .connectTimeoutSeconds = settings.connectTimeoutSeconds});
        installed_->addSink(upload_);
        engine::Log::info("Usage reports are also sent to " + settings.collectorEndpoint);
    } catch (const std::invalid_argument& e) {
        engine::Log::warning(std::string("Usage reports are not sent: ") + e.what());
    }
}

ReportingInstallation::~ReportingInstallation() {
    // upload_ is null when no endpoint was set or its construction was refused. The file sink is
    // not removed here.
    if (upload_) {
        installed_->removeSink(upload_);
    }
}

} // namespace services::reporting
