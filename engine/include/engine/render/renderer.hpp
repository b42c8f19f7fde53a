#pragma once
// The one drawing interface of the engine. Everything that draws (world cameras, user interface,
// lines, particles) produces coloured, textured triangles in output pixels (origin at the top
// left) and hands them here; only the backend talks to SDL.
//
//   setTarget(texture or null) -> clear -> drawTriangles ... -> readPixels / present

#include "engine/render/texture.hpp"

#include <optional>
#include <span>
#include <string>

namespace engine {

// Laid out like the backend's own vertex so that buffers pass without copying.
struct RenderVertex {
    float x = 0, y = 0; // output pixels from the top left
    Color32 color{};
    float u = 0, v = 0; // texture coordinates, 0..1 across the texture
};

struct RectI {
    int x = 0, y = 0, w = 0, h = 0; // pixels from the top left
    constexpr bool operator==(const RectI&) const = default;
};

struct SizeI {
    int w = 0, h = 0;
    constexpr bool operator==(const SizeI&) const = default;
};

enum class BlendMode { Alpha, Additive, Opaque };

class Renderer {
public:
    virtual ~Renderer() = default;

    virtual std::string name() const = 0; // "software", "opengl", ...
    virtual bool isHardware() const = 0;
    virtual SizeI outputSize() const = 0; // of the screen (not of the current target)
    virtual SizeI currentTargetSize() const = 0;

    // Null: the screen. A texture must have been made with Texture::createRenderTarget.
    virtual void setTarget(Texture* target) = 0;
    virtual Texture* target() const = 0;
    virtual void clear(Color color) = 0;
    virtual void setClip(std::optional<RectI> clip) = 0;
    // texture may be null (plain colour); indices may be empty (vertices taken three by three).
    virtual void drawTriangles(const Texture* texture, std::span<const RenderVertex> vertices,
                               std::span<const int> indices, BlendMode blend = BlendMode::Alpha) = 0;
    // Pixels of the current target into a texture at (dx, dy); false when the rect is outside.
    virtual bool readPixels(RectI rect, Texture& into, int dx = 0, int dy = 0) = 0;
    virtual void present() = 0;
    // From now on "the screen" (a null target, outputSize) is this render target; null: the real
    // screen again. The display draws a frame of the portrait shape this way and fits it into the window.
    virtual void redirectScreen(Texture* stage) = 0;
};

} // namespace engine
