/*
 * Opens a shared library with dlopen and looks up its symbols, keeping a failure's reason in
 * problem_ rather than throwing.
 */
#include "engine/dynamic_library.hpp"

#include <dlfcn.h>

namespace engine {

DynamicLibrary::DynamicLibrary(const char* soname) : handle_(dlopen(soname, RTLD_NOW | RTLD_LOCAL)) {
    if (!handle_) {
        const char* why = dlerror();
        problem_ = why ? why : std::string(soname) + " not found";
    }
}

void* DynamicLibrary::symbol(const char* name) const {
    return handle_ ? dlsym(handle_, name) : nullptr;
}

} // namespace engine
