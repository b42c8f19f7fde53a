#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace content_builder {

// Repeated shapes of the art drawn from a seed: trees of a wood and stars of a sky, each with its
// own place, size and lean, so no row of copies and no lattice shows. The same recipe gives the same
// SVG on every build. Kinds and their members (ranges are [low, high]):
//   "pines"  count, x, y (foot), height, fill, optional snow (a colour for the caps)
//   "oaks"   count, x, y (foot), height, fill, optional trunk (colour)
//   "stars"  count, x, y, r, opacity, fill; one in ten gets a soft halo
// Colours may be "{{name}}" places of the palette. Throws nlohmann::json errors on a bad recipe.
std::string shapesSvg(const nlohmann::json& recipe);

} // namespace content_builder
