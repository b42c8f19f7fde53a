/*
 * Appends each report as one line of JSON to a file and keeps one earlier file beside it when the
 * size limit is reached.
 */
#include "services/reporting/report_file.hpp"

#include "engine/log.hpp"

#include <fstream>
#include <system_error>

namespace services::reporting {

ReportFile::ReportFile(std::filesystem::path path, std::uint64_t maxBytes)
    : path_(std::move(path)), maxBytes_(maxBytes) {}

std::filesystem::path ReportFile::rotatedPath() const {
    auto rotated = path_;
    // Adds to the file name itself: "reports.log" becomes "reports.log.1".
    rotated += ".1";
    return rotated;
}

void ReportFile::rotate() {
    std::error_code ec;
    std::filesystem::rename(path_, rotatedPath(), ec);
    // If the file cannot be moved aside it is deleted, so that it does not outgrow the limit.
    if (ec) {
        std::filesystem::remove(path_, ec);
    }
}

void ReportFile::deliver(const Report& report) {
    const std::string line =
        toJson(report).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    std::error_code ec;
    const auto size = std::filesystem::file_size(path_, ec);
    // At a limit of 1000, a file of 950 bytes and a line of 80 rotate first. An empty file does
    // not, so an oversized line is still written.
    if (!ec && size > 0 && size + line.size() > maxBytes_) {
        rotate();
    }
    std::ofstream out(path_, std::ios::app | std::ios::binary);
    out << line;
    out.flush();
    if (!out && !warned_) {
        // Once per run: the reports are not worth a line each, and the reason does not change.
        warned_ = true;
        engine::Log::warning("Reports cannot be written to " + path_.string());
    } else if (out) {
        // A successful write arms the warning again.
        warned_ = false;
    }
}

} // namespace services::reporting
