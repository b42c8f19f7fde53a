#include "memory_archive.hpp"

#include <algorithm>
#include <zip.h>
#include <zlib.h>

namespace audio::detail {

bool safeEntryName(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos ||
        name.find('\0') != std::string_view::npos || name.find(':') != std::string_view::npos) {
        return false;
    }
    std::size_t start = 0;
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

struct ZipCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct FileCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

// One entry of the central directory as stored: libzip gives names as C strings, which hides a
// NUL inside a name, and does not check declared sizes against anything.
struct StoredEntry {
    std::string name;
    std::uint32_t madeBy = 0;
    std::uint32_t flags = 0;
    std::uint32_t method = 0;
    std::uint32_t compressedSize = 0;
    std::uint32_t size = 0;
    std::uint32_t attributes = 0;
    std::uint32_t crc = 0;
    std::uint32_t localHeader = 0;
};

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
    constexpr std::size_t kEnd = 22;
    constexpr std::size_t kCentral = 46;
    if (d.size() < kEnd) {
        error = "not a readable archive: too short";
        return std::nullopt;
    }
    const std::size_t lowest = d.size() > 65535 + kEnd ? d.size() - 65535 - kEnd : 0;
    std::size_t end = d.size();
    for (std::size_t at = d.size() - kEnd + 1; at-- > lowest;) {
        if (le32(d, at) == 0x06054b50) {
            end = at;
            break;
        }
    }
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
        at += kCentral + nameLength + le16(d, at + 30) + le16(d, at + 32);
    }
    return entries;
}

// Why the declared entry cannot be in a package; empty when it can.
std::string declaredProblem(const StoredEntry& e, std::uint64_t archiveSize) {
    const std::string name = shown(e.name);
    if (e.name.find('\0') != std::string::npos) {
        return "entry " + name + " has a NUL inside its name";
    }
    if (!safeEntryName(e.name)) {
        return "unsafe entry name " + name;
    }
    constexpr std::uint32_t kUnix = 3;
    if ((e.madeBy >> 8) == kUnix && ((e.attributes >> 16) & 0170000) == 0120000) {
        return "entry " + name + " is a symbolic link";
    }
    if (e.flags & 1u) {
        return "entry " + name + " is encrypted";
    }
    if (e.method != ZIP_CM_STORE && e.method != ZIP_CM_DEFLATE) {
        return "entry " + name + " uses compression method " + std::to_string(e.method);
    }
    if (e.compressedSize > archiveSize) {
        return "entry " + name + " declares " + std::to_string(e.compressedSize) +
               " stored bytes, more than the whole file holds";
    }
    if (e.method == ZIP_CM_STORE && e.size != e.compressedSize) {
        return "entry " + name + " is stored but declares " + std::to_string(e.size) + " bytes for " +
               std::to_string(e.compressedSize) + " stored bytes";
    }
    if (e.size > kMaxEntryBytes) {
        return "entry " + name + " declares " + std::to_string(e.size) + " bytes, more than the " +
               std::to_string(kMaxEntryBytes) + " an entry may hold";
    }
    return {};
}

// Reads the entry whole, never holding more than its declared size plus one byte.
bool readEntry(zip_t* archive, zip_uint64_t index, const StoredEntry& e, std::vector<std::uint8_t>& out,
               std::string& error) {
    std::unique_ptr<zip_file_t, FileCloser> file(zip_fopen_index(archive, index, 0));
    if (!file) {
        error = "entry " + shown(e.name) + " cannot be opened: " + zip_strerror(archive);
        return false;
    }
    // A stored entry's size is bounded by the file (checked before): room for all of it at once,
    // plus the byte that would show it is longer. Deflated ones grow from at most 1 MiB.
    out.reserve(e.method == ZIP_CM_STORE ? std::size_t{e.size} + 1
                                         : std::min<std::size_t>(e.size, std::size_t{1} << 20));
    std::uint8_t chunk[64 * 1024];
    for (;;) {
        const std::uint64_t room = std::uint64_t{e.size} + 1 - out.size();
        const zip_int64_t n = zip_fread(file.get(), chunk, std::min<std::uint64_t>(room, sizeof chunk));
        if (n < 0) {
            zip_error_t* z = zip_file_get_error(file.get());
            error = "entry " + shown(e.name) +
                    (zip_error_code_zip(z) == ZIP_ER_CRC
                         ? std::string(" is damaged (its CRC does not match)")
                         : std::string(" cannot be read: ") + zip_error_strerror(z));
            return false;
        }
        if (n == 0) {
            if (out.size() != e.size) {
                error = "entry " + shown(e.name) + " is shorter than it says (" + std::to_string(out.size()) +
                        " of " + std::to_string(e.size) + " bytes)";
                return false;
            }
            return true;
        }
        out.insert(out.end(), chunk, chunk + n);
        if (out.size() > e.size) {
            error = "entry " + shown(e.name) + " is longer than it says (more than " +
                    std::to_string(e.size) + " bytes)";
            return false;
        }
    }
}

