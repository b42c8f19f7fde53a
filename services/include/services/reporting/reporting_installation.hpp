#pragma once
// Start-up of usage reporting for a run, undone when it goes: installs the reporting with the
// deployment settings' accounts, the report file in the data folder and, when the settings name a
// collector, the batch upload to it. Declare it after the application.
//
//   const services::reporting::ReportingInstallation reporting(application, settingsFile);

#include "services/reporting/collector_upload.hpp"
#include "services/reporting/report_file.hpp"
#include "services/reporting/reporting.hpp"
#include "services/storage/settings.hpp"

#include <filesystem>
#include <memory>

namespace services::reporting {

class ReportingInstallation {
public:
    // Settings that cannot be read leave the defaults (report file only), with a warning.
    ReportingInstallation(engine::Application& application, const std::filesystem::path& settingsFile);
    ReportingInstallation(engine::Application& application, const storage::ReportingSettings& settings);
    ~ReportingInstallation();
    ReportingInstallation(const ReportingInstallation&) = delete;
    ReportingInstallation& operator=(const ReportingInstallation&) = delete;

    Reporting& reporting() { return *installed_; }
    const std::shared_ptr<ReportFile>& file() const { return file_; }
    const std::shared_ptr<CollectorUpload>& upload() const { return upload_; } // null without a collector

private:
    ScopedReporting installed_;
    std::shared_ptr<ReportFile> file_;
    std::shared_ptr<CollectorUpload> upload_;
};

} // namespace services::reporting
