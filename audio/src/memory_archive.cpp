/*
 * Reads a whole zip archive from memory into named entries, or fails with a reason in the error
 * string. The central directory is parsed first, then the declared values of every entry are
 * checked, and only after that is any data read or unpacked. Stored entries become views into the
 * file's bytes and deflated ones get a buffer of their own; both carry a shared owner that keeps
 * their memory alive. One bad entry fails the whole archive, so callers never get a partial
 * result.
 */
#include "memory_archive.hpp"

#include <algorithm>
#include <zlib.h>

namespace audio::detail {

// Accepts relative paths with forward slashes only. Parts are compared whole, so "a/../b" is
// refused while "a..b" passes.
bool safeEntryName(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos ||
        name.find('\0') != std::string_view::npos || name.find(':') != std::string_view::npos) {
        return false;
    }
    std::size_t start = 0;
    // Using <= lets the loop see the empty part behind a trailing slash: for "dir/" the second
    // round has start = end = 4, the name's size, and passes. In "a//b" the empty part ends at 2,
    // not 4, and is refused.
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string_view::npos) {
            end = name.size();
        }
        std::string_view part = name.substr(start, end - start);
        // A trailing slash (a directory entry) is allowed; empty or dot parts elsewhere are not.
        if (part == ".." || part == "." || (part.empty() && end != name.size())) {
            return false;
        }
        start = end + 1;
    }
    return true;
}

