/*
 * Keeps log lines in memory and copies them to stderr and to an optional file. info, warning and
 * error all lead to write(), which holds the one mutex across its outputs, so lines from several
 * threads do not mix. Entries store the bare text; the time and level prefix are added only to the
 * printed copies, so searches must leave them out.
 */
#include "engine/log.hpp"

#include <algorithm>
#include <cmath>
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
    // While empty, lines carry no time at all.
    std::optional<double> time;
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
        // Half the entries go at once, the oldest 100000 of 200000, so the costly shift of the
        // rest is not repeated on every later write.
        s.entries.erase(s.entries.begin(), s.entries.begin() + kMaxEntries / 2);
    }
    s.entries.push_back({level, std::string(text)});
    const std::string time = s.time ? formatTime(*s.time) + " " : std::string();
    if (s.echo) {
        // A string_view need not end in a NUL, so the length is passed along with the pointer.
        std::fprintf(stderr, "%s%s%.*s\n", time.c_str(), prefix(level), static_cast<int>(text.size()),
                     text.data());
    }
    if (s.file.is_open()) {
        // A write that failed (a full disk) leaves the stream failed for good: clear it, so the log
        // takes up again, with what it held, once there is room.
        if (!s.file) {
            s.file.clear();
        }
        s.file << time << prefix(level) << text << '\n';
        // Flushed line by line, so that a crash does not take the last lines with it.
        s.file.flush();
    }
}

std::string Log::formatTime(double seconds) {
    // Negative times count as 0. 3725.5 seconds become 3725500 ms and print as 1:02:05.500; hours
    // are neither padded nor wrapped.
    const auto ms = static_cast<long long>(std::llround(std::max(0.0, seconds) * 1000.0));
    char out[32];
    std::snprintf(out, sizeof out, "%lld:%02lld:%02lld.%03lld", ms / 3600000, ms / 60000 % 60, ms / 1000 % 60,
                  ms % 1000);
    return out;
}

void Log::setTime(std::optional<double> seconds) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.time = seconds;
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

bool Log::setFile(const std::filesystem::path& path) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (s.file.is_open()) {
        s.file.close();
    }
    // An empty path only closes the current file, and that counts as success.
    if (path.empty()) {
        return true;
    }
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    s.file.clear();
    // Opened for appending, so earlier content stays.
    s.file.open(path, std::ios::app);
    return s.file.is_open();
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
    // Takes no lock itself: count() does, and locking a std::mutex twice in one thread is not
    // allowed. The whole text must match, unlike containsSubstring.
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
    // Only the memory is emptied; the file, the echo setting and the time stay as they were.
    s.entries.clear();
}

} // namespace engine
