#include "engine/render/sdl_backend.hpp"

#include "engine/log.hpp"
#include "engine/render/graphics_device.hpp"
#include "engine/render/quad_diagonals.hpp"

#include <SDL.h>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <vector>

namespace engine {

static_assert(sizeof(RenderVertex) == sizeof(SDL_Vertex));
static_assert(offsetof(RenderVertex, color) == offsetof(SDL_Vertex, color));
static_assert(offsetof(RenderVertex, u) == offsetof(SDL_Vertex, tex_coord));

namespace {

std::atomic<std::uint64_t> g_nextRendererId{1};

struct SdlTexture : BackendTexture {
    SDL_Texture* texture = nullptr;
    SDL_Texture* smoothed = nullptr; // software renderer: a render target stretched with filtering
    std::shared_ptr<bool> rendererAlive;
    ~SdlTexture() override {
        if (rendererAlive && *rendererAlive) {
            for (SDL_Texture* t : {texture, smoothed}) {
                if (t) {
                    SDL_DestroyTexture(t);
                }
            }
        }
    }
};

// An off-screen surface over pixels of our own from calloc. A buffer this size is fresh zeroed
// memory from the system, touched only where drawn: SDL's own surfaces clear every byte, which
// costs a headless run that never draws about two thousand page faults for a 1080 x 1920 frame.
struct OffscreenSurface {
    SDL_Surface* surface = nullptr;
    void* pixels = nullptr;

    static OffscreenSurface create(int width, int height) {
        if (width <= 0 || height <= 0) {
            return {SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888), nullptr};
        }
        void* pixels = std::calloc(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 4);
        if (!pixels) {
            SDL_OutOfMemory();
            return {};
        }
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels, width, height, 32, width * 4,
                                                                  SDL_PIXELFORMAT_ARGB8888);
        if (!surface) {
            std::free(pixels);
            return {};
        }
        return {surface, pixels};
    }
    void release() {
        if (surface) {
            SDL_FreeSurface(surface);
        }
        std::free(pixels);
        *this = {};
    }
};

// SDL 2.26's software rasteriser carries a textured triangle's texel coordinates times its doubled,
// sub-pixel area in 32-bit integers: past about 2^28 (pixel area times texel extent) they wrap and it
// reads outside the picture (a screen-sized picture at 1080 x 1920 crashes). Half that is safe.
constexpr double kMaxAreaTimesTexels = static_cast<double>(1 << 27);

bool fitsRasteriser(const RenderVertex& a, const RenderVertex& b, const RenderVertex& c, int tw, int th) {
    const double area = std::abs(static_cast<double>(b.x - a.x) * (c.y - a.y) -
                                 static_cast<double>(c.x - a.x) * (b.y - a.y)) /
                        2;
    double texels = 1;
    for (const RenderVertex* v : {&a, &b, &c}) {
        texels = std::max(
            {texels, std::abs(static_cast<double>(v->u)) * tw, std::abs(static_cast<double>(v->v)) * th});
    }
    return !(area * texels > kMaxAreaTimesTexels); // a NaN corner is left to SDL as it was
}

RenderVertex midpoint(const RenderVertex& a, const RenderVertex& b) {
    auto mix = [](std::uint8_t p, std::uint8_t q) {
        return static_cast<std::uint8_t>((p + q + 1) / 2);
    };
    return {(a.x + b.x) / 2,
            (a.y + b.y) / 2,
            {mix(a.color.r, b.color.r), mix(a.color.g, b.color.g), mix(a.color.b, b.color.b),
             mix(a.color.a, b.color.a)},
            (a.u + b.u) / 2,
            (a.v + b.v) / 2};
}

