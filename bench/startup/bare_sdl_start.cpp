// The bare peer of the start-up benchmark: SDL's video, a 540 x 960 window with SDL's default
// renderer, one cleared frame presented. With --headless: a software renderer into a surface.
// On a screen too short for it the window shrinks as the application's does, so both sides
// always open the same window.
#include <SDL.h>
#include <cstring>

int main(int argc, char** argv) {
    const bool headless = argc > 1 && std::strcmp(argv[1], "--headless") == 0;
    SDL_Renderer* renderer = nullptr;
    SDL_Surface* surface = nullptr;
    if (headless) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    } else if (SDL_Init(SDL_INIT_VIDEO) == 0) {
        int w = 540, h = 960;
        SDL_Rect usable;
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0 && h > usable.h * 9 / 10) {
            const float shrink = static_cast<float>(usable.h) * 0.9f / static_cast<float>(h);
            w = static_cast<int>(static_cast<float>(w) * shrink);
            h = static_cast<int>(static_cast<float>(h) * shrink);
        }
        SDL_Window* window =
            SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, 0);
        renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
    }
    if (!renderer) {
        return 1;
    }
    SDL_SetRenderDrawColor(renderer, 13, 15, 20, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    return 0;
}
