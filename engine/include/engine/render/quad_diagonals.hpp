#pragma once

#include "engine/render/renderer.hpp"

#include <span>

namespace engine {

// SDL's software renderer copies a textured rectangle made of two triangles directly only when
// their shared diagonal runs from the top left down to the bottom right; else it takes its flipping
// path, which is slower and drops or doubles a column inside the rectangle (a text drawn pixel for
// pixel lost a stroke). Each group of six indices "a b c a c d" (corners a b c d round the quad)
// that is an axis-aligned rectangle of one colour with its picture laid straight on it is turned to
// start at its top-left corner; either diagonal draws such a rectangle alike. Other groups stay.
void turnQuadDiagonalsDown(std::span<const RenderVertex> vertices, std::span<int> indices);

} // namespace engine
