#include "DeterministicZip.h"

#include <ctime>
#include <zip.h>

namespace content {

namespace {
// 2020-01-01 00:00:00 in local time is what a zip's DOS time field can hold; the value itself only
// has to be the same on every run.
constexpr std::time_t kFixedTime = 1577836800;
} // namespace

bool fixZipTimes(const std::filesystem::path& path, std::string& error) {
    int code = 0;
    zip_t* archive = zip_open(path.c_str(), 0, &code);
    if (archive == nullptr) {
        zip_error_t e;
        zip_error_init_with_code(&e, code);
        error = std::string("cannot open the archive: ") + zip_error_strerror(&e);
        zip_error_fini(&e);
        return false;
    }
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        if (zip_file_set_mtime(archive, static_cast<zip_uint64_t>(i), kFixedTime, 0) != 0) {
            error = std::string("cannot set an entry's time: ") + zip_strerror(archive);
            zip_discard(archive);
            return false;
        }
    }
    if (zip_close(archive) != 0) {
        error = std::string("cannot rewrite the archive: ") + zip_strerror(archive);
        zip_discard(archive);
        return false;
    }
    return true;
}

} // namespace content
