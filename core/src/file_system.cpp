/*
 * Maps file names to paths under the platform's persistent data folder, writes text there and
 * reads JSON back. ReadJson tells the caller whether the file was absent, could not be read, was
 * not JSON or was parsed. Text that does not parse goes to KeepUnreadable, which moves the file to
 * a free name beside it; for a record read in part it copies instead.
 */
#include "core/file_system.hpp"

#include "core/file_io.hpp"
#include "engine/platform.hpp"

#include <chrono>
#include <ctime>

namespace core {

namespace {

// Eight date digits, T, six time digits and Z make 16 characters, which fit the buffer. Having no
// colons or spaces, the stamp can be part of a file name.
std::string utcStamp() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &parts);
    return text;
}

std::string joinProblems(const engine::RecordProblems& problems) {
    std::string out;
    for (const auto& p : problems) {
        out += out.empty() ? p : ", " + p;
    }
    return out;
}

} // namespace

std::filesystem::path FileSystem::SavedDataPath(std::string_view fileName) {
    return engine::Platform::persistentDataPath() / std::filesystem::path(fileName);
}

std::filesystem::path FileSystem::UnreadableCopyPath(const std::filesystem::path& original) {
    const std::string base = original.string() + ".unreadable-" + utcStamp();
    std::filesystem::path candidate = base;
    std::error_code ec;
    // The stamp changes once a second, so a further copy within that second ends in "-2", the next
    // in "-3". If the check itself fails, exists returns false and the current candidate is taken.
    for (int n = 2; std::filesystem::exists(candidate, ec); ++n) {
        candidate = base + "-" + std::to_string(n);
    }
    return candidate;
}

bool FileSystem::WriteText(const std::string& text, std::string_view fileName) {
    const std::filesystem::path path = SavedDataPath(fileName);
    engine::Log::info(path.string());
    std::string why;
    if (!writeFileDurably(path, text, &why)) {
        engine::Log::error("Could not save " + path.string() + " (" + why +
                           "); the progress stays in memory and the next save writes it again");
        return false;
    }
    return true;
}

std::optional<nlohmann::json> FileSystem::ReadJson(std::string_view fileName, const JsonListBounds& bounds,
                                                   LoadReport& report,
                                                   std::vector<DroppedElements>& dropped) {
    const std::filesystem::path path = SavedDataPath(fileName);
    ReadOutcome read = readFileWithRetries(path);
    if (read.kind == ReadOutcome::Kind::Missing) {
        report.status = LoadStatus::Missing;
        return std::nullopt;
    }
    engine::Log::info(path.string());
    // Nothing is moved here: a failed read says nothing about the contents.
    if (read.kind == ReadOutcome::Kind::Failed) {
        report.status = LoadStatus::ReadFailed;
        report.error = read.error;
        engine::Log::error("Could not read " + path.string() + " (" + read.error + ", " +
                           std::to_string(read.attempts) + " attempts); the file is left as it is");
        return std::nullopt;
    }
    auto json = parseJsonWithBounds(read.text, bounds, dropped);
    report.status = json ? LoadStatus::Read : LoadStatus::NotJson;
    if (!json) {
        // Moving the file away leaves its name free for the next save. The status stays NotJson
        // whether or not the move works.
        KeepUnreadable(fileName, false, {}, {});
    }
    return json;
}

void FileSystem::KeepUnreadable(std::string_view fileName, bool partly,
                                const engine::RecordProblems& problems,
                                const std::vector<DroppedElements>& dropped) {
    const std::filesystem::path path = SavedDataPath(fileName);
    const std::filesystem::path kept = UnreadableCopyPath(path);
    // With an error_code, copy and rename report failure instead of throwing, so the load goes on
    // and the log says why.
    std::error_code ec;
    if (partly) {
        // The record read what fitted; the original stays in place until the next save.
        std::filesystem::copy_file(path, kept, ec);
    } else {
        std::filesystem::rename(path, kept, ec);
    }
    std::string what = path.string() + " could not be read and is not used";
    if (partly) {
        what = path.string() + " was read in part (";
        // With both kinds present the text in brackets is "not understood: a, b; lists longer than
        // ...".
        if (!problems.empty()) {
            what += "not understood: " + joinProblems(problems);
        }
        if (!dropped.empty()) {
            what += std::string(problems.empty() ? "" : "; ") +
                    "lists longer than this version keeps, the rest dropped: " + describeDropped(dropped);
        }
        what += ")";
    }
    if (ec) {
        engine::Log::error(what + "; it could not be kept as " + kept.string() + " (" + ec.message() + ")");
    } else {
        engine::Log::warning(what + "; the file is kept as " + kept.string());
    }
}

} // namespace core
