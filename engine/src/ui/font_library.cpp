#include "font_library.hpp"

#include <dlfcn.h>

namespace engine {
namespace {

template <typename F>
void bind(void* library, F& function, const char* name, std::string& missing) {
    function = reinterpret_cast<F>(dlsym(library, name));
    if (!function) {
        missing += missing.empty() ? name : std::string(", ") + name;
    }
}

struct Loaded {
    FontLibrary api;
    std::string problem; // empty when loaded
};

Loaded load() {
    Loaded out;
    // Never closed: fonts stay open until the process ends.
    void* library = dlopen("libSDL2_ttf-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* why = dlerror();
        out.problem = why ? why : "libSDL2_ttf-2.0.so.0 not found";
        return out;
    }
    std::string missing;
    FontLibrary& f = out.api;
    bind(library, f.init, "TTF_Init", missing);
    bind(library, f.quit, "TTF_Quit", missing);
    bind(library, f.openFont, "TTF_OpenFont", missing);
    bind(library, f.closeFont, "TTF_CloseFont", missing);
    bind(library, f.setFontWrappedAlign, "TTF_SetFontWrappedAlign", missing);
    bind(library, f.sizeUTF8, "TTF_SizeUTF8", missing);
    bind(library, f.renderUTF8Blended, "TTF_RenderUTF8_Blended", missing);
    bind(library, f.renderUTF8BlendedWrapped, "TTF_RenderUTF8_Blended_Wrapped", missing);
    if (!missing.empty()) {
        out.problem = "libSDL2_ttf-2.0.so.0 lacks " + missing;
    }
    return out;
}

} // namespace

const FontLibrary* fontLibrary(std::string* problem) {
    static const Loaded loaded = load();
    if (!loaded.problem.empty()) {
        if (problem) {
            *problem = loaded.problem;
        }
        return nullptr;
    }
    return &loaded.api;
}

} // namespace engine
