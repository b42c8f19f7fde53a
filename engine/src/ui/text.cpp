/*
 * Draws text as a textured quad and keeps the fonts behind it. Fonts turns a family or font file
 * name into a file by way of the content folder's table, and caches opened fonts. Text::render
 * rasterises the string into a texture, again only when its input changed, and draw places that
 * texture by the alignment. With an active edit view, drawEditing paints the selection, the
 * scrolled text and the caret instead; it shares layoutEditing with byteAt, so a press lands on
 * the character seen there.
 */
#include "engine/ui/text.hpp"

#include "engine/log.hpp"
#include "engine/render/assets.hpp"
#include "engine/scene_object.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/rect_geometry.hpp"
#include "font_library.hpp"

#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

namespace engine {

namespace {

// The family table of one content folder: fonts/fonts.json, written by the content builder.
struct FamilyTable {
    std::filesystem::path folder; // the content folder it was read from
    bool read = false;
    // Stays in force when the table names no default or cannot be read.
    std::string defaultFamily = "Sans";
    std::map<std::string, std::string> files; // family -> file name inside fonts/
};

// A font exists only once the library is loaded.
void closeFont(TTF_Font* font) {
    if (font) {
        fontLibrary()->closeFont(font);
    }
}

struct FontCache {
    // Keyed by the requested name and the pixel size. The cache owns the fonts: a pointer from
    // Fonts::get is dead after closeAll or a change of content folder.
    std::map<std::pair<std::string, int>, TTF_Font*> open;
    // Names and files already logged, so that each problem is reported once and not on every draw.
    std::set<std::string> reported;
    FamilyTable families;
    bool initialised = false;
    bool libraryReported = false;
    ~FontCache() { close(); }
    // The fonts must be closed before the library quits. Calling this twice is harmless because
    // initialised is cleared, and a later Fonts::get starts the library again.
    void close() {
        for (auto& [key, f] : open) {
            closeFont(f);
        }
        open.clear();
        reported.clear();
        families = {};
        if (initialised) {
            fontLibrary()->quit();
            initialised = false;
        }
    }
};

FontCache& fonts() {
    static FontCache c;
    return c;
}

// Relies on TextAnchor numbering its values row by row from the top left, three to a row: 5 is
// column 2, the right, and in alignRow it is row 1, the middle.
int alignColumn(TextAnchor a) {
    return static_cast<int>(a) % 3;
}
int alignRow(TextAnchor a) {
    return static_cast<int>(a) / 3;
}

const FamilyTable& familyTable() {
    auto& cache = fonts();
    auto& table = cache.families;
    const auto folder = Assets::contentFolder();
    if (table.read && table.folder == folder) {
        return table;
    }
    // Another content folder: the fonts opened from the last one are not its fonts.
    for (auto& [key, f] : cache.open) {
        closeFont(f);
    }
    cache.open.clear();
    cache.reported.clear();
    table = {};
    table.folder = folder;
    // Set before the file is opened, so a missing or broken table is logged once and not tried
    // again on every call.
    table.read = true;
    const auto path = folder / "fonts" / "fonts.json";
    std::ifstream in(path);
    if (!in) {
        // With no content folder set, a missing table is no error.
        if (!folder.empty()) {
            Log::error("No font table at " + path.string() + ": texts cannot be drawn");
        }
        return table;
    }
    try {
        const auto j = nlohmann::json::parse(in);
        table.defaultFamily = j.value("default", table.defaultFamily);
        // A missing "families" entry or a file that is not a string throws and ends the reading;
        // families added up to then stay usable.
        for (const auto& [family, file] : j.at("families").items()) {
            const std::filesystem::path name(file.get<std::string>());
            // Only plain file names: the table never points outside its own folder.
            if (name.has_filename() && name.filename() == name) {
                table.files[family] = name.string();
            }
        }
    } catch (const std::exception& e) {
        Log::error("Font table " + path.string() + " cannot be read: " + e.what());
    }
    return table;
}

std::string familyFile(const FamilyTable& table, const std::string& family) {
    if (auto it = table.files.find(family); it != table.files.end()) {
        return (table.folder / "fonts" / it->second).string();
    }
    return {};
}

} // namespace

// A family name wins over a path. Failing that, the name may be a .ttf or .otf path inside the
// content folder; absolute paths and any with a ".." part are turned down. An empty result means
// not found.
std::string Fonts::fileFor(const std::string& name) {
    const FamilyTable& table = familyTable();
    if (auto file = familyFile(table, name); !file.empty()) {
        return file;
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

bool Fonts::resolves(const std::string& name) {
    return !fileFor(name).empty();
}

std::string Fonts::defaultFamily() {
    return familyTable().defaultFamily;
}

_TTF_Font* Fonts::get(const std::string& name, int pixelSize) {
    auto& c = fonts();
    // Has to come before the search below, which could otherwise hand out a font of the old
    // folder.
    familyTable(); // forgets fonts of an earlier content folder
    const auto key = std::make_pair(name, pixelSize);
    if (auto it = c.open.find(key); it != c.open.end()) {
        return it->second;
    }
    // The library starts when the first font is needed. Both failures return before anything is
    // cached, so the next call tries again.
    if (!c.initialised) {
        std::string problem;
        const FontLibrary* library = fontLibrary(&problem);
        if (!library) {
            if (!c.libraryReported) {
                c.libraryReported = true;
                Log::error("Cannot load the font library: " + problem + "; texts are not drawn");
            }
            return nullptr;
        }
        if (library->init() != 0) {
            Log::error(std::string("Cannot start the font library: ") + SDL_GetError());
            return nullptr;
        }
        c.initialised = true;
    }
    std::string file = fileFor(name);
    if (file.empty()) {
        // A family the content lacks is drawn in the default family, never as nothing.
        const auto fallback = defaultFamily();
        // insert reports true only for a name not seen before, which limits the message to one.
        if (c.reported.insert(name).second) {
            Log::error("Font family \"" + name + "\" is not in " +
                       (Assets::contentFolder() / "fonts").string() + "; drawn in \"" + fallback + "\"");
        }
        // The fallback is looked up as a family only. If it is missing too, file stays empty and
        // the font is null.
        file = familyFile(familyTable(), fallback);
    }
    TTF_Font* font = file.empty() ? nullptr : fontLibrary()->openFont(file.c_str(), pixelSize);
    if (!font && !file.empty() && c.reported.insert(file).second) {
        Log::error("Cannot open the font file " + file + ": " + SDL_GetError());
    }
    // Stored even when null, so a font that cannot be opened is not tried again on each draw. A
    // fallback is stored under the requested name.
    c.open.emplace(key, font);
    return font;
}

void Fonts::closeAll() {
    fonts().close();
}

Text::~Text() = default;

// Returns true when texture_ holds the current text. A wrapPixels of 0 means no wrapping.
bool Text::render(float canvasScale, int wrapPixels) {
    // Rasterised at the size it has on screen, so it is not stretched later: 14 at a scale of 1.5
    // gives 21 pixels.
    const int pixelSize = std::max(1, static_cast<int>(std::lround(fontSize * canvasScale)));
    if (texture_ && renderedText_ == text_ && renderedFont_ == font && renderedPixelSize_ == pixelSize &&
        renderedWrap_ == wrapPixels && renderedAlignment_ == alignment) {
        return true;
    }
    // The inputs are noted before the work is done. Each failure below clears texture_, which the
    // test above requires, so the next call tries again.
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
    const FontLibrary& ttf = *fontLibrary();
    const int column = alignColumn(alignment);
    ttf.setFontWrappedAlign(f, column == 0   ? TTF_WRAPPED_ALIGN_LEFT
                               : column == 1 ? TTF_WRAPPED_ALIGN_CENTER
                                             : TTF_WRAPPED_ALIGN_RIGHT);
    // The text colour comes in only with the quad, so changing it needs no new texture.
    const SDL_Color white{255, 255, 255, 255};
    // One line that fits is rendered tight; otherwise wrapped at the rectangle's width.
    int lineWidth = 0, lineHeight = 0;
    const bool oneLine = text_.find('\n') == std::string::npos &&
                         ttf.sizeUTF8(f, text_.c_str(), &lineWidth, &lineHeight) == 0 &&
                         (wrapPixels <= 0 || lineWidth <= wrapPixels);
    // With a width of 0 the wrapped call breaks only at line feeds.
    SDL_Surface* s = oneLine ? ttf.renderUTF8Blended(f, text_.c_str(), white)
                             : ttf.renderUTF8BlendedWrapped(f, text_.c_str(), white,
                                                            static_cast<Uint32>(std::max(0, wrapPixels)));
    if (!s) {
        texture_.reset();
        return false;
    }
    // Brings the surface to four bytes a pixel in RGBA order, as the copy below expects.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    if (!rgba) {
        texture_.reset();
        return false;
    }
    // Text of the same pixel size overwrites the old texture instead of making a new one.
    if (!texture_ || texture_->width() != rgba->w || texture_->height() != rgba->h) {
        texture_ = std::make_shared<Texture>(rgba->w, rgba->h);
    }
    auto px = texture_->editPixels();
    SDL_LockSurface(rgba);
    // Copied row by row, because a surface row may be padded beyond its width while the texture
    // rows lie close together.
    for (int y = 0; y < rgba->h; ++y) {
        std::memcpy(px.data() + static_cast<std::size_t>(y) * rgba->w * 4,
                    static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch,
                    static_cast<std::size_t>(rgba->w) * 4);
    }
    SDL_UnlockSurface(rgba);
    // Back in canvas units, which is what the layout works in.
    renderedSize_ = Vec2{static_cast<float>(rgba->w), static_cast<float>(rgba->h)} * (1.0f / canvasScale);
    SDL_FreeSurface(rgba);
    return true;
}

// Measures the whole start of the text at once, so the spacing between letters counts as the font
// applies it. It uses the size of the last render and drawnScale_, so both must be up to date
// before the call.
float Text::advanceTo(std::size_t byte) const {
    TTF_Font* f = renderedPixelSize_ > 0 ? Fonts::get(font, renderedPixelSize_) : nullptr;
    int w = 0, h = 0;
    if (!f || byte == 0 ||
        fontLibrary()->sizeUTF8(f, text_.substr(0, std::min(byte, text_.size())).c_str(), &w, &h) != 0) {
        return 0;
    }
    return static_cast<float>(w) / drawnScale_;
}

// Does the layout first, as a press may come before the next draw. It then takes the character
// boundary nearest to local.x, so a press on the right half of a character puts the caret after
// it. On a tie the earlier boundary wins.
std::size_t Text::byteAt(Vec2 local) {
    const Canvas* canvas = nullptr;
    geometry_ = rectGeometryOf(object(), &canvas);
    Vec2 at;
    layoutEditing(canvas ? canvas->scaleFactor() : 1.0f, at);
    const float x = local.x - textOrigin_;
    std::size_t best = 0;
    float bestDistance = std::fabs(x);
    // Runs up to and including the size, so the end of the text can be chosen.
    for (std::size_t i = 1; i <= text_.size(); ++i) {
        if (i < text_.size() && (static_cast<unsigned char>(text_[i]) & 0xC0) == 0x80) {
            continue; // inside a character
        }
        const float d = std::fabs(advanceTo(i) - x);
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

// Sets textOrigin_, where the text begins even if that is left of the rectangle, and at, the lower
// left corner of the visible part. geometry_ must be current.
bool Text::layoutEditing(float scale, Vec2& at) {
    // Needed before advanceTo, which divides by it.
    drawnScale_ = scale;
    const bool has = render(scale, 0);
    const Vec2 lo = geometry_.min, hi = geometry_.max;
    // An empty field still needs a line height to place the caret.
    const Vec2 size = has ? renderedSize_ : Vec2{0, fontSize * 1.17f};
    const float width = hi.x - lo.x;
    const float caretWidth = std::max(3.0f, fontSize * 0.06f);
    const float caretX = advanceTo(edit_.caret);
    float x;
    // The caret's width is counted in, so that it fits behind the last character.
    if (size.x + caretWidth <= width) {
        scroll_ = 0;
        const int column = alignColumn(alignment);
        x = column == 0 ? lo.x : column == 1 ? (lo.x + hi.x - size.x) * 0.5f : hi.x - size.x;
    } else {
        // Scroll only as far as it takes to keep the caret in view.
        scroll_ = std::min(std::max(scroll_, caretX + caretWidth - width), caretX);
        // Stops the scroll where the text ends, so deleting leaves no gap on the right. With a
        // width of 100, a caret 3 wide and the caret at the end of text 150 wide, the scroll is
        // 53.
        scroll_ = std::max(0.0f, std::min(scroll_, size.x + caretWidth - width));
        x = lo.x;
    }
    textOrigin_ = x - scroll_;
    const int row = alignRow(alignment);
    at = {x, row == 0 ? hi.y - size.y : row == 1 ? (lo.y + hi.y - size.y) * 0.5f : lo.y};
    return has;
}

void Text::drawEditing(UiPainter& painter, Color c) {
    Vec2 at;
    const bool has = layoutEditing(painter.canvasScale(), at);
    const Vec2 lo = geometry_.min, hi = geometry_.max;
    const Vec2 size = has ? renderedSize_ : Vec2{0, fontSize * 1.17f};
    const float width = hi.x - lo.x;
    const float caretWidth = std::max(3.0f, fontSize * 0.06f);
    const float caretX = advanceTo(edit_.caret);
    const float x = at.x, y = at.y;
    // In scrolled text a selection can reach past either side, so both ends are held inside the
    // rectangle.
    if (edit_.selectionFrom != edit_.selectionTo) {
        const float a =
            std::clamp(textOrigin_ + advanceTo(std::min(edit_.selectionFrom, edit_.selectionTo)), lo.x, hi.x);
        const float b =
            std::clamp(textOrigin_ + advanceTo(std::max(edit_.selectionFrom, edit_.selectionTo)), lo.x, hi.x);
        painter.quad(nullptr, geometry_.toCanvas, {a, y}, {b, y + size.y}, {0, 0}, {1, 1},
                     edit_.selectionColor);
    }
    if (has && c.a > 0 && size.x > 0) {
        // Cuts the texture to the visible part. For a size of 150, a scroll of 53 and a width of
        // 100, 97 is shown, from u = 0.353 to 1.
        const float shown = std::min(size.x - scroll_, width);
        const Vec2 uvLo{scroll_ / size.x, 0}, uvHi{(scroll_ + shown) / size.x, 1};
        painter.quad(texture_.get(), geometry_.toCanvas, {x, y}, {x + shown, y + size.y}, uvLo, uvHi, c);
    }
    if (edit_.caretOn) {
        const float h = fontSize * 1.05f;
        // Behind right-aligned text the caret would begin on the right edge, so it is pushed back
        // inside.
        const float cx = std::min(textOrigin_ + caretX, hi.x - caretWidth);
        const float cy = y + (size.y - h) * 0.5f;
        painter.quad(nullptr, geometry_.toCanvas, {cx, cy}, {cx + caretWidth, cy + h}, {0, 0}, {1, 1},
                     edit_.caretColor);
    }
}

void Text::draw(UiPainter& painter) {
    const Color c = drawColor();
    const float scale = painter.canvasScale();
    drawnScale_ = scale;
    const Vec2 lo = geometry_.min, hi = geometry_.max;
    if (edit_.active) {
        drawEditing(painter, c);
        return;
    }
    // At least 1, because render takes 0 to mean no wrapping.
    const int wrapPixels = wrap ? std::max(1, static_cast<int>((hi.x - lo.x) * scale)) : 0;
    const bool has = render(scale, wrapPixels);
    const Vec2 size = has ? renderedSize_ : Vec2{0, fontSize * 1.17f};
    const Vec2 uvLo{0, 0}, uvHi{1, 1};
    const int column = alignColumn(alignment), row = alignRow(alignment);
    const float x = column == 0 ? lo.x : column == 1 ? (lo.x + hi.x - size.x) * 0.5f : hi.x - size.x;
    // y grows upwards, so the top row hangs from hi.y and text too tall for it runs out below.
    const float y = row == 0 ? hi.y - size.y : row == 1 ? (lo.y + hi.y - size.y) * 0.5f : lo.y;
    if (has && c.a > 0) {
        painter.quad(texture_.get(), geometry_.toCanvas, {x, y}, {x + size.x, y + size.y}, uvLo, uvHi, c);
    }
}

} // namespace engine
