#include "curl_library.hpp"

#include <dlfcn.h>
#include <stdexcept>
#include <string>

namespace services::storage {
namespace {

template <typename F>
void bind(void* library, F& function, const char* name, std::string& missing) {
    function = reinterpret_cast<F>(dlsym(library, name));
    if (!function) {
        missing += missing.empty() ? name : std::string(", ") + name;
    }
}

struct Loaded {
    CurlLibrary api;
    std::string problem; // empty when loaded
};

Loaded load() {
    Loaded out;
    // Kept for the life of the process: transfers may run until exit.
    void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* why = dlerror();
        out.problem = why ? why : "libcurl.so.4 not found";
        return out;
    }
    std::string missing;
    CurlLibrary& c = out.api;
    bind(library, c.easy_init, "curl_easy_init", missing);
    bind(library, c.easy_cleanup, "curl_easy_cleanup", missing);
    bind(library, c.easy_setopt, "curl_easy_setopt", missing);
    bind(library, c.easy_getinfo, "curl_easy_getinfo", missing);
    bind(library, c.easy_strerror, "curl_easy_strerror", missing);
    bind(library, c.multi_init, "curl_multi_init", missing);
    bind(library, c.multi_cleanup, "curl_multi_cleanup", missing);
    bind(library, c.multi_add_handle, "curl_multi_add_handle", missing);
    bind(library, c.multi_remove_handle, "curl_multi_remove_handle", missing);
    bind(library, c.multi_perform, "curl_multi_perform", missing);
    bind(library, c.multi_info_read, "curl_multi_info_read", missing);
    bind(library, c.multi_poll, "curl_multi_poll", missing);
    bind(library, c.multi_wakeup, "curl_multi_wakeup", missing);
    bind(library, c.url, "curl_url", missing);
    bind(library, c.url_cleanup, "curl_url_cleanup", missing);
    bind(library, c.url_set, "curl_url_set", missing);
    bind(library, c.url_get, "curl_url_get", missing);
    bind(library, c.free, "curl_free", missing);
    bind(library, c.slist_append, "curl_slist_append", missing);
    bind(library, c.slist_free_all, "curl_slist_free_all", missing);
    decltype(&::curl_global_init) globalInit = nullptr;
    bind(library, globalInit, "curl_global_init", missing);
    if (!missing.empty()) {
        out.problem = "libcurl lacks " + missing;
        return out;
    }
    if (globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        out.problem = "libcurl did not start";
    }
    return out;
}

} // namespace

const CurlLibrary& CurlLibrary::get() {
    static const Loaded loaded = load();
    if (!loaded.problem.empty()) {
        throw std::runtime_error("The transfer library could not be loaded (" + loaded.problem + ")");
    }
    return loaded.api;
}

} // namespace services::storage
