#pragma once
// Plain records as JSON files in the persistent data folder.
//
// Saves are atomic (temporary file in the same folder, flushed, renamed over the old one), so a
// crash or a full disk leaves the old file or the new one, never a part. A failed save is logged
// and changes nothing on disk; the caller's record is untouched, so the next save writes it again.
//
// A file that is not a JSON object is moved aside to "<fileName>.unreadable-<UTC time>" before
// anything could replace it; one whose members only partly fit the record is read as far as it
// fits and a copy is kept under the same kind of name. Both are logged with the paths.

#include "engine/files.hpp"
#include "engine/log.hpp"
#include "engine/record_json.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace core {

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
    // answers true; record is none when the text is not a JSON object (the file is then kept aside).
    template <engine::PlainRecord R>
    static bool LoadJsonFromSavedDataPath(std::string_view fileName, std::optional<R>& record) {
        record.reset();
        const std::optional<std::string> text = ReadText(fileName);
        if (!text) {
            return false;
        }
        engine::RecordProblems problems;
        record = engine::recordFromText<R>(*text, &problems);
        if (!record) {
            KeepUnreadable(fileName, false, {});
        } else if (!problems.empty()) {
            KeepUnreadable(fileName, true, problems);
        }
        return true;
    }

    // The name an unreadable file is kept under, beside the original.
    static std::filesystem::path UnreadableCopyPath(const std::filesystem::path& original);

private:
    static bool WriteText(const std::string& text, std::string_view fileName);
    // Logs the path; nullopt only when there is no file. A file that exists but cannot be read
    // answers an empty text, which then reads as unreadable.
    static std::optional<std::string> ReadText(std::string_view fileName);
    static void KeepUnreadable(std::string_view fileName, bool partly,
                               const engine::RecordProblems& problems);
};

} // namespace core
