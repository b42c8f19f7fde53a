/*
 * Keeps a picture's RGBA bytes in memory and converts them from and to PNG. A texture with a
 * source may drop its bytes, and resident() decodes them again when they are next needed. Edits
 * pass through changing(), which forgets the source and raises version_, the number a renderer
 * compares to decide on a new upload. Replacing the picture or its size also resets backend_, so
 * the device copy is made anew.
 */
#include "engine/render/texture.hpp"

#include "engine/log.hpp"

#include <algorithm>
#include <cstring>
#include <png.h>

namespace engine {

namespace {

// Larger pictures are refused before their pixels are allocated (a renderer could not take them).
constexpr png_uint_32 kMaxSide = 16384;

std::uint8_t toByte(float v) {
    // Adding a half before the cast rounds to the nearest step: 0.5 becomes 128, not 127.
    return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// The picture whose header `image` has read, as RGBA rows from the top; false (and error) on failure.
bool finishDecode(png_image& image, std::vector<std::uint8_t>& out, int& width, int& height,
                  std::string* error) {
    if (image.width > kMaxSide || image.height > kMaxSide) {
        // Reading the header leaves libpng holding state that finishing the read would release, so
        // this early exit has to free it.
        png_image_free(&image);
        if (error) {
            *error = "the picture is larger than " + std::to_string(kMaxSide) + " pixels a side";
        }
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        if (error) {
            *error = image.message;
        }
        png_image_free(&image);
        return false;
    }
    // The outputs are touched only after a full decode, so a failed read leaves the caller's
    // values as they were.
    out = std::move(pixels);
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    return true;
}

png_image rgbaImage(int width, int height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    return image;
}

} // namespace

Color32 toColor32(Color c) {
    return {toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a)};
}

Color toColor(Color32 c) {
    return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
}

// Each side is at least 1, so a texture has at least one pixel; the zero bytes are transparent
// black.
Texture::Texture(int width, int height, bool renderTarget)
    : width_(std::max(1, width)), height_(std::max(1, height)), renderTarget_(renderTarget) {
    pixels_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4, 0);
}

std::shared_ptr<Texture> Texture::create(int width, int height, Color32 fill) {
    auto t = std::make_shared<Texture>(width, height);
    t->fill(fill);
    return t;
}

std::shared_ptr<Texture> Texture::createRenderTarget(int width, int height) {
    return std::make_shared<Texture>(width, height, true);
}

namespace {

bool decodeFile(const std::filesystem::path& path, std::vector<std::uint8_t>& rgba, int& width, int& height,
                std::string* error) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.string().c_str())) {
        if (error) {
            *error = image.message;
        }
        png_image_free(&image);
        return false;
    }
    return finishDecode(image, rgba, width, height, error);
}

} // namespace

// The 1 x 1 start is overwritten by the decoder, which fills the texture's own fields. The source
// captures the path by value and reads the file again on demand, so the file must stay in place
// for dropped pixels to return.
std::shared_ptr<Texture> Texture::loadFile(const std::filesystem::path& path, std::string* error) {
    auto t = std::make_shared<Texture>(1, 1);
    if (!decodeFile(path, t->pixels_, t->width_, t->height_, error)) {
        return nullptr;
    }
    t->source_ = [path](std::vector<std::uint8_t>& rgba, int& width, int& height, std::string* why) {
        return decodeFile(path, rgba, width, height, why);
    };
    return t;
}

void Texture::setSource(PixelSource source) {
    // A render target takes no source: what is drawn into it could not be recovered from one.
    source_ = renderTarget_ ? nullptr : std::move(source);
}

void Texture::dropPixels() const {
    if (source_ && !renderTarget_) {
        // Swapping with an empty vector gives the memory back, where clear() would keep the
        // capacity. Without a source the bytes stay, as nothing could restore them.
        std::vector<std::uint8_t>().swap(pixels_);
    }
}