namespace {

constexpr std::uint32_t kStored = 0;
constexpr std::uint32_t kDeflated = 8;

// One entry of the central directory as stored, raw name bytes and declared sizes included.
struct StoredEntry {
    std::string name;
    // The high byte tells which system made the entry, and so how to read the attributes.
    std::uint32_t madeBy = 0;
    std::uint32_t flags = 0;
    std::uint32_t method = 0;
    std::uint32_t compressedSize = 0;
    std::uint32_t size = 0;
    // For entries made on Unix the upper 16 bits hold the file mode.
    std::uint32_t attributes = 0;
    // Taken over the unpacked bytes, not the compressed ones.
    std::uint32_t crc = 0;
    // Offset of the entry's local header from the start of the file.
    std::uint32_t localHeader = 0;
};

// Little-endian read, so bytes 34 12 give 0x1234. There is no bounds check here: callers must make
// sure that at + 1 lies inside the data, or at + 3 for le32.
std::uint32_t le16(std::span<const std::uint8_t> d, std::size_t at) {
    return static_cast<std::uint32_t>(d[at]) | static_cast<std::uint32_t>(d[at + 1]) << 8;
}

std::uint32_t le32(std::span<const std::uint8_t> d, std::size_t at) {
    return le16(d, at) | le16(d, at + 2) << 16;
}

// Unprintable bytes of a name from outside are shown escaped.
std::string shown(std::string_view name) {
    static const char* const kHex = "0123456789abcdef";
    std::string out = "\"";
    for (const char c : name) {
        // Where char is signed, bytes from 0x80 up would be negative and count as below 0x20. As
        // unsigned they pass through unchanged, while a newline comes out as \x0a.
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7f) {
            out += "\\x";
            out += kHex[b >> 4];
            out += kHex[b & 15];
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// The directory, or an empty optional and why. Zip64 and multi-part archives are refused: no
// package comes near their limits.
std::optional<std::vector<StoredEntry>> storedDirectory(std::span<const std::uint8_t> d, std::string& error) {
    // Sizes of the fixed parts of the end record and of a directory entry; the variable-length
    // fields follow them.
    constexpr std::size_t kEnd = 22;
    constexpr std::size_t kCentral = 46;
    if (d.size() < kEnd) {
        error = "not a readable archive: too short";
        return std::nullopt;
    }
    // The end record may be followed by a comment of up to 65535 bytes, so the search goes back no
    // further than that. A file of 70000 bytes is searched down to offset 70000 - 65535 - 22 =
    // 4443.
    const std::size_t lowest = d.size() > 65535 + kEnd ? d.size() - 65535 - kEnd : 0;
    std::size_t end = d.size();
    // Starts one too high because the condition decrements before the body runs: the first offset
    // tried is size - 22, the last that leaves room for a full record. The match nearest the end
    // of the file wins.
    for (std::size_t at = d.size() - kEnd + 1; at-- > lowest;) {
        if (le32(d, at) == 0x06054b50) {
            end = at;
            break;
        }
    }
    // No match can sit at d.size(), so that value stands for "not found".
    if (end == d.size()) {
        error = "not a readable archive: no directory";
        return std::nullopt;
    }
    const std::uint32_t count = le16(d, end + 10);
    const std::uint32_t offset = le32(d, end + 16);
    if (count == 0xffff || offset == 0xffffffff || le16(d, end + 4) != 0 || le16(d, end + 6) != 0) {
        error = "a zip64 or multi-part archive";
        return std::nullopt;
    }
    if (count > kMaxEntries) {
        error = "more than " + std::to_string(kMaxEntries) + " entries";
        return std::nullopt;
    }
    std::vector<StoredEntry> entries;
    entries.reserve(count);
    std::size_t at = offset;
    for (std::uint32_t i = 0; i < count; ++i) {
        // The order matters: each test makes the next subtraction or read valid. Comparing what is
        // left, instead of adding to the offset, avoids overflow, and the last test keeps the name
        // inside the file.
        if (at > d.size() || d.size() - at < kCentral || le32(d, at) != 0x02014b50 ||
            d.size() - at - kCentral < le16(d, at + 28)) {
            error = "the directory is damaged at entry " + std::to_string(i);
            return std::nullopt;
        }
        StoredEntry e;
        const std::size_t nameLength = le16(d, at + 28);
        e.name.assign(reinterpret_cast<const char*>(d.data() + at + kCentral), nameLength);
        e.madeBy = le16(d, at + 4);
        e.flags = le16(d, at + 8);
        e.method = le16(d, at + 10);
        e.compressedSize = le32(d, at + 20);
        e.size = le32(d, at + 24);
        e.attributes = le32(d, at + 38);
        e.crc = le32(d, at + 16);
        e.localHeader = le32(d, at + 42);
        if (e.size == 0xffffffff || e.compressedSize == 0xffffffff || le32(d, at + 42) == 0xffffffff) {
            error = "entry " + shown(e.name) + " declares a zip64 size";
            return std::nullopt;
        }
        entries.push_back(std::move(e));
        // The extra field and comment are skipped unread. If their lengths lead past the end, the
        // check at the top of the next round catches it.
        at += kCentral + nameLength + le16(d, at + 30) + le16(d, at + 32);
    }
    return entries;
}

// Why the declared entry cannot be in a package; empty when it can.
std::string declaredProblem(const StoredEntry& e, std::uint64_t archiveSize) {
    const std::string name = shown(e.name);
    // safeEntryName would refuse a NUL too; testing it first gives it a message of its own.
    if (e.name.find('\0') != std::string::npos) {
        return "entry " + name + " has a NUL inside its name";
    }
    if (!safeEntryName(e.name)) {
        return "unsafe entry name " + name;
    }
    constexpr std::uint32_t kUnix = 3;
    // The mask keeps the file type bits of the mode: 0120777 gives 0120000, a link, while 0100644
    // gives 0100000, a regular file.
    if ((e.madeBy >> 8) == kUnix && ((e.attributes >> 16) & 0170000) == 0120000) {
        return "entry " + name + " is a symbolic link";
    }
    if (e.flags & 1u) {
        return "entry " + name + " is encrypted";
    }
    if (e.method != kStored && e.method != kDeflated) {
        return "entry " + name + " uses compression method " + std::to_string(e.method);
    }
    if (e.compressedSize > archiveSize) {
        return "entry " + name + " declares " + std::to_string(e.compressedSize) +
               " stored bytes, more than the whole file holds";
    }
    // storedBytes relies on this equality: dataStart checks that compressedSize bytes are present,
    // but the view is cut with size.
    if (e.method == kStored && e.size != e.compressedSize) {
        return "entry " + name + " is stored but declares " + std::to_string(e.size) + " bytes for " +
               std::to_string(e.compressedSize) + " stored bytes";
    }
    // Limits the buffer that inflateEntry allocates from the declared size before it has unpacked
    // anything.
    if (e.size > kMaxEntryBytes) {
        return "entry " + name + " declares " + std::to_string(e.size) + " bytes, more than the " +
               std::to_string(kMaxEntryBytes) + " an entry may hold";
    }
    return {};
}

// Where an entry's data starts, behind its local header, which must agree with the directory;
// an empty optional and why when it does not or the data would run past the file.
std::optional<std::size_t> dataStart(std::span<const std::uint8_t> d, const StoredEntry& e,
                                     std::string& error) {
    constexpr std::size_t kLocal = 30;
    const std::size_t at = e.localHeader;
    // The length test comes before the name comparison, and the min keeps the view inside the
    // file, so a name cut off by the end of the file compares unequal. Sizes and CRC are not
    // compared here; the directory's values are the ones used.
    if (at > d.size() || d.size() - at < kLocal || le32(d, at) != 0x04034b50 || le16(d, at + 8) != e.method ||
        le16(d, at + 26) != e.name.size() ||
        std::string_view(reinterpret_cast<const char*>(d.data()) + at + kLocal,
                         std::min<std::size_t>(e.name.size(), d.size() - at - kLocal)) != e.name) {
        error = "entry " + shown(e.name) + " has a local header unlike the directory's";
        return std::nullopt;
    }
    // The extra field's length must come from the local header, since it can differ from the
    // directory's. A header at 0 with a 9-byte name and no extra field puts the data at 30 + 9 =
    // 39.
    const std::size_t start = at + kLocal + le16(d, at + 26) + le16(d, at + 28);
    if (start > d.size() || d.size() - start < e.compressedSize) {
        error = "entry " + shown(e.name) + " is shorter than it says";
        return std::nullopt;
    }
    return start;
}

bool crcMatches(std::span<const std::uint8_t> bytes, const StoredEntry& e, std::string& error) {
    // A call with Z_NULL returns the CRC's starting value. An empty entry keeps it, so its
    // directory CRC must be 0.
    uLong crc = crc32_z(0L, Z_NULL, 0);
    crc = crc32_z(crc, bytes.data(), bytes.size());
    if (static_cast<std::uint32_t>(crc) != e.crc) {
        error = "entry " + shown(e.name) + " is damaged (its CRC does not match)";
        return false;
    }
    return true;
}

// A deflated entry unpacked with zlib, never holding more than its declared size plus one byte,
// and checked against its declared size and CRC.
bool inflateEntry(std::span<const std::uint8_t> d, const StoredEntry& e, std::vector<std::uint8_t>& out,
                  std::string& error) {
    const auto start = dataStart(d, e, error);
    if (!start) {
        return false;
    }
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) { // a raw deflate stream, as zip stores it
        error = "entry " + shown(e.name) + " cannot be unpacked: no memory";
        return false;
    }
    // Frees zlib's state on every return below. It is declared only after inflateInit2 has
    // succeeded, so a failed start is not ended.
    struct End {
        z_stream& z;
        ~End() { inflateEnd(&z); }
    } end{z};
    out.resize(std::size_t{e.size} + 1); // the extra byte shows an entry longer than it says
    // zlib's next_in is not const by default, but inflate only reads from it.
    z.next_in = const_cast<Bytef*>(d.data() + *start);
    z.avail_in = e.compressedSize;
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    // One call is enough, as all the input and the whole output buffer are given at once.
    const int rc = inflate(&z, Z_FINISH);
    const std::size_t produced = out.size() - z.avail_out;
    // Must come before the rc test: an entry that fills the buffer can also end in Z_BUF_ERROR and
    // would be reported as too short. With a declared size of 100 the buffer holds 101, so
    // producing 101 proves the entry too long.
    if (produced > e.size) {
        error = "entry " + shown(e.name) + " is longer than it says (more than " + std::to_string(e.size) +
                " bytes)";
        return false;
    }
    if (rc != Z_STREAM_END) {
        // At least one output byte is still free here, so Z_BUF_ERROR means that the input ran out
        // before the stream ended.
        error = rc == Z_DATA_ERROR || rc == Z_BUF_ERROR
                    ? "entry " + shown(e.name) + " is shorter than it says (" + std::to_string(produced) +
                          " of " + std::to_string(e.size) + " bytes) or damaged"
                    : "entry " + shown(e.name) + " cannot be unpacked (" + (z.msg ? z.msg : "zlib") + ")";
        return false;
    }
    // The stream ended properly, yet gave fewer bytes than declared.
    if (produced != e.size) {
        error = "entry " + shown(e.name) + " is shorter than it says (" + std::to_string(produced) + " of " +
                std::to_string(e.size) + " bytes)";
        return false;
    }
    // Drops the spare byte so that the CRC covers only the entry's own bytes.
    out.resize(produced);
    return crcMatches(out, e, error);
}

// A stored entry's bytes where they lie in the file, behind its local header, and checked against
// the CRC the directory gives; an empty optional and why when the header or the bytes disagree.
std::optional<std::span<const std::uint8_t>> storedBytes(std::span<const std::uint8_t> d,
                                                         const StoredEntry& e, std::string& error) {
    const auto start = dataStart(d, e, error);
    if (!start) {
        return std::nullopt;
    }
    // Nothing is copied: the view is valid only while the memory behind d lives.
    const auto view = d.subspan(*start, e.size);
    if (!crcMatches(view, e, error)) {
        return std::nullopt;
    }
    return view;
}

} // namespace

// The vector moves into shared storage before the view is made, so the view points at its final
// place, and the owner stored beside it keeps it there.
Bytes ownedBytes(std::vector<std::uint8_t> bytes) {
    auto owned = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
    return std::make_shared<const EntryBytes>(EntryBytes{owned, {owned->data(), owned->size()}});
}

// Without an owner the caller's bytes need to last only for this call, since stored entries then
// point into a copy. With one, the entries view the caller's bytes directly, so the owner must
// keep exactly those alive.
std::optional<Archive> readArchive(std::span<const std::uint8_t> bytes, std::string& error,
                                   std::shared_ptr<const void> owner) {
    if (bytes.empty()) {
        error = "not a readable archive: the file is empty";
        return std::nullopt;
    }
    if (bytes.size() > kMaxPackageFileBytes) {
        error = "the file is larger than " + std::to_string(kMaxPackageFileBytes) + " bytes";
        return std::nullopt;
    }
    const auto stored = storedDirectory(bytes, error);
    if (!stored) {
        return std::nullopt;
    }
    // What the entries may unpack to in all grows with the file, so a small file cannot ask for
    // much memory.
    const std::uint64_t totalAllowed =
        std::min<std::uint64_t>(kMaxArchiveBytes, kExpansionAllowance + kExpansionFactor * bytes.size());
    // 64 bits wide, so adding 32-bit sizes cannot wrap before the limit test stops the loop.
    std::uint64_t declared = 0;
    for (const StoredEntry& e : *stored) {
        // Directory entries are checked and counted here too, although the second loop skips them.
        if (auto problem = declaredProblem(e, bytes.size()); !problem.empty()) {
            error = problem;
            return std::nullopt;
        }
        declared += e.size;
        if (declared > totalAllowed) {
            error = "the entries declare more than " + std::to_string(totalAllowed) +
                    " bytes in all (at entry " + shown(e.name) + ")";
            return std::nullopt;
        }
    }

    Archive result;
    for (const StoredEntry& e : *stored) {
        // back() needs a name that is not empty, which the first loop has already ensured.
        if (e.name.back() == '/') {
            continue; // a directory
        }
        Bytes data;
        if (e.method == kStored) {
            // Made at most once, at the first stored entry, because owner is set from then on. An
            // archive with only deflated entries is never copied.
            if (!owner) {
                // No one keeps the caller's bytes: the entries share one copy of them.
                auto copy = std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end());
                // Later entries now read from the copy. The parsed directory stays valid because
                // it holds offsets and its own names, not pointers. This must come before the move
                // below, which leaves copy null.
                bytes = {copy->data(), copy->size()};
                owner = std::move(copy);
            }
            const auto view = storedBytes(bytes, e, error);
            if (!view) {
                return std::nullopt;
            }
            // Each stored entry shares ownership of the whole file, so holding one small entry
            // keeps all the file's bytes in memory.
            data = std::make_shared<const EntryBytes>(EntryBytes{owner, *view});
        } else {
            std::vector<std::uint8_t> unpacked;
            if (!inflateEntry(bytes, e, unpacked, error)) {
                return std::nullopt;
            }
            data = ownedBytes(std::move(unpacked));
        }
        // emplace keeps the first entry of a name and reports the second, which fails the archive
        // rather than leaving one of the two to win.
        if (!result.entries.emplace(e.name, std::move(data)).second) {
            error = "entry " + shown(e.name) + " appears twice";
            return std::nullopt;
        }
    }
    return result;
}

} // namespace audio::detail
