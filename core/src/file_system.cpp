#include "core/file_system.hpp"

#include "engine/platform.hpp"

#include <chrono>
#include <ctime>

namespace core {

namespace {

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
    for (int n = 2; std::filesystem::exists(candidate, ec); ++n) {
        candidate = base + "-" + std::to_string(n);
    }
    return candidate;
}

bool FileSystem::WriteText(const std::string& text, std::string_view fileName) {
    const std::filesystem::path path = SavedDataPath(fileName);
    engine::Log::info(path.string());
    std::string why;
    if (!engine::writeFileAtomically(path, text, &why)) {
        engine::Log::error("Could not save " + path.string() + " (" + why +
                           "); the progress stays in memory and the next save writes it again");
        return false;
    }
    return true;
}

std::optional<std::string> FileSystem::ReadText(std::string_view fileName) {
    const std::filesystem::path path = SavedDataPath(fileName);
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        return std::nullopt;
    }
    engine::Log::info(path.string());
    std::string why;
    std::optional<std::string> text = engine::readWholeFile(path, &why);
    if (!text) {
        engine::Log::error("Could not read " + path.string() + " (" + why + ")");
        return std::string();
    }
    return text;
}

void FileSystem::KeepUnreadable(std::string_view fileName, bool partly,
                                const engine::RecordProblems& problems) {
    const std::filesystem::path path = SavedDataPath(fileName);
    const std::filesystem::path kept = UnreadableCopyPath(path);
    std::error_code ec;
    if (partly) {
        // The record read what fitted; the original stays in place until the next save.
        std::filesystem::copy_file(path, kept, ec);
    } else {
        std::filesystem::rename(path, kept, ec);
    }
    const std::string what =
        partly ? path.string() + " was read in part (not understood: " + joinProblems(problems) + ")"
               : path.string() + " could not be read and is not used";
    if (ec) {
        engine::Log::error(what + "; it could not be kept as " + kept.string() + " (" + ec.message() + ")");
    } else {
        engine::Log::warning(what + "; the file is kept as " + kept.string());
    }
}

} // namespace core