// An empty pixels_ is the mark of dropped pixels, which is unambiguous because a picture has at
// least one pixel. Being const, it lets readers such as pixel() and encodePNG() bring the bytes
// back.
std::vector<std::uint8_t>& Texture::resident() const {
    if (pixels_.empty()) {
        std::vector<std::uint8_t> rgba;
        int w = 0, h = 0;
        std::string why;
        bool ok = false;
        try {
            ok = source_ && source_(rgba, w, h, &why);
        } catch (const std::exception& e) { // out of memory: as a picture that cannot be read
            why = e.what();
        }
        // The size must match because callers compute offsets from width_ and height_, which are
        // not updated here.
        if (ok && w == width_ && h == height_) {
            pixels_ = std::move(rgba);
        } else {
            // Changed or gone since it was drawn: transparent at its size, and kept so.
            Log::error("Cannot read a picture's pixels again: " +
                       (ok ? std::string("its size has changed") : why));
            pixels_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4, 0);
            // Without a source the next access finds the blank pixels and does not try, or log,
            // again.
            source_ = nullptr;
        }
    }
    return pixels_;
}

std::vector<std::uint8_t>& Texture::changing() {
    // This must come before the source is forgotten, or dropped pixels would be lost and a small
    // edit would land on a blank picture.
    resident();
    source_ = nullptr; // the pixels no longer match the source
    ++version_;
    return pixels_;
}

Color32 Texture::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        return {0, 0, 0, 0};
    }
    // Rows are packed without padding: in a picture 10 wide, x = 2, y = 1 starts at byte (10 + 2)
    // * 4 = 48.
    const std::uint8_t* p = &resident()[(static_cast<std::size_t>(y) * width_ + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

void Texture::setPixel(int x, int y, Color32 c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        return;
    }
    std::uint8_t* p = &changing()[(static_cast<std::size_t>(y) * width_ + x) * 4];
    p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
}

void Texture::fill(Color32 c) {
    if (source_) { // no need to decode what is painted over
        source_ = nullptr;
        // Dropped pixels get their full size back here, so that resident(), called by changing(),
        // has nothing left to decode.
        pixels_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4, 0);
    }
    auto& px = changing();
    for (std::size_t i = 0; i < px.size(); i += 4) {
        px[i] = c.r, px[i + 1] = c.g, px[i + 2] = c.b, px[i + 3] = c.a;
    }
}

// The version rises when the span is handed out, not when bytes are written, so ask for a new span
// for each round of edits. Resizing or loading another picture invalidates it.
std::span<std::uint8_t> Texture::editPixels() {
    return changing();
}

// The old contents are not kept or scaled; the result is transparent.
void Texture::resize(int width, int height) {
    width_ = std::max(1, width);
    height_ = std::max(1, height);
    pixels_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4, 0);
    source_ = nullptr;
    backend_.reset();
    ++version_;
}

bool Texture::decodePNG(std::span<const std::uint8_t> bytes, std::vector<std::uint8_t>& rgba, int& width,
                        int& height, std::string* error) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        if (error) {
            *error = image.message;
        }
        png_image_free(&image);
        return false;
    }
    return finishDecode(image, rgba, width, height, error);
}

bool Texture::loadImage(std::span<const std::uint8_t> bytes, std::string* error) {
    // Decoding into locals keeps the present picture intact on failure. The bytes belong to the
    // caller and are not stored, so no source is set and the pixels stay in memory.
    std::vector<std::uint8_t> decoded;
    int w = 0, h = 0;
    if (!decodePNG(bytes, decoded, w, h, error)) {
        return false;
    }
    pixels_ = std::move(decoded);
    width_ = w;
    height_ = h;
    source_ = nullptr;
    backend_.reset();
    ++version_;
    return true;
}

std::vector<std::uint8_t> Texture::encodePNG() const {
    png_image image = rgbaImage(width_, height_);
    png_alloc_size_t size = 0;
    // The first call measures, the second writes.
    const auto& px = resident();
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, px.data(), 0, nullptr)) {
        png_image_free(&image);
        return {};
    }
    std::vector<std::uint8_t> out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, px.data(), 0, nullptr)) {
        png_image_free(&image);
        return {};
    }
    // The second call also reports through size how much it wrote, so the result is trimmed to
    // that.
    out.resize(size);
    return out;
}

bool Texture::savePNG(const std::filesystem::path& path, std::string* error) const {
    png_image image = rgbaImage(width_, height_);
    if (!png_image_write_to_file(&image, path.string().c_str(), 0, resident().data(), 0, nullptr)) {
        if (error) {
            *error = image.message;
        }
        png_image_free(&image);
        return false;
    }
    return true;
}

void Texture::setFilterMode(FilterMode mode) {
    // Setting the same mode again leaves the version alone and so causes no needless upload.
    if (filter_ != mode) {
        filter_ = mode;
        ++version_;
    }
}

} // namespace engine
