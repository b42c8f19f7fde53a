/*
 * Collects entries in memory and writes them out as a zip bundle with an index entry in front. The
 * add methods build the entry name and go through addEntry, which refuses bad, reserved or
 * repeated names, so write can take entries_ as it stands. write builds the whole archive in
 * memory before it touches the target path. manifestText describes the same entries as JSON, and
 * neither of the two changes the writer.
 */
#include "engine/assets/bundle_writer.hpp"

#include "engine/assets/asset_bundle.hpp"
#include "engine/files.hpp"

#include <ctime>
#include <nlohmann/json.hpp>
#include <zip.h>

namespace engine {

namespace {
constexpr std::time_t kEntryTime = 1577836800; // 2020-01-01
} // namespace
namespace {

bool fail(std::string* error, std::string why) {
    if (error) {
        *error = std::move(why);
    }
    return false;
}

// CRC-32 (the zip polynomial), for the manifest's entry list.
std::uint32_t crc32Of(const std::string& bytes) {
    // Works bit by bit on the reflected polynomial. Subtracting the low bit from 0 gives a mask of
    // all ones when the bit is 1 and zero when it is 0, so the polynomial is applied only for a
    // set bit. Empty input gives 0, the inverse of the starting value.
    std::uint32_t crc = 0xffffffffu;
    for (unsigned char c : bytes) {
        crc ^= c;
        for (int k = 0; k < 8; ++k) {
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

bool isPicture(const std::string& name) {
    return name.starts_with("pictures/");
}

} // namespace

bool BundleWriter::addScene(const std::string& sceneName, std::string text, std::string* error) {
    return addEntry("scenes/" + sceneName + ".scene.json", std::move(text), error);
}

bool BundleWriter::addTemplate(const std::string& templateName, std::string text, std::string* error) {
    return addEntry("templates/" + templateName + ".template.json", std::move(text), error);
}

bool BundleWriter::addPicture(const std::string& pictureName, std::string pngBytes, std::string* error) {
    return addEntry("pictures/" + pictureName, std::move(pngBytes), error);
}

bool BundleWriter::addEntry(const std::string& entryName, std::string bytes, std::string* error) {
    if (auto problem = entryNameProblem(entryName); !problem.empty()) {
        return fail(error, problem);
    }
    // write adds the index itself, so an entry of that name would appear twice in the archive.
    if (entryName == kBundleIndexEntry) {
        return fail(error, "the entry name \"" + entryName + "\" is reserved");
    }
    for (const auto& [n, b] : entries_) {
        if (n == entryName) {
            return fail(error, "the entry \"" + entryName + "\" was added twice");
        }
    }
    entries_.emplace_back(entryName, std::move(bytes));
    return true;
}

bool BundleWriter::write(const std::filesystem::path& path, std::string* error) const {
    zip_error_t zerr;
    zip_error_init(&zerr);
    zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &zerr);
    if (!target) {
        zip_error_fini(&zerr);
        return fail(error, "cannot create the archive in memory");
    }
    zip_t* zip = zip_open_from_source(target, ZIP_TRUNCATE, &zerr);
    zip_error_fini(&zerr);
    if (!zip) {
        zip_source_free(target);
        return fail(error, "cannot create the archive in memory");
    }
    // Opening gave the target to the archive, and closing would release it. The extra reference
    // keeps it alive, and each path below has to free it once.
    zip_source_keep(target); // we read the finished bytes from it after closing the archive

    const std::string index = nlohmann::json{
        {"format", kBundleFormatName},
        {"version", kBundleFormatVersion},
        {"name", name_}}.dump(2);
    // Holds pointers rather than copies. libzip reads the buffers as late as zip_close, so index
    // and entries_ must stay unchanged until then.
    std::vector<std::pair<std::string, const std::string*>> all{{std::string(kBundleIndexEntry), &index}};
    for (const auto& [n, b] : entries_) {
        all.emplace_back(n, &b);
    }
    bool ok = true;
    for (const auto& [n, b] : all) {
        zip_source_t* s = zip_source_buffer(zip, b->data(), b->size(), 0);
        const zip_int64_t at = s ? zip_file_add(zip, n.c_str(), s, ZIP_FL_ENC_UTF_8) : -1;
        if (at < 0) {
            // A successful zip_file_add takes over the source, so it is freed here only when
            // adding failed.
            zip_source_free(s);
            ok = false;
            break;
        }
        // One fixed time for every entry, so the same content always makes the same bytes.
        zip_file_set_mtime(zip, static_cast<zip_uint64_t>(at), kEntryTime, 0);
        // Pictures are compressed already.
        zip_set_file_compression(zip, static_cast<zip_uint64_t>(at),
                                 isPicture(n) ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
    }
    // A failed zip_close leaves the archive open, so it needs zip_discard, as does one abandoned
    // by the loop. The message is copied first because its text belongs to the archive.
    if (!ok || zip_close(zip) != 0) {
        const std::string why = zip_strerror(zip);
        zip_discard(zip);
        zip_source_free(target);
        return fail(error, "cannot write the archive: " + why);
    }
    std::string bytes;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_source_stat(target, &st) == 0 && zip_source_open(target) == 0) {
        bytes.resize(static_cast<std::size_t>(st.size));
        const zip_int64_t n = zip_source_read(target, bytes.data(), st.size);
        zip_source_close(target);
        // A short or failed read empties bytes, so it ends in the same error as a failed stat or
        // open. A finished archive holds at least the index, so empty cannot be a valid result.
        if (n < 0 || static_cast<zip_uint64_t>(n) != st.size) {
            bytes.clear();
        }
    }
    zip_source_free(target);
    if (bytes.empty()) {
        return fail(error, "cannot read back the archive");
    }
    return writeFileAtomically(path, bytes, error);
}

std::string BundleWriter::manifestText() const {
    // ordered_json keeps keys in the order they are set, where plain json would sort them. Entries
    // follow the order of adding, and the index entry is not listed because it is not in entries_.
    nlohmann::ordered_json entries = nlohmann::ordered_json::array();
    for (const auto& [n, b] : entries_) {
        const auto crc = crc32Of(b);
        entries.push_back({{"name", n}, {"size", b.size()}, {"crc32", crc}});
    }
    nlohmann::ordered_json m;
    m["format"] = kBundleFormatName;
    m["version"] = kBundleFormatVersion;
    m["name"] = name_;
    m["entries"] = std::move(entries);
    return m.dump(2) + "\n";
}

} // namespace engine