// Halves the triangle across its longest edge until each part fits, keeping the winding. The new
// corners lie on the old edges, so neighbours meet without a gap.
void splitToFit(const RenderVertex& a, const RenderVertex& b, const RenderVertex& c, int tw, int th,
                int depth, std::vector<RenderVertex>& out) {
    if (depth == 0 || fitsRasteriser(a, b, c, tw, th)) {
        out.insert(out.end(), {a, b, c});
        return;
    }
    auto length = [](const RenderVertex& p, const RenderVertex& q) {
        return (p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y);
    };
    const float ab = length(a, b), bc = length(b, c), ca = length(c, a);
    if (ab >= bc && ab >= ca) {
        const RenderVertex m = midpoint(a, b);
        splitToFit(a, m, c, tw, th, depth - 1, out);
        splitToFit(m, b, c, tw, th, depth - 1, out);
    } else if (bc >= ca) {
        const RenderVertex m = midpoint(b, c);
        splitToFit(a, b, m, tw, th, depth - 1, out);
        splitToFit(a, m, c, tw, th, depth - 1, out);
    } else {
        const RenderVertex m = midpoint(c, a);
        splitToFit(a, b, m, tw, th, depth - 1, out);
        splitToFit(m, b, c, tw, th, depth - 1, out);
    }
}

// Whether the texels land clearly larger than a pixel: a render target drawn at about its own
// size shows no steps, and smoothing it first would cost a copy of twice its size each draw.
bool drawnLarger(const Texture& texture, std::span<const RenderVertex> vertices) {
    float x0 = vertices[0].x, x1 = x0, y0 = vertices[0].y, y1 = y0;
    float u0 = vertices[0].u, u1 = u0, v0 = vertices[0].v, v1 = v0;
    for (const RenderVertex& p : vertices) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        u0 = std::min(u0, p.u), u1 = std::max(u1, p.u), v0 = std::min(v0, p.v), v1 = std::max(v1, p.v);
    }
    constexpr float kLarger = 1.5f;
    const float texelsX = (u1 - u0) * static_cast<float>(texture.width());
    const float texelsY = (v1 - v0) * static_cast<float>(texture.height());
    return x1 - x0 > kLarger * texelsX || y1 - y0 > kLarger * texelsY;
}

SDL_BlendMode toSdl(BlendMode blend) {
    switch (blend) {
    case BlendMode::Additive:
        return SDL_BLENDMODE_ADD;
    case BlendMode::Opaque:
        return SDL_BLENDMODE_NONE;
    case BlendMode::Alpha:
        break;
    }
    return SDL_BLENDMODE_BLEND;
}

class SdlRenderer final : public Renderer {
public:
    SdlRenderer(SDL_Renderer* renderer, OffscreenSurface surface, bool hardware)
        : renderer_(renderer), surface_(surface), hardware_(hardware) {
        SDL_RendererInfo info{};
        if (SDL_GetRendererInfo(renderer_, &info) == 0 && info.name) {
            name_ = info.name;
        }
    }
    ~SdlRenderer() override {
        *alive_ = false;
        SDL_DestroyRenderer(renderer_);
        surface_.release();
    }

    std::string name() const override { return name_; }
    bool isHardware() const override { return hardware_; }

