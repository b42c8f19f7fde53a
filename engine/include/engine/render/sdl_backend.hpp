#pragma once
// The SDL_Renderer backend of the renderer interface.
//   surface renderer: software, into an off-screen surface; needs no display (headless, tests)
//   window renderer:  hardware with vsync where the machine has it, software otherwise

#include "engine/render/renderer.hpp"

#include <memory>

struct SDL_Window;

namespace engine {

std::unique_ptr<Renderer> createSurfaceRenderer(int width, int height);
// Null when SDL cannot make any renderer for the window (the reason is logged).
std::unique_ptr<Renderer> createWindowRenderer(SDL_Window* window, bool preferHardware, bool vsync);

// Headless output can change size (screenshots at another resolution); false for window renderers.
bool resizeSurfaceRenderer(Renderer& renderer, int width, int height);

} // namespace engine
