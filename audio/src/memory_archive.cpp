#include "memory_archive.hpp"

#include <zip.h>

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

} // namespace

std::optional<Archive> readArchive(std::span<const std::uint8_t> bytes, std::string& error) {
    if (bytes.empty()) {
        error = "not a readable archive: the file is empty";
        return std::nullopt;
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

    Archive result;
    std::uint64_t total = 0;
    zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_uint64_t index = static_cast<zip_uint64_t>(i);
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(archive.get(), index, ZIP_FL_ENC_RAW, &st) != 0 || !(st.valid & ZIP_STAT_NAME) ||
            !(st.valid & ZIP_STAT_SIZE)) {
            error = "entry " + std::to_string(i) + " cannot be read";
            return std::nullopt;
        }
        std::string name = st.name;
        if (!safeEntryName(name)) {
            error = "unsafe entry name \"" + name + "\"";
            return std::nullopt;
        }
        if (name.back() == '/') {
            continue; // a directory
        }
        if (st.size > kMaxEntryBytes || total + st.size > kMaxArchiveBytes) {
            error = "entry \"" + name + "\" is too large";
            return std::nullopt;
        }
        std::unique_ptr<zip_file_t, FileCloser> file(zip_fopen_index(archive.get(), index, 0));
        if (!file) {
            error = "entry \"" + name + "\" cannot be opened: " + zip_strerror(archive.get());
            return std::nullopt;
        }
        auto data = std::make_shared<std::vector<std::uint8_t>>(static_cast<std::size_t>(st.size));
        zip_int64_t got = data->empty() ? 0 : zip_fread(file.get(), data->data(), data->size());
        if (got < 0 || static_cast<zip_uint64_t>(got) != st.size) {
            error = "entry \"" + name + "\" is truncated or damaged";
            return std::nullopt;
        }
        // Reading past the declared size must find nothing (a lying size field).
        std::uint8_t extra = 0;
        if (zip_fread(file.get(), &extra, 1) != 0) {
            error = "entry \"" + name + "\" is longer than it says";
            return std::nullopt;
        }
        total += st.size;
        if (!result.entries.emplace(name, std::move(data)).second) {
            error = "entry \"" + name + "\" appears twice";
            return std::nullopt;
        }
    }
    return result;
}

} // namespace audio::detail