    SizeI outputSize() const override {
        if (stage_) {
            return {stage_->width(), stage_->height()};
        }
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer_, &w, &h);
        if (target_) {
            // The output size query answers for the target while one is set.
            SDL_Texture* current = SDL_GetRenderTarget(renderer_);
            SDL_SetRenderTarget(renderer_, nullptr);
            SDL_GetRendererOutputSize(renderer_, &w, &h);
            SDL_SetRenderTarget(renderer_, current);
        }
        return {w, h};
    }

    SizeI currentTargetSize() const override {
        if (target_) {
            return {target_->width(), target_->height()};
        }
        if (stage_) {
            return {stage_->width(), stage_->height()};
        }
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer_, &w, &h);
        return {w, h};
    }

    void redirectScreen(Texture* stage) override {
        if (stage && !stage->isRenderTarget()) {
            Log::error("The screen can be redirected only into a render target");
            return;
        }
        stage_ = stage;
        if (!target_) {
            setTarget(nullptr);
        }
    }

    void setTarget(Texture* target) override {
        if (target && !target->isRenderTarget()) {
            Log::error("A texture that is not a render target cannot be drawn into");
            return;
        }
        Texture* drawn = target ? target : stage_;
        SDL_Texture* t = drawn ? deviceTexture(*drawn) : nullptr;
        if (drawn && !t) {
            return;
        }
        SDL_SetRenderTarget(renderer_, t);
        target_ = target;
        SDL_RenderSetClipRect(renderer_, nullptr);
    }
    Texture* target() const override { return target_; }

    void clear(Color c) override {
        const Color32 k = toColor32(c);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, k.r, k.g, k.b, k.a);
        SDL_RenderClear(renderer_);
    }

    void setClip(std::optional<RectI> clip) override {
        if (clip) {
            const SDL_Rect r{clip->x, clip->y, clip->w, clip->h};
            SDL_RenderSetClipRect(renderer_, &r);
        } else {
            SDL_RenderSetClipRect(renderer_, nullptr);
        }
    }

    void drawTriangles(const Texture* texture, std::span<const RenderVertex> vertices,
                       std::span<const int> indices, BlendMode blend) override {
        if (vertices.empty()) {
            return;
        }
        SDL_Texture* t = texture ? deviceTexture(*texture) : nullptr;
        if (t && !hardware_ && texture->isRenderTarget() && texture->filterMode() == FilterMode::Bilinear &&
            drawnLarger(*texture, vertices)) {
            t = smoothedTarget(*texture, t);
        }
        if (t) {
            SDL_SetTextureBlendMode(t, toSdl(blend));
        } else {
            SDL_SetRenderDrawBlendMode(renderer_, toSdl(blend));
        }
        if (!hardware_) {
            // The software renderer copies each axis-aligned cell as a rectangle whose corner and
            // size it truncates apart, so neighbouring cells at fractional pixels leave a
            // one-pixel gap between them. Whole-pixel corners, shared by both cells, close it.
            snapped_.assign(vertices.begin(), vertices.end());
            for (RenderVertex& v : snapped_) {
                v.x = std::round(v.x);
                v.y = std::round(v.y);
            }
            vertices = snapped_;
            if (t && splitOversized(t, vertices, indices)) {
                vertices = split_;
                indices = {};
            }
            if (t && !indices.empty()) {
                quads_.assign(indices.begin(), indices.end());
                turnQuadDiagonalsDown(vertices, quads_);
                indices = quads_;
            }
        }
        SDL_RenderGeometry(renderer_, t, reinterpret_cast<const SDL_Vertex*>(vertices.data()),
                           static_cast<int>(vertices.size()), indices.empty() ? nullptr : indices.data(),
                           static_cast<int>(indices.size()));
    }

    bool readPixels(RectI rect, Texture& into, int dx, int dy) override {
        const SizeI size = currentTargetSize();
        SDL_Rect r{rect.x, rect.y, rect.w, rect.h};
        const SDL_Rect bounds{0, 0, size.w, size.h};
        SDL_Rect clipped;
        if (!SDL_IntersectRect(&r, &bounds, &clipped)) {
            return false;
        }
        // Reading into a scratch buffer keeps a request larger than the texture safe.
        scratch_.resize(static_cast<std::size_t>(clipped.w) * static_cast<std::size_t>(clipped.h) * 4);
        if (SDL_RenderReadPixels(renderer_, &clipped, SDL_PIXELFORMAT_RGBA32, scratch_.data(),
                                 clipped.w * 4) != 0) {
            Log::error(std::string("Reading pixels failed: ") + SDL_GetError());
            return false;
        }
        auto dst = into.editPixels();
        const int ox = dx + (clipped.x - rect.x), oy = dy + (clipped.y - rect.y);
        for (int y = 0; y < clipped.h; ++y) {
            const int ty = oy + y;
            if (ty < 0 || ty >= into.height()) {
                continue;
            }
            for (int x = 0; x < clipped.w; ++x) {
                const int tx = ox + x;
                if (tx < 0 || tx >= into.width()) {
                    continue;
                }
                const std::size_t s = (static_cast<std::size_t>(y) * clipped.w + x) * 4;
                const std::size_t d = (static_cast<std::size_t>(ty) * into.width() + tx) * 4;
                for (int k = 0; k < 4; ++k) {
                    dst[d + k] = scratch_[s + k];
                }
            }
        }
        return true;
    }

    void present() override {
        if (!surface_.surface) {
            SDL_RenderPresent(renderer_);
        }
    }

    bool resizeSurface(int w, int h) {
        if (!surface_.surface) {
            return false;
        }
        OffscreenSurface s = OffscreenSurface::create(w, h);
        if (!s.surface) {
            return false;
        }
        SDL_Renderer* r = SDL_CreateSoftwareRenderer(s.surface);
        if (!r) {
            s.release();
            return false;
        }
        *alive_ = false;
        SDL_DestroyRenderer(renderer_);
        surface_.release();
        renderer_ = r;
        surface_ = s;
        alive_ = std::make_shared<bool>(true);
        id_ = g_nextRendererId++;
        target_ = nullptr;
        return true;
    }

