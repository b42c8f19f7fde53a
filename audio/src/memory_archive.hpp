#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace audio::detail {

using Bytes = std::shared_ptr<const std::vector<std::uint8_t>>;

// The entries of a file package, read whole into memory. Nothing is ever written to disk.
struct Archive {
    std::map<std::string, Bytes, std::less<>> entries;
};

inline constexpr std::uint64_t kMaxEntryBytes = 1ull << 30;
inline constexpr std::uint64_t kMaxArchiveBytes = 4ull << 30;

// An entry name we accept: relative, no "..", no backslash, no NUL, no empty component.
bool safeEntryName(std::string_view name);

std::optional<Archive> readArchive(std::span<const std::uint8_t> bytes, std::string& error);

} // namespace audio::detail
