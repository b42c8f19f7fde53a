#pragma once

#include "art.hpp"
#include "sources.hpp"

#include <filesystem>
#include <string>
#include <vector>

namespace content_builder {

// Writes the two asset bundles of every travel, each with its ".manifest" file, into the bucket:
// the first half holds the travel's scenes (assets/scenes/travel_<T>/: its own scene files and
// the scenes generated from a kind and its overrides, scene_kinds.hpp; a placeholder map scene
// until a real one is there) and the pictures of its map and first step; the full half
// the rest of the travel's pictures.
bool writeBundles(const Sources& sources, const std::vector<RenderedPicture>& pictures,
                  const std::filesystem::path& scenesDir, const std::filesystem::path& root,
                  std::string& error);

} // namespace content_builder