private:
    SDL_Texture* deviceTexture(const Texture& texture) {
        auto& slot = texture.backend();
        auto* dev = dynamic_cast<SdlTexture*>(slot.get());
        if (!dev || dev->rendererId != id_) {
            auto fresh = std::make_unique<SdlTexture>();
            fresh->rendererId = id_;
            fresh->rendererAlive = alive_;
            fresh->texture = SDL_CreateTexture(
                renderer_, texture.isRenderTarget() ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_RGBA32,
                texture.isRenderTarget() ? SDL_TEXTUREACCESS_TARGET : SDL_TEXTUREACCESS_STATIC,
                texture.width(), texture.height());
            if (!fresh->texture) {
                Log::error(std::string("Cannot create a texture: ") + SDL_GetError());
                return nullptr;
            }
            if (texture.isRenderTarget()) {
                // A new target starts transparent, as its pixels in memory do.
                SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
                SDL_SetRenderTarget(renderer_, fresh->texture);
                SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
                SDL_RenderClear(renderer_);
                SDL_SetRenderTarget(renderer_, previous);
                fresh->uploadedVersion = texture.version();
            }
            dev = fresh.get();
            slot = std::move(fresh);
        }
        if (!texture.isRenderTarget() && dev->uploadedVersion != texture.version()) {
            SDL_UpdateTexture(dev->texture, nullptr, texture.pixels().data(), texture.width() * 4);
            dev->uploadedVersion = texture.version();
            // The device copy is what is drawn; a picture with a source reads its pixels again.
            texture.dropPixels();
        }
        // Render targets are sampled like any picture (a reflection drawn smaller must not stair-step).
        SDL_SetTextureScaleMode(dev->texture, texture.filterMode() == FilterMode::Point
                                                  ? SDL_ScaleModeNearest
                                                  : SDL_ScaleModeLinear);
        return dev->texture;
    }

    // Fills split_ (unindexed) when a triangle is too large for the software rasteriser.
    bool splitOversized(SDL_Texture* texture, std::span<const RenderVertex> vertices,
                        std::span<const int> indices) {
        int tw = 0, th = 0;
        if (SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th) != 0) {
            return false;
        }
        const std::size_t count = indices.empty() ? vertices.size() : indices.size();
        auto at = [&](std::size_t k) -> const RenderVertex* {
            const std::size_t i = indices.empty() ? k : static_cast<std::size_t>(indices[k]);
            return i < vertices.size() ? &vertices[i] : nullptr;
        };
        std::size_t first = count;
        for (std::size_t k = 0; k + 2 < count; k += 3) {
            const RenderVertex *a = at(k), *b = at(k + 1), *c = at(k + 2);
            if (!a || !b || !c) {
                return false; // SDL refuses the whole call, as before
            }
            if (!fitsRasteriser(*a, *b, *c, tw, th)) {
                first = k;
                break;
            }
        }
        if (first == count) {
            return false;
        }
        split_.clear();
        for (std::size_t k = 0; k + 2 < count; k += 3) {
            const RenderVertex *a = at(k), *b = at(k + 1), *c = at(k + 2);
            if (k < first) {
                split_.insert(split_.end(), {*a, *b, *c});
            } else {
                splitToFit(*a, *b, *c, tw, th, 24, split_);
            }
        }
        return true;
    }

    // SDL's software renderer samples triangles unfiltered; a render target drawn larger than it is
    // would show its pixels as steps. Stretching it first (that copy is filtered) smooths them.
    SDL_Texture* smoothedTarget(const Texture& texture, SDL_Texture* source) {
        auto* dev = dynamic_cast<SdlTexture*>(texture.backend().get());
        constexpr int kFactor = 2;
        if (!dev->smoothed) {
            dev->smoothed = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                              texture.width() * kFactor, texture.height() * kFactor);
            if (!dev->smoothed) {
                return source;
            }
        }
        SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
        SDL_SetRenderTarget(renderer_, dev->smoothed);
        SDL_SetTextureBlendMode(source, SDL_BLENDMODE_NONE);
        SDL_RenderCopy(renderer_, source, nullptr, nullptr);
        SDL_SetRenderTarget(renderer_, previous);
        return dev->smoothed;
    }

    SDL_Renderer* renderer_;
    OffscreenSurface surface_; // none for a window renderer
    bool hardware_;
    std::string name_ = "unknown";
    Texture* target_ = nullptr;
    Texture* stage_ = nullptr; // the screen's stand-in, when set
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::uint64_t id_ = g_nextRendererId++;
    std::vector<std::uint8_t> scratch_;
    std::vector<RenderVertex> snapped_;
    std::vector<RenderVertex> split_;
    std::vector<int> quads_;
};

} // namespace

