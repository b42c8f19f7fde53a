/*
 * Collects the entry names of a zip archive as stored, by finding the end record from the back and
 * walking the central directory it points to. The result is all or nothing: a damaged header gives
 * nullopt even after good ones, while an archive with no entries gives an empty vector.
 */
#include "zip_names.hpp"

#include <cstdint>

namespace engine::detail {
namespace {

std::uint32_t le16(std::string_view d, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(d[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(d[at + 1])) << 8;
}

std::uint32_t le32(std::string_view d, std::size_t at) {
    return le16(d, at) | le16(d, at + 2) << 16;
}

constexpr std::size_t kEndRecordSize = 22;
constexpr std::size_t kCentralHeaderSize = 46;

} // namespace

std::optional<std::vector<std::string>> rawZipEntryNames(std::string_view d) {
    if (d.size() < kEndRecordSize) {
        return std::nullopt;
    }
    // The end record sits in the last 64 KiB + 22 bytes (its comment is at most 64 KiB).
    const std::size_t lowest = d.size() > 65535 + kEndRecordSize ? d.size() - 65535 - kEndRecordSize : 0;
    std::size_t end = std::string_view::npos;
    // The lowest position is still tried, since the test sees `at` before it is decremented; the
    // body never runs with a wrapped value.
    for (std::size_t at = d.size() - kEndRecordSize + 1; at-- > lowest;) {
        if (le32(d, at) == 0x06054b50) {
            end = at;
            break;
        }
    }
    if (end == std::string_view::npos) {
        return std::nullopt;
    }
    const std::uint32_t count = le16(d, end + 10);
    const std::uint32_t offset = le32(d, end + 16);
    if (count == 0xffff || offset == 0xffffffff) {
        return std::nullopt; // zip64
    }
    std::vector<std::string> names;
    std::size_t at = offset;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (at + kCentralHeaderSize > d.size() || le32(d, at) != 0x02014b50) {
            return std::nullopt;
        }
        const std::size_t nameLength = le16(d, at + 28);
        const std::size_t extra = le16(d, at + 30);
        const std::size_t comment = le16(d, at + 32);
        if (at + kCentralHeaderSize + nameLength > d.size()) {
            return std::nullopt;
        }
        names.emplace_back(d.substr(at + kCentralHeaderSize, nameLength));
        // Extra field and comment are stepped over unread: a header at 100 with a 5-byte name and
        // 9 extra bytes puts the next at 160.
        at += kCentralHeaderSize + nameLength + extra + comment;
    }
    return names;
}

} // namespace engine::detail
