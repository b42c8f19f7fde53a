#pragma once
// The embedded record of every report: one JSON line per report appended to a file (reports.jsonl
// in the data folder). When the next line would take the file past the size limit, the file
// becomes "<name>.1" (replacing the older one) and a new file starts, so at most about twice the
// limit is kept.

#include "services/reporting/report.hpp"

#include <cstdint>
#include <filesystem>

namespace services::reporting {

inline constexpr const char* kReportFileName = "reports.jsonl";

class ReportFile final : public ReportSink {
public:
    static constexpr std::uint64_t kDefaultMaxBytes = 1024 * 1024;

    explicit ReportFile(std::filesystem::path path, std::uint64_t maxBytes = kDefaultMaxBytes);
    void deliver(const Report& report) override;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path rotatedPath() const;

private:
    void rotate();

    std::filesystem::path path_;
    std::uint64_t maxBytes_;
    bool warned_ = false;
};

} // namespace services::reporting
