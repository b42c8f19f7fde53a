/*
 * Hands messages to the sink if one is set, else to stderr, and filters repeats through a set of
 * keys.
 */
#include "log.hpp"

#include <cstdio>

namespace audio::detail {

namespace {
const char* levelName(LogLevel level) {
    switch (level) {
    case LogLevel::Debug:
        return "debug";
    case LogLevel::Info:
        return "info";
    case LogLevel::Warning:
        return "warning";
    case LogLevel::Error:
        return "error";
    }
    return "?";
}
} // namespace

void Log::setSink(LogSink sink) {
    sink_ = std::move(sink);
}

void Log::write(LogLevel level, std::string_view text) const {
    if (sink_) {
        sink_(level, text);
        return;
    }
    // A string_view need not end in NUL, so its length goes in as the precision.
    std::fprintf(stderr, "[audio %s] %.*s\n", levelName(level), static_cast<int>(text.size()), text.data());
}

void Log::once(LogLevel level, std::string_view kind, std::string_view name, std::string_view text) {
    std::string key;
    key.reserve(kind.size() + name.size() + 1);
    // The newline keeps pairs apart: without it "ab" + "c" and "a" + "bc" would make one key.
    // Level and text are not part of the key.
    key.append(kind).push_back('\n');
    key.append(name);
    if (reported_.insert(std::move(key)).second) {
        write(level, text);
    }
}

} // namespace audio::detail