std::unique_ptr<Renderer> createSurfaceRenderer(int width, int height) {
    OffscreenSurface surface = OffscreenSurface::create(width, height);
    if (!surface.surface) {
        Log::error(std::string("Cannot create the off-screen surface: ") + SDL_GetError());
        return nullptr;
    }
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface.surface);
    if (!renderer) {
        Log::error(std::string("Cannot create the software renderer: ") + SDL_GetError());
        surface.release();
        return nullptr;
    }
    return std::make_unique<SdlRenderer>(renderer, surface, false);
}

std::unique_ptr<Renderer> createWindowRenderer(SDL_Window* window, bool preferHardware, bool vsync) {
    SDL_Renderer* renderer = nullptr;
    // A renderer named in SDL's own setting is the person's choice; otherwise a GL renderer only
    // where a graphics device can carry it.
    const char* chosen = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    const bool named = chosen && *chosen;
    if (preferHardware && !named && !hasGraphicsDevice()) {
        Log::info("No graphics device: drawing with the software renderer");
        preferHardware = false;
    }
    if (preferHardware) {
        renderer = SDL_CreateRenderer(window, -1,
                                      SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE |
                                          (vsync ? static_cast<Uint32>(SDL_RENDERER_PRESENTVSYNC) : 0u));
    }
    if (!renderer) {
        // Else SDL opens a GL context only to decide how to show the window's pixels.
        SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    }
    if (!renderer) {
        Log::error(std::string("Cannot create a renderer for the window: ") + SDL_GetError());
        return nullptr;
    }
    // What SDL made, not what was asked: a named driver can give a software one either way.
    SDL_RendererInfo info{};
    const bool hardware =
        SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_ACCELERATED) != 0;
    return std::make_unique<SdlRenderer>(renderer, OffscreenSurface{}, hardware);
}

bool resizeSurfaceRenderer(Renderer& renderer, int width, int height) {
    auto* sdl = dynamic_cast<SdlRenderer*>(&renderer);
    return sdl && sdl->resizeSurface(width, height);
}

} // namespace engine
