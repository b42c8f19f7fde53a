#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace audio::detail {

// An entry's bytes: a view into memory its owner keeps (the package file read whole, for an entry
// stored as it is; its own unpacked copy, for a compressed one).
struct EntryBytes {
    std::shared_ptr<const void> owner;
    std::span<const std::uint8_t> bytes;
    const std::uint8_t* data() const { return bytes.data(); }
    std::size_t size() const { return bytes.size(); }
    bool empty() const { return bytes.empty(); }
};
using Bytes = std::shared_ptr<const EntryBytes>;

// Bytes that own themselves.
Bytes ownedBytes(std::vector<std::uint8_t> bytes);

// The entries of a file package, read whole into memory. Nothing is ever written to disk.
struct Archive {
    std::map<std::string, Bytes, std::less<>> entries;
};

// Set from the real content with a wide margin: the largest package half is about 22 MB, its
// entries (Ogg media, banks) unpack to about what they weigh, and the largest entry is near 1 MB.
inline constexpr std::uint64_t kMaxPackageFileBytes = 256ull << 20;
inline constexpr std::uint64_t kMaxEntryBytes = 64ull << 20;
inline constexpr std::uint64_t kMaxArchiveBytes = 512ull << 20; // all entries, uncompressed
// All entries together may also unpack to no more than this allowance plus four times the file.
inline constexpr std::uint64_t kExpansionAllowance = 16ull << 20;
inline constexpr std::uint64_t kExpansionFactor = 4;
inline constexpr std::uint64_t kMaxEntries = 4096;

// An entry name we accept: relative, no "..", no backslash, no NUL, no empty component.
bool safeEntryName(std::string_view name);

// Checks the archive's directory as stored (raw names, symbolic links, declared sizes against the
// file's own size and the limits above) before anything is allocated, then reads each entry with
// its declared size as a running cap. error names the entry and the reason. An entry stored as it
// is stays where it lies in `bytes`, checked against its CRC, and keeps `owner` (which must hold
// `bytes`) alive; without an owner the file is copied once for them.
std::optional<Archive> readArchive(std::span<const std::uint8_t> bytes, std::string& error,
                                   std::shared_ptr<const void> owner = {});

} // namespace audio::detail
