#include "engine/log.hpp"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <mutex>

namespace engine {
namespace {

// Logging may come from the audio or network threads, so the state is guarded.
struct LogState {
    std::mutex mutex;
    std::vector<LogEntry> entries;
    std::ofstream file;
    bool echo = true;
};

LogState& state() {
    static LogState s;
    return s;
}

const char* prefix(LogLevel level) {
    switch (level) {
    case LogLevel::Info:
        return "";
    case LogLevel::Warning:
        return "warning: ";
    case LogLevel::Error:
        return "error: ";
    }
    return "";
}

// Keeps memory bounded in long headless runs.
constexpr std::size_t kMaxEntries = 200000;

} // namespace

void Log::write(LogLevel level, std::string_view text) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (s.entries.size() >= kMaxEntries) {
        s.entries.erase(s.entries.begin(), s.entries.begin() + kMaxEntries / 2);
    }
    s.entries.push_back({level, std::string(text)});
    if (s.echo) {
        std::fprintf(stderr, "%s%.*s\n", prefix(level), static_cast<int>(text.size()), text.data());
    }
    if (s.file.is_open()) {
        s.file << prefix(level) << text << '\n';
        s.file.flush();
    }
}

void Log::info(std::string_view text) {
    write(LogLevel::Info, text);
}
void Log::warning(std::string_view text) {
    write(LogLevel::Warning, text);
}
void Log::error(std::string_view text) {
    write(LogLevel::Error, text);
}

void Log::setFile(const std::filesystem::path& path) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (s.file.is_open()) {
        s.file.close();
    }
    if (!path.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);
        s.file.open(path, std::ios::app);
    }
}

void Log::setEchoToStderr(bool echo) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.echo = echo;
}

std::vector<LogEntry> Log::entries() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return s.entries;
}

bool Log::contains(std::string_view text) {
    return count(text) > 0;
}

bool Log::containsSubstring(std::string_view fragment) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return std::any_of(s.entries.begin(), s.entries.end(),
                       [&](const LogEntry& e) { return e.text.find(fragment) != std::string::npos; });
}

std::size_t Log::count(std::string_view text) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return static_cast<std::size_t>(
        std::count_if(s.entries.begin(), s.entries.end(), [&](const LogEntry& e) { return e.text == text; }));
}

void Log::clear() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.entries.clear();
}

} // namespace engine
