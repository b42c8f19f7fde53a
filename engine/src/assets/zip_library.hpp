#pragma once
// libzip, loaded when the first bundle opens rather than at start-up: it brings the crypto and
// bzip2 libraries with it, about a millisecond and a half of mapping and relocation before main,
// and the home scene opens no bundle.
//
//   const ZipLibrary* zip = ZipLibrary::get(&why);   // null (and why) when it cannot load
//   zip_t* z = zip->open_from_source(source, ZIP_RDONLY, &error);

#include <string>
#include <zip.h>

namespace engine::detail {

struct ZipLibrary {
    static const ZipLibrary* get(std::string* problem);

    decltype(&::zip_source_buffer_create) source_buffer_create = nullptr;
    decltype(&::zip_source_free) source_free = nullptr;
    decltype(&::zip_open_from_source) open_from_source = nullptr;
    decltype(&::zip_discard) discard = nullptr;
    decltype(&::zip_get_num_entries) get_num_entries = nullptr;
    decltype(&::zip_stat_init) stat_init = nullptr;
    decltype(&::zip_stat_index) stat_index = nullptr;
    decltype(&::zip_fopen_index) fopen_index = nullptr;
    decltype(&::zip_fread) fread = nullptr;
    decltype(&::zip_fclose) fclose = nullptr;
    decltype(&::zip_file_get_error) file_get_error = nullptr;
    decltype(&::zip_strerror) strerror = nullptr;
    decltype(&::zip_error_init) error_init = nullptr;
    decltype(&::zip_error_fini) error_fini = nullptr;
    decltype(&::zip_error_code_zip) error_code_zip = nullptr;
    decltype(&::zip_error_strerror) error_strerror = nullptr;
};

} // namespace engine::detail
