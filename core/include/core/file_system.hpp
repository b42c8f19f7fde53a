#pragma once
// Plain records as JSON files in the persistent data folder.
//
// Saves are durable and atomic (core/file_io.hpp): a crash, a power loss or a full disk leaves the
// old file or the new one, never a part. A failed save is logged and changes nothing on disk; the
// caller's record is untouched, so the next save writes it again.
//
// Loads tell a file that could not be read (an I/O error, tried again a few times: the file is
// left untouched) from one that was read whole and is not a JSON object (moved aside to
// "<fileName>.unreadable-<UTC time>"). A file whose members only partly fit the record, or whose
// lists are longer than their bounds, is read as far as it fits and a copy is kept under the same
// kind of name. All of these are logged with the paths.

#include "core/json_list_bounds.hpp"
#include "engine/log.hpp"
#include "engine/record_json.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace core {

enum class LoadStatus {
    Missing,    // no file
    Read,       // read and parsed (possibly in part; see the log)
    NotJson,    // read whole, not a JSON object; moved aside
    ReadFailed, // could not be read; left untouched
};

struct LoadReport {
    LoadStatus status = LoadStatus::Missing;
    std::string error; // the system's error text for ReadFailed
};

class FileSystem {
public:
    // The persistent data folder joined with fileName.
    static std::filesystem::path SavedDataPath(std::string_view fileName);

    // Writes the record as pretty JSON followed by one line end; logs the full path first.
    // Returns false (and logs why) when the file could not be written.
    template <engine::PlainRecord R>
    static bool SaveJsonToSavedDataPath(const R& record, std::string_view fileName) {
        return WriteText(engine::recordToText(record), fileName);
    }

    // No file: record := none, false. Otherwise logs the full path, reads and parses the file and
    // answers true; record is none when the file could not be read or is not a JSON object.
    template <engine::PlainRecord R>
    static bool LoadJsonFromSavedDataPath(std::string_view fileName, std::optional<R>& record,
                                          LoadReport* report = nullptr, const JsonListBounds& bounds = {}) {
        record.reset();
        LoadReport local;
        LoadReport& out = report ? *report : local;
        std::vector<DroppedElements> dropped;
        const std::optional<nlohmann::json> json = ReadJson(fileName, bounds, out, dropped);
        if (out.status == LoadStatus::Missing) {
            return false;
        }
        if (!json) {
            return true;
        }
        engine::RecordProblems problems;
        record = engine::recordFromJson<R>(*json, &problems);
        if (!record) {
            out.status = LoadStatus::NotJson;
            KeepUnreadable(fileName, false, {}, {});
        } else if (!problems.empty() || !dropped.empty()) {
            KeepUnreadable(fileName, true, problems, dropped);
        }
        return true;
    }

    // The name an unreadable file is kept under, beside the original.
    static std::filesystem::path UnreadableCopyPath(const std::filesystem::path& original);

private:
    static bool WriteText(const std::string& text, std::string_view fileName);
    // Logs the path. Sets report.status; the JSON only when the file was read and parsed.
    static std::optional<nlohmann::json> ReadJson(std::string_view fileName, const JsonListBounds& bounds,
                                                  LoadReport& report, std::vector<DroppedElements>& dropped);
    static void KeepUnreadable(std::string_view fileName, bool partly, const engine::RecordProblems& problems,
                               const std::vector<DroppedElements>& dropped);
};

} // namespace core
