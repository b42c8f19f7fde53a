/*
 * Walks a zip archive's central directory in memory and returns the fields stored for its entries.
 * readZipDirectory finds the end record by searching backwards, takes the entry count and
 * directory offset from it, then steps from header to header. A refusal at any point goes through
 * failed(), which builds a fresh ZipDirectory, so a caller gets either the whole list or a problem
 * with no entries, never part of a list.
 */
#include "zip_directory.hpp"

namespace engine::detail {
namespace {

// Reads two bytes with no range check, so callers make sure of the range first. The unsigned char
// casts keep bytes from 0x80 up from sign-extending; 34 12 gives 0x1234.
std::uint32_t le16(std::string_view d, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(d[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(d[at + 1])) << 8;
}

std::uint32_t le32(std::string_view d, std::size_t at) {
    return le16(d, at) | le16(d, at + 2) << 16;
}

constexpr std::size_t kEndRecordSize = 22;
constexpr std::size_t kCentralHeaderSize = 46;
constexpr std::uint32_t kUnixHost = 3;
constexpr std::uint32_t kFileTypeMask = 0170000;
constexpr std::uint32_t kSymbolicLinkType = 0120000;

ZipDirectory failed(std::string why) {
    ZipDirectory d;
    d.problem = std::move(why);
    return d;
}

} // namespace

bool ZipDirectoryEntry::isSymbolicLink() const {
    // With madeBy 0x031e and attributes 0xa1ff0000, the host is 3 and the mode 0120777, whose type
    // bits are 0120000: a link.
    return (madeBy >> 8) == kUnixHost && ((externalAttributes >> 16) & kFileTypeMask) == kSymbolicLinkType;
}

ZipDirectory readZipDirectory(std::string_view d, std::uint64_t maxEntries) {
    if (d.size() < kEndRecordSize) {
        return failed("it is too short to be an archive");
    }
    // The end record sits in the last 64 KiB + 22 bytes (its comment is at most 64 KiB).
    const std::size_t lowest = d.size() > 65535 + kEndRecordSize ? d.size() - 65535 - kEndRecordSize : 0;
    std::size_t end = std::string_view::npos;
    // Starts one too high because at-- steps down before the body runs: 100 bytes try 78 first and
    // 0 last.
    for (std::size_t at = d.size() - kEndRecordSize + 1; at-- > lowest;) {
        if (le32(d, at) == 0x06054b50) {
            end = at;
            break;
        }
    }
    if (end == std::string_view::npos) {
        return failed("it has no archive directory");
    }
    const std::uint32_t count = le16(d, end + 10);
    const std::uint32_t offset = le32(d, end + 16);
    if (count == 0xffff || offset == 0xffffffff || le16(d, end + 4) != 0 || le16(d, end + 6) != 0) {
        return failed("it is a zip64 or multi-part archive");
    }
    if (count > maxEntries) {
        return failed("it has more than " + std::to_string(maxEntries) + " entries");
    }
    ZipDirectory out;
    out.entries.reserve(count);
    std::size_t at = offset;
    for (std::uint32_t i = 0; i < count; ++i) {
        // `at` can lie past the end after a header's lengths are added, so it is compared first;
        // otherwise the subtraction would wrap.
        if (at > d.size() || d.size() - at < kCentralHeaderSize || le32(d, at) != 0x02014b50) {
            return failed("its directory is damaged at entry " + std::to_string(i));
        }
        const std::size_t nameLength = le16(d, at + 28);
        const std::size_t extra = le16(d, at + 30);
        const std::size_t comment = le16(d, at + 32);
        if (d.size() - at - kCentralHeaderSize < nameLength) {
            return failed("its directory is damaged at entry " + std::to_string(i));
        }
        ZipDirectoryEntry e;
        e.name = std::string(d.substr(at + kCentralHeaderSize, nameLength));
        e.madeBy = static_cast<std::uint16_t>(le16(d, at + 4));
        e.flags = static_cast<std::uint16_t>(le16(d, at + 8));
        e.method = static_cast<std::uint16_t>(le16(d, at + 10));
        e.crc = le32(d, at + 16);
        e.compressedSize = le32(d, at + 20);
        e.size = le32(d, at + 24);
        e.externalAttributes = le32(d, at + 38);
        if (e.size == 0xffffffff || e.compressedSize == 0xffffffff || le32(d, at + 42) == 0xffffffff) {
            return failed("the entry \"" + e.name + "\" declares a zip64 size");
        }
        out.entries.push_back(std::move(e));
        at += kCentralHeaderSize + nameLength + extra + comment;
    }
    return out;
}

} // namespace engine::detail
