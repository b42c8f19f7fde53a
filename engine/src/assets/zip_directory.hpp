#pragma once
// The central directory of a zip archive as stored, walked before libzip is trusted with anything:
// the raw name bytes (libzip hands names out as C strings, which hides a NUL inside a name), the
// declared sizes, the method and the file type. Archives that need zip64 are refused: our content
// is far below its 4 GiB and 65,535-entry limits.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine::detail {

struct ZipDirectoryEntry {
    std::string name; // the stored bytes
    std::uint16_t madeBy = 0;
    std::uint16_t flags = 0;
    std::uint16_t method = 0;
    std::uint32_t crc = 0;
    std::uint32_t compressedSize = 0;
    std::uint32_t size = 0;
    std::uint32_t externalAttributes = 0;

    bool isFolder() const { return !name.empty() && name.back() == '/'; }
    // A symbolic link as Unix zip tools store it (the file type in the high half of the attributes).
    bool isSymbolicLink() const;
};

struct ZipDirectory {
    std::vector<ZipDirectoryEntry> entries;
    std::string problem; // empty when the directory was walked whole
};

ZipDirectory readZipDirectory(std::string_view archive, std::uint64_t maxEntries);

} // namespace engine::detail
