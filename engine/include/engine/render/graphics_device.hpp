#pragma once

#include <filesystem>

namespace engine {

// Whether the machine shows a graphics device a GL driver could drive: a DRM render node or the
// NVIDIA driver's control node under `devices` (normally /dev). Without one, a GL context is a
// software rasterizer (llvmpipe), which costs some 100 MB of compiler and its start-up time for
// what SDL's own software renderer draws at the same frame rate.
bool hasGraphicsDevice(const std::filesystem::path& devices = "/dev");

} // namespace engine
