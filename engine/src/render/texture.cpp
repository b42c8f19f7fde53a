#include "engine/render/texture.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <algorithm>
#include <cstring>

namespace engine {

namespace {

std::uint8_t toByte(float v) {
    return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// SDL_RWops that appends what is written to a byte vector (PNG encoding into memory).
struct VectorSink {
    std::vector<std::uint8_t>* out;
};

size_t sinkWrite(SDL_RWops* ctx, const void* data, size_t size, size_t num) {
    auto* sink = static_cast<VectorSink*>(ctx->hidden.unknown.data1);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    sink->out->insert(sink->out->end(), bytes, bytes + size * num);
    return num;
}
Sint64 sinkSize(SDL_RWops* ctx) {
    return static_cast<Sint64>(static_cast<VectorSink*>(ctx->hidden.unknown.data1)->out->size());
}
Sint64 sinkSeek(SDL_RWops* ctx, Sint64, int) {
    return sinkSize(ctx);
}
size_t sinkRead(SDL_RWops*, void*, size_t, size_t) {
    return 0;
}
int sinkClose(SDL_RWops* ctx) {
    SDL_FreeRW(ctx);
    return 0;
}

// The surface converted to RGBA bytes; null surface on failure.
bool copyFromSurface(SDL_Surface* surface, std::vector<std::uint8_t>& out, int& w, int& h) {
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    if (!rgba) {
        return false;
    }
    w = rgba->w;
    h = rgba->h;
    out.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    SDL_LockSurface(rgba);
    for (int y = 0; y < h; ++y) {
        std::memcpy(out.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w) * 4,
                    static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch,
                    static_cast<std::size_t>(w) * 4);
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return true;
}

} // namespace

Color32 toColor32(Color c) {
    return {toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a)};
}

Color toColor(Color32 c) {
    return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
}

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

std::shared_ptr<Texture> Texture::loadFile(const std::filesystem::path& path, std::string* error) {
    SDL_Surface* surface = IMG_Load(path.string().c_str());
    if (!surface) {
        if (error) {
            *error = IMG_GetError();
        }
        return nullptr;
    }
    auto t = std::make_shared<Texture>(1, 1);
    const bool ok = copyFromSurface(surface, t->pixels_, t->width_, t->height_);
    SDL_FreeSurface(surface);
    if (!ok) {
        if (error) {
            *error = SDL_GetError();
        }
        return nullptr;
    }
    return t;
}

Color32 Texture::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        return {0, 0, 0, 0};
    }
    const std::uint8_t* p = &pixels_[(static_cast<std::size_t>(y) * width_ + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

void Texture::setPixel(int x, int y, Color32 c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        return;
    }
    std::uint8_t* p = &pixels_[(static_cast<std::size_t>(y) * width_ + x) * 4];
    p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
    ++version_;
}

void Texture::fill(Color32 c) {
    for (std::size_t i = 0; i < pixels_.size(); i += 4) {
        pixels_[i] = c.r, pixels_[i + 1] = c.g, pixels_[i + 2] = c.b, pixels_[i + 3] = c.a;
    }
    ++version_;
}

std::span<std::uint8_t> Texture::editPixels() {
    ++version_;
    return pixels_;
}

void Texture::resize(int width, int height) {
    width_ = std::max(1, width);
    height_ = std::max(1, height);
    pixels_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4, 0);
    backend_.reset();
    ++version_;
}

bool Texture::loadImage(std::span<const std::uint8_t> bytes, std::string* error) {
    SDL_RWops* src = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    SDL_Surface* surface = src ? IMG_Load_RW(src, 1) : nullptr;
    if (!surface) {
        if (error) {
            *error = IMG_GetError();
        }
        return false;
    }
    std::vector<std::uint8_t> decoded;
    int w = 0, h = 0;
    const bool ok = copyFromSurface(surface, decoded, w, h);
    SDL_FreeSurface(surface);
    if (!ok) {
        if (error) {
            *error = SDL_GetError();
        }
        return false;
    }
    pixels_ = std::move(decoded);
    width_ = w;
    height_ = h;
    backend_.reset();
    ++version_;
    return true;
}

std::vector<std::uint8_t> Texture::encodePNG() const {
    std::vector<std::uint8_t> out;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint8_t*>(pixels_.data()), width_, height_, 32, width_ * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        return out;
    }
    VectorSink sink{&out};
    SDL_RWops* rw = SDL_AllocRW();
    if (rw) {
        rw->type = SDL_RWOPS_UNKNOWN;
        rw->size = sinkSize;
        rw->seek = sinkSeek;
        rw->read = sinkRead;
        rw->write = sinkWrite;
        rw->close = sinkClose;
        rw->hidden.unknown.data1 = &sink;
        if (IMG_SavePNG_RW(surface, rw, 1) != 0) {
            out.clear();
        }
    }
    SDL_FreeSurface(surface);
    return out;
}

bool Texture::savePNG(const std::filesystem::path& path, std::string* error) const {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint8_t*>(pixels_.data()), width_, height_, 32, width_ * 4, SDL_PIXELFORMAT_RGBA32);
    const bool ok = surface && IMG_SavePNG(surface, path.string().c_str()) == 0;
    if (!ok && error) {
        *error = IMG_GetError();
    }
    if (surface) {
        SDL_FreeSurface(surface);
    }
    return ok;
}

void Texture::setFilterMode(FilterMode mode) {
    if (filter_ != mode) {
        filter_ = mode;
        ++version_;
    }
}

} // namespace engine
