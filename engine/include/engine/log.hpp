#pragma once
// Debug log: plain text lines to standard error and to a file in the data folder.
// The stored text is exactly what the caller wrote; the time and level prefixes are added only on
// output ("0:01:02.250 warning: text"), so tests can assert the system's own log texts as they
// stand. The time is the application's real time since start-up as of the current frame (virtual
// in a headless run, so the same run writes the same log); without a clock lines have no time.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogEntry {
    LogLevel level;
    std::string text;
};

class Log {
public:
    static void info(std::string_view text);
    static void warning(std::string_view text);
    static void error(std::string_view text);
    static void write(LogLevel level, std::string_view text);

    // Output targets. The file is appended to; an empty path closes it. False if it cannot be opened.
    static bool setFile(const std::filesystem::path& path);
    static void setEchoToStderr(bool echo);
    // The time written before each line from now on; nullopt: none.
    static void setTime(std::optional<double> seconds);
    // "0:01:02.250"
    static std::string formatTime(double seconds);

    // What was logged since the last clear (kept in memory for tests and the debug panel).
    static std::vector<LogEntry> entries();
    static bool contains(std::string_view text);              // a line equal to text
    static bool containsSubstring(std::string_view fragment); // a line containing fragment
    static std::size_t count(std::string_view text);
    static void clear();
};

} // namespace engine
