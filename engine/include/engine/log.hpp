#pragma once
// Debug log: plain text lines to standard error and to a file in the data folder.
// The stored text is exactly what the caller wrote; the level prefix is added only on output,
// so tests can assert the system's own log texts as they stand.

#include <cstddef>
#include <filesystem>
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

    // Output targets. The file is appended to; an empty path closes it.
    static void setFile(const std::filesystem::path& path);
    static void setEchoToStderr(bool echo);

    // What was logged since the last clear (kept in memory for tests and the debug panel).
    static std::vector<LogEntry> entries();
    static bool contains(std::string_view text);              // a line equal to text
    static bool containsSubstring(std::string_view fragment); // a line containing fragment
    static std::size_t count(std::string_view text);
    static void clear();
};

} // namespace engine
