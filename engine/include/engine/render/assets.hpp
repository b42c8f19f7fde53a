#pragma once
// Textures named in scene files. A path names a PNG picture inside the content folder or one of
// the pictures the engine makes itself:
//   builtin/white      plain white, for flat colour
//   builtin/rounded    a soft-edged rounded rectangle (draw it sliced with border 24)
//   builtin/circle     an antialiased disc
//   builtin/soft       a soft round spot, for particles and glows
//   builtin/noise      smooth tileable noise, for displacement
//   builtin/sand       fine tileable sand grain
//   builtin/dash       a rounded dash across the width, for dotted lines
// Paths may not leave the content folder. A missing picture is logged once and reads as null.
// A picture stays loaded while anything holds it, and until the next scene change after that.

#include "engine/reflection.hpp"
#include "engine/render/texture.hpp"

#include <filesystem>
#include <string_view>
#include <vector>

namespace engine {

class Assets {
public:
    static TexturePtr texture(const AssetRef& ref);
    static TexturePtr texture(std::string_view path);
    static TexturePtr builtin(std::string_view name); // name without "builtin/"

    // Starts decoding these content pictures on worker threads, so that the frame that first
    // draws them finds them ready (or waits only for the rest). Others' paths are ignored, and
    // so is the call when headless (frames are drawn only for a screenshot there).
    static void prefetch(const std::vector<std::string>& paths);
    static bool decodesAhead();
    // Lets go of the pictures nothing but this cache holds (at a scene change, once the old
    // scene is gone); the built-in pictures stay.
    static void releaseUnused();

    // The folder paths are read from; by default the running application's content folder.
    static void setContentFolder(std::filesystem::path folder);
    static std::filesystem::path contentFolder();
    static void clearCache();
};

} // namespace engine
