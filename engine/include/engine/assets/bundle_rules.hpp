#pragma once
// What a bundle may contain: entry names and sizes that are refused before anything is read.

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

// Set from the real content with a wide margin: the largest bundle is under 1 MB and its entries
// unpack to about what they weigh.
struct BundleLimits {
    std::uint64_t maxFileBytes = std::uint64_t{64} << 20;   // the archive file itself
    std::uint64_t maxEntryBytes = std::uint64_t{32} << 20;  // one entry, uncompressed
    std::uint64_t maxTotalBytes = std::uint64_t{128} << 20; // all entries, uncompressed
    // All entries together may also unpack to no more than allowance + factor x the file's size.
    std::uint64_t expansionAllowance = std::uint64_t{16} << 20;
    std::uint64_t expansionFactor = 4;
    std::uint64_t maxEntries = 4096;
    std::size_t maxNameLength = 255;
};

// Empty when the name is acceptable; otherwise why not. Names are relative paths with '/' between
// parts: never absolute, no "..", no backslash, no NUL, no empty part.
std::string entryNameProblem(std::string_view name, const BundleLimits& limits = {});

inline constexpr std::string_view kBundleIndexEntry = "bundle.json";
inline constexpr std::string_view kBundleFormatName = "ulo-bundle";
inline constexpr int kBundleFormatVersion = 1;

} // namespace engine
