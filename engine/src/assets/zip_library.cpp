/*
 * Loads libzip at run time and hands out a table of its functions. load() opens the library and
 * binds each pointer by its symbol name; ZipLibrary::get keeps the outcome, good or bad, so a
 * failed load is reported again on later calls, not retried.
 */
#include "zip_library.hpp"

#include "engine/dynamic_library.hpp"

namespace engine::detail {
namespace {

struct Loaded {
    ZipLibrary api;
    std::string problem; // empty when loaded
};

Loaded load() {
    Loaded out;
    // Kept for the life of the process: open bundles read from it until they close.
    static DynamicLibrary library("libzip.so.4");
    if (!library.problem().empty()) {
        out.problem = library.problem();
        return out;
    }
    ZipLibrary& z = out.api;
    library.bind(z.source_buffer_create, "zip_source_buffer_create");
    library.bind(z.source_free, "zip_source_free");
    library.bind(z.open_from_source, "zip_open_from_source");
    library.bind(z.discard, "zip_discard");
    library.bind(z.get_num_entries, "zip_get_num_entries");
    library.bind(z.stat_init, "zip_stat_init");
    library.bind(z.stat_index, "zip_stat_index");
    library.bind(z.fopen_index, "zip_fopen_index");
    library.bind(z.fread, "zip_fread");
    library.bind(z.fclose, "zip_fclose");
    library.bind(z.file_get_error, "zip_file_get_error");
    library.bind(z.strerror, "zip_strerror");
    library.bind(z.error_init, "zip_error_init");
    library.bind(z.error_fini, "zip_error_fini");
    library.bind(z.error_code_zip, "zip_error_code_zip");
    library.bind(z.error_strerror, "zip_error_strerror");
    // One missing name fails the whole load, so get() withholds the table even when the other
    // names were bound.
    if (!library.missing().empty()) {
        out.problem = "libzip lacks " + library.missing();
    }
    return out;
}

} // namespace

const ZipLibrary* ZipLibrary::get(std::string* problem) {
    // Initialised once, even when several threads arrive together, so the returned pointer stays
    // the same from call to call.
    static const Loaded loaded = load();
    if (!loaded.problem.empty()) {
        if (problem) {
            *problem = loaded.problem;
        }
        return nullptr;
    }
    return &loaded.api;
}

} // namespace engine::detail