// A stored entry's bytes where they lie in the file, behind its local header, and checked against
// the CRC the directory gives; an empty optional and why when the header or the bytes disagree.
std::optional<std::span<const std::uint8_t>> storedBytes(std::span<const std::uint8_t> d,
                                                         const StoredEntry& e, std::string& error) {
    constexpr std::size_t kLocal = 30;
    const std::size_t at = e.localHeader;
    if (at > d.size() || d.size() - at < kLocal || le32(d, at) != 0x04034b50 || le16(d, at + 8) != e.method ||
        le16(d, at + 26) != e.name.size() ||
        std::string_view(reinterpret_cast<const char*>(d.data()) + at + kLocal,
                         std::min<std::size_t>(e.name.size(), d.size() - at - kLocal)) != e.name) {
        error = "entry " + shown(e.name) + " has a local header unlike the directory's";
        return std::nullopt;
    }
    const std::size_t start = at + kLocal + le16(d, at + 26) + le16(d, at + 28);
    if (start > d.size() || d.size() - start < e.size) {
        error = "entry " + shown(e.name) + " is shorter than it says";
        return std::nullopt;
    }
    const auto view = d.subspan(start, e.size);
    uLong crc = crc32_z(0L, Z_NULL, 0);
    crc = crc32_z(crc, view.data(), view.size());
    if (static_cast<std::uint32_t>(crc) != e.crc) {
        error = "entry " + shown(e.name) + " is damaged (its CRC does not match)";
        return std::nullopt;
    }
    return view;
}

} // namespace

Bytes ownedBytes(std::vector<std::uint8_t> bytes) {
    auto owned = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
    return std::make_shared<const EntryBytes>(EntryBytes{owned, {owned->data(), owned->size()}});
}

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
    std::uint64_t declared = 0;
    for (const StoredEntry& e : *stored) {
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

    zip_error_t zipError;
    zip_error_init(&zipError);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &zipError);
    if (source == nullptr) {
        error = std::string("cannot read the archive: ") + zip_error_strerror(&zipError);
        zip_error_fini(&zipError);
        return std::nullopt;
    }
    std::unique_ptr<zip_t, ZipCloser> archive(
        zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &zipError));
    if (!archive) {
        zip_source_free(source);
        error = std::string("not a readable archive: ") + zip_error_strerror(&zipError);
        zip_error_fini(&zipError);
        return std::nullopt;
    }
    zip_error_fini(&zipError);

    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    if (count < 0 || static_cast<std::size_t>(count) != stored->size()) {
        error = "the directory does not list the entries the archive holds";
        return std::nullopt;
    }
    Archive result;
    for (zip_int64_t i = 0; i < count; ++i) {
        const StoredEntry& e = (*stored)[static_cast<std::size_t>(i)];
        const auto index = static_cast<zip_uint64_t>(i);
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(archive.get(), index, ZIP_FL_ENC_RAW, &st) != 0 || !(st.valid & ZIP_STAT_NAME) ||
            !(st.valid & ZIP_STAT_SIZE) || e.name != st.name || st.size != e.size) {
            error = "entry " + shown(e.name) + " is not what the directory says";
            return std::nullopt;
        }
        if (e.name.back() == '/') {
            continue; // a directory
        }
        Bytes data;
        if (e.method == ZIP_CM_STORE) {
            if (!owner) {
                // No one keeps the caller's bytes: the entries share one copy of them.
                auto copy = std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end());
                bytes = {copy->data(), copy->size()};
                owner = std::move(copy);
            }
            const auto view = storedBytes(bytes, e, error);
            if (!view) {
                return std::nullopt;
            }
            data = std::make_shared<const EntryBytes>(EntryBytes{owner, *view});
        } else {
            std::vector<std::uint8_t> unpacked;
            if (!readEntry(archive.get(), index, e, unpacked, error)) {
                return std::nullopt;
            }
            data = ownedBytes(std::move(unpacked));
        }
        if (!result.entries.emplace(e.name, std::move(data)).second) {
            error = "entry " + shown(e.name) + " appears twice";
            return std::nullopt;
        }
    }
    return result;
}

} // namespace audio::detail
