/*
 * Opens libcurl at run time and fills a table of function pointers, so that callers reach it
 * through CurlLibrary::get instead of linking to it. The first get does the loading, and its
 * outcome, good or bad, is kept for all later calls.
 */
#include "curl_library.hpp"

#include "engine/dynamic_library.hpp"

#include <stdexcept>
#include <string>

namespace services::storage {
namespace {

struct Loaded {
    CurlLibrary api;
    // When this is set, api may be only partly filled and must not be used.
    std::string problem; // empty when loaded
};

Loaded load() {
    Loaded out;
    // Kept for the life of the process: transfers may run until exit.
    static engine::DynamicLibrary library("libcurl.so.4");
    if (!library.problem().empty()) {
        out.problem = library.problem();
        return out;
    }
    CurlLibrary& c = out.api;
    library.bind(c.easy_init, "curl_easy_init");
    library.bind(c.easy_cleanup, "curl_easy_cleanup");
    library.bind(c.easy_setopt, "curl_easy_setopt");
    library.bind(c.easy_getinfo, "curl_easy_getinfo");
    library.bind(c.easy_strerror, "curl_easy_strerror");
    library.bind(c.multi_init, "curl_multi_init");
    library.bind(c.multi_cleanup, "curl_multi_cleanup");
    library.bind(c.multi_add_handle, "curl_multi_add_handle");
    library.bind(c.multi_remove_handle, "curl_multi_remove_handle");
    library.bind(c.multi_perform, "curl_multi_perform");
    library.bind(c.multi_info_read, "curl_multi_info_read");
    library.bind(c.multi_poll, "curl_multi_poll");
    library.bind(c.multi_wakeup, "curl_multi_wakeup");
    library.bind(c.url, "curl_url");
    library.bind(c.url_cleanup, "curl_url_cleanup");
    library.bind(c.url_set, "curl_url_set");
    library.bind(c.url_get, "curl_url_get");
    library.bind(c.free, "curl_free");
    library.bind(c.slist_append, "curl_slist_append");
    library.bind(c.slist_free_all, "curl_slist_free_all");
    // Needed just once, here, so it stays out of the table.
    decltype(&::curl_global_init) globalInit = nullptr;
    library.bind(globalInit, "curl_global_init");
    // One check after all the binds covers the whole table, so a pointer handed out by get was
    // found in the library.
    if (!library.missing().empty()) {
        out.problem = "libcurl lacks " + library.missing();
        return out;
    }
    // Must succeed before other libcurl functions are used, which is why it happens inside the
    // load.
    if (globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        out.problem = "libcurl did not start";
    }
    return out;
}

} // namespace

const CurlLibrary& CurlLibrary::get() {
    // Initialised once, even when several threads arrive together. load returns its problem
    // instead of throwing it, because a static whose initialiser throws is tried again at the next
    // call; this way a failed load is not repeated and each get throws the same message.
    static const Loaded loaded = load();
    if (!loaded.problem.empty()) {
        throw std::runtime_error("The transfer library could not be loaded (" + loaded.problem + ")");
    }
    return loaded.api;
}

} // namespace services::storage
