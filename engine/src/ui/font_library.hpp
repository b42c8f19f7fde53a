#pragma once
// SDL_ttf, opened when the first text is drawn: a run that draws none (headless, with no picture
// asked for) does not map it nor the eight libraries beneath it (FreeType, HarfBuzz, GLib, ...).
// Errors are SDL's: SDL_GetError() after a failed call.

#include <SDL_ttf.h>
#include <string>

namespace engine {

struct FontLibrary {
    decltype(&::TTF_Init) init = nullptr;
    decltype(&::TTF_Quit) quit = nullptr;
    decltype(&::TTF_OpenFont) openFont = nullptr;
    decltype(&::TTF_CloseFont) closeFont = nullptr;
    decltype(&::TTF_SetFontWrappedAlign) setFontWrappedAlign = nullptr;
    decltype(&::TTF_SizeUTF8) sizeUTF8 = nullptr;
    decltype(&::TTF_RenderUTF8_Blended) renderUTF8Blended = nullptr;
    decltype(&::TTF_RenderUTF8_Blended_Wrapped) renderUTF8BlendedWrapped = nullptr;
};

// Loaded on the first call and kept for the process; null (and `problem` set) when it cannot be.
const FontLibrary* fontLibrary(std::string* problem = nullptr);

} // namespace engine
