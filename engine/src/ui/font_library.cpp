/*
 * Opens SDL_ttf at run time and collects its functions in a table of pointers. fontLibrary()
 * triggers the load once and returns either the table or null with the reason.
 */
#include "font_library.hpp"

#include "engine/dynamic_library.hpp"

namespace engine {
namespace {

struct Loaded {
    FontLibrary api;
    std::string problem; // empty when loaded
};

Loaded load() {
    Loaded out;
    // Never closed: fonts stay open until the process ends.
    static DynamicLibrary library("libSDL2_ttf-2.0.so.0");
    if (!library.problem().empty()) {
        out.problem = library.problem();
        return out;
    }
    FontLibrary& f = out.api;
    library.bind(f.init, "TTF_Init");
    library.bind(f.quit, "TTF_Quit");
    library.bind(f.openFont, "TTF_OpenFont");
    library.bind(f.closeFont, "TTF_CloseFont");
    library.bind(f.setFontWrappedAlign, "TTF_SetFontWrappedAlign");
    library.bind(f.sizeUTF8, "TTF_SizeUTF8");
    library.bind(f.renderUTF8Blended, "TTF_RenderUTF8_Blended");
    library.bind(f.renderUTF8BlendedWrapped, "TTF_RenderUTF8_Blended_Wrapped");
    const std::string& missing = library.missing();
    // One missing function makes the whole load count as failed, so callers never receive a partly
    // filled table.
    if (!missing.empty()) {
        out.problem = "libSDL2_ttf-2.0.so.0 lacks " + missing;
    }
    return out;
}

} // namespace

const FontLibrary* fontLibrary(std::string* problem) {
    // The static keeps failure as well as success: later calls do not try again, but report the
    // same problem.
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
