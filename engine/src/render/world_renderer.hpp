#pragma once
// Draws what one camera sees: meshes (unlit, lit, water) and particles, back to front.

#include "engine/render/renderer.hpp"

namespace engine {

class Camera;

void renderCamera(Camera& camera, Renderer& renderer);
// Cameras with targets first, then the ones drawing to the screen, each by depth.
void renderAllCameras(Renderer& renderer);
// The canvases over everything, in their order.
void renderCanvases(Renderer& renderer);

} // namespace engine
