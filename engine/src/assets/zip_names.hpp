#pragma once
// The raw entry names of a zip archive's central directory. libzip hands names out as C strings,
// which hides a NUL inside a name; this walk sees the stored bytes.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::detail {

// nullopt when the central directory cannot be walked here (zip64 archives); libzip still checks
// those.
std::optional<std::vector<std::string>> rawZipEntryNames(std::string_view archive);

} // namespace engine::detail
