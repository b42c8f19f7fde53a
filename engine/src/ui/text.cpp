#include "engine/ui/text.hpp"

#include "engine/log.hpp"
#include "engine/render/assets.hpp"

#include <SDL.h>
#include <SDL_ttf.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>

namespace engine {

namespace {

const char* const kSystemFontFolders[] = {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/TTF"};

struct FontCache {
    std::map<std::pair<std::string, int>, TTF_Font*> open;
    std::set<std::string> reported;
    bool initialised = false;
    ~FontCache() { close(); }
    void close() {
        for (auto& [key, f] : open) {
            if (f) {
                TTF_CloseFont(f);
            }
        }
        open.clear();
        if (initialised) {
            TTF_Quit();
            initialised = false;
        }
    }
};

FontCache& fonts() {
    static FontCache c;
    return c;
}

int alignColumn(TextAnchor a) {
    return static_cast<int>(a) % 3;
}
int alignRow(TextAnchor a) {
    return static_cast<int>(a) / 3;
}

} // namespace

std::string Fonts::fileFor(const std::string& name) {
    static const std::map<std::string, std::string> families = {{"Sans", "DejaVuSans.ttf"},
                                                                {"Sans Light", "DejaVuSans-ExtraLight.ttf"},
                                                                {"Sans Bold", "DejaVuSans-Bold.ttf"},
                                                                {"Serif", "DejaVuSerif.ttf"},
                                                                {"Serif Italic", "DejaVuSerif-Italic.ttf"},
                                                                {"Mono", "DejaVuSansMono.ttf"}};
    if (auto it = families.find(name); it != families.end()) {
        for (const char* folder : kSystemFontFolders) {
            const auto path = std::filesystem::path(folder) / it->second;
            if (std::filesystem::exists(path)) {
                return path.string();
            }
        }
        return {};
    }
    const std::filesystem::path p(name);
    const auto ext = p.extension().string();
    if ((ext == ".ttf" || ext == ".otf") && !p.is_absolute() &&
        std::none_of(p.begin(), p.end(), [](const auto& part) { return part == ".."; })) {
        const auto path = Assets::contentFolder() / p;
        if (std::filesystem::exists(path)) {
            return path.string();
        }
    }
    return {};
}

_TTF_Font* Fonts::get(const std::string& name, int pixelSize) {
    auto& c = fonts();
    const auto key = std::make_pair(name, pixelSize);
    if (auto it = c.open.find(key); it != c.open.end()) {
        return it->second;
    }
    if (!c.initialised) {
        if (TTF_Init() != 0) {
            Log::error(std::string("Cannot start the font library: ") + TTF_GetError());
            return nullptr;
        }
        c.initialised = true;
    }
    const std::string file = fileFor(name);
    TTF_Font* font = file.empty() ? nullptr : TTF_OpenFont(file.c_str(), pixelSize);
    if (!font && c.reported.insert(name).second) {
        Log::error("Cannot open the font \"" + name + "\"" +
                   (file.empty() ? "" : std::string(": ") + TTF_GetError()));
    }
    c.open.emplace(key, font);
    return font;
}

void Fonts::closeAll() {
    fonts().close();
}

Text::~Text() = default;

bool Text::render(float canvasScale, int wrapPixels) {
    const int pixelSize = std::max(1, static_cast<int>(std::lround(fontSize * canvasScale)));
    if (texture_ && renderedText_ == text_ && renderedFont_ == font && renderedPixelSize_ == pixelSize &&
        renderedWrap_ == wrapPixels && renderedAlignment_ == alignment) {
        return true;
    }
    renderedText_ = text_;
    renderedFont_ = font;
    renderedPixelSize_ = pixelSize;
    renderedWrap_ = wrapPixels;
    renderedAlignment_ = alignment;
    renderedSize_ = {};
    if (text_.empty()) {
        texture_.reset();
        return false;
    }
    TTF_Font* f = Fonts::get(font, pixelSize);
    if (!f) {
        texture_.reset();
        return false;
    }
    const int column = alignColumn(alignment);
    TTF_SetFontWrappedAlign(f, column == 0   ? TTF_WRAPPED_ALIGN_LEFT
                               : column == 1 ? TTF_WRAPPED_ALIGN_CENTER
                                             : TTF_WRAPPED_ALIGN_RIGHT);
    const SDL_Color white{255, 255, 255, 255};
    // One line that fits is rendered tight; otherwise wrapped at the rectangle's width.
    int lineWidth = 0, lineHeight = 0;
    const bool oneLine = text_.find('\n') == std::string::npos &&
                         TTF_SizeUTF8(f, text_.c_str(), &lineWidth, &lineHeight) == 0 &&
                         (wrapPixels <= 0 || lineWidth <= wrapPixels);
    SDL_Surface* s = oneLine ? TTF_RenderUTF8_Blended(f, text_.c_str(), white)
                             : TTF_RenderUTF8_Blended_Wrapped(f, text_.c_str(), white,
                                                              static_cast<Uint32>(std::max(0, wrapPixels)));
    if (!s) {
        texture_.reset();
        return false;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    if (!rgba) {
        texture_.reset();
        return false;
    }
    if (!texture_ || texture_->width() != rgba->w || texture_->height() != rgba->h) {
        texture_ = std::make_shared<Texture>(rgba->w, rgba->h);
    }
    auto px = texture_->editPixels();
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y) {
        std::memcpy(px.data() + static_cast<std::size_t>(y) * rgba->w * 4,
                    static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch,
                    static_cast<std::size_t>(rgba->w) * 4);
    }
    SDL_UnlockSurface(rgba);
    renderedSize_ = Vec2{static_cast<float>(rgba->w), static_cast<float>(rgba->h)} * (1.0f / canvasScale);
    SDL_FreeSurface(rgba);
    return true;
}

void Text::draw(UiPainter& painter) {
    const Color c = drawColor();
    const float scale = painter.canvasScale();
    const Vec2 lo = geometry_.min, hi = geometry_.max;
    const int wrapPixels =
        wrap && !keepEndVisible_ ? std::max(1, static_cast<int>((hi.x - lo.x) * scale)) : 0;
    const bool has = render(scale, wrapPixels);
    Vec2 size = has ? renderedSize_ : Vec2{0, fontSize * 1.17f};
    Vec2 uvLo{0, 0}, uvHi{1, 1};
    const float width = hi.x - lo.x;
    if (keepEndVisible_ && size.x > width && size.x > 0) {
        uvLo.x = 1 - width / size.x;
        size.x = width;
    }
    const int column = alignColumn(alignment), row = alignRow(alignment);
    const float x = column == 0 ? lo.x : column == 1 ? (lo.x + hi.x - size.x) * 0.5f : hi.x - size.x;
    const float y = row == 0 ? hi.y - size.y : row == 1 ? (lo.y + hi.y - size.y) * 0.5f : lo.y;
    if (has && c.a > 0) {
        painter.quad(texture_.get(), geometry_.toCanvas, {x, y}, {x + size.x, y + size.y}, uvLo, uvHi, c);
    }
    if (caretVisible_) {
        const float h = fontSize * 1.05f;
        const float cx = has ? x + size.x + 2 : x;
        const float cy = y + (size.y - h) * 0.5f;
        painter.quad(nullptr, geometry_.toCanvas, {cx, cy}, {cx + std::max(3.0f, fontSize * 0.06f), cy + h},
                     {0, 0}, {1, 1}, caretColor_);
    }
}

} // namespace engine
