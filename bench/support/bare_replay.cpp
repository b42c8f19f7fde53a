/*
 * Draws a recorded frame again with plain SDL calls and returns timing figures for it. The
 * textures are made once, in the order of the list's pictures, because commands name a picture by
 * its index there. Each replay then walks the commands in recorded order, since targets, clips and
 * clears affect what follows them, and one duration per walk goes to frameFigures.
 */
#include "bare_replay.hpp"

#include "engine/render/quad_diagonals.hpp"

#include <SDL.h>
#include <chrono>
#include <cstdio>
#include <vector>

namespace bench {

namespace {

using Clock = std::chrono::steady_clock;

SDL_BlendMode sdlBlend(engine::BlendMode blend) {
    switch (blend) {
    case engine::BlendMode::Additive:
        return SDL_BLENDMODE_ADD;
    case engine::BlendMode::Opaque:
        return SDL_BLENDMODE_NONE;
    default:
        return SDL_BLENDMODE_BLEND;
    }
}

void play(SDL_Renderer* r, const std::vector<SDL_Texture*>& textures, const engine::DrawList& list) {
    // The vertices are passed to SDL below without conversion, so a size change in either struct
    // has to stop the build here.
    static_assert(sizeof(engine::RenderVertex) == sizeof(SDL_Vertex));
    std::vector<int> quads;
    for (const auto& c : list.commands) {
        switch (c.kind) {
        case engine::DrawList::Kind::Target:
            // A negative picture means the renderer's own surface, which SDL selects when given a
            // null target.
            SDL_SetRenderTarget(r, c.picture >= 0 ? textures[static_cast<std::size_t>(c.picture)] : nullptr);
            break;
        case engine::DrawList::Kind::Clear:
            SDL_SetRenderDrawColor(r, static_cast<Uint8>(c.color.r * 255),
                                   static_cast<Uint8>(c.color.g * 255), static_cast<Uint8>(c.color.b * 255),
                                   static_cast<Uint8>(c.color.a * 255));
            SDL_RenderClear(r);
            break;
        case engine::DrawList::Kind::Clip:
            if (c.clip) {
                const SDL_Rect rect{c.clip->x, c.clip->y, c.clip->w, c.clip->h};
                SDL_RenderSetClipRect(r, &rect);
            } else {
                SDL_RenderSetClipRect(r, nullptr);
            }
            break;
        case engine::DrawList::Kind::Triangles: {
            SDL_Texture* t = c.picture >= 0 ? textures[static_cast<std::size_t>(c.picture)] : nullptr;
            if (t) {
                // SDL_RenderGeometry takes its blend mode from the texture when there is one and
                // from the renderer's draw state otherwise, so the mode goes to whichever will be
                // used.
                SDL_SetTextureBlendMode(t, sdlBlend(c.blend));
            } else {
                SDL_SetRenderDrawBlendMode(r, sdlBlend(c.blend));
            }
            // As any careful program on SDL's software renderer would, rectangles go in the order
            // SDL copies directly.
            quads.assign(c.indices.begin(), c.indices.end());
            if (t) {
                engine::turnQuadDiagonalsDown(c.vertices, quads);
            }
            SDL_RenderGeometry(r, t, reinterpret_cast<const SDL_Vertex*>(c.vertices.data()),
                               static_cast<int>(c.vertices.size()), quads.empty() ? nullptr : quads.data(),
                               static_cast<int>(quads.size()));
            break;
        }
        }
    }
    // SDL may hold commands in a queue; presenting runs them, so their cost falls inside the timed
    // call.
    SDL_RenderPresent(r);
}

} // namespace

FrameFigures replayOnBareSdl(const engine::DrawList& list, int replays) {
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, list.output.w, list.output.h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* r = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    if (!r) {
        std::fprintf(stderr, "bare SDL: %s\n", SDL_GetError());
        if (surface) {
            SDL_FreeSurface(surface);
        }
        return {};
    }
    // The pictures are uploaded once, outside the timed replays, as the engine's are.
    std::vector<SDL_Texture*> textures;
    for (const auto& p : list.pictures) {
        SDL_Texture* t = SDL_CreateTexture(
            r, SDL_PIXELFORMAT_RGBA32, p.renderTarget ? SDL_TEXTUREACCESS_TARGET : SDL_TEXTUREACCESS_STATIC,
            p.width, p.height);
        if (t && !p.renderTarget) {
            SDL_UpdateTexture(t, nullptr, p.pixels.data(), p.width * 4);
        }
        // A failed texture is kept as null so that later pictures keep their indices; play then
        // draws its triangles untextured.
        textures.push_back(t);
    }
    std::vector<double> ms;
    for (int frame = 0; frame < replays; ++frame) {
        const auto start = Clock::now();
        play(r, textures, list);
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    for (SDL_Texture* t : textures) {
        if (t) {
            SDL_DestroyTexture(t);
        }
    }
    // The renderer draws into the surface but does not own it, so the surface is freed last.
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(surface);
    return frameFigures(ms);
}

} // namespace bench
