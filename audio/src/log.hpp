#pragma once

#include "audio/types.hpp"

#include <set>
#include <string>
#include <string_view>

namespace audio::detail {

// Writes to the application's sink (stderr by default) and remembers which names were already
// reported, so an unknown name posted every frame is logged once.
class Log {
public:
    void setSink(LogSink sink);
    void write(LogLevel level, std::string_view text) const;
    void error(std::string_view text) const { write(LogLevel::Error, text); }
    void warning(std::string_view text) const { write(LogLevel::Warning, text); }
    void info(std::string_view text) const { write(LogLevel::Info, text); }
    // Logs only the first time this (kind, name) pair is seen.
    void once(LogLevel level, std::string_view kind, std::string_view name, std::string_view text);

private:
    LogSink sink_;
    std::set<std::string, std::less<>> reported_;
};

} // namespace audio::detail
