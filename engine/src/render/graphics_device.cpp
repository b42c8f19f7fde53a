/*
 * Tells whether a graphics device seems present by looking in the given directory for nvidiactl or
 * a dri entry beginning with renderD; an entry that cannot be read counts as absent.
 */
#include "engine/render/graphics_device.hpp"

#include <system_error>

namespace engine {

bool hasGraphicsDevice(const std::filesystem::path& devices) {
    std::error_code ec;
    if (std::filesystem::exists(devices / "nvidiactl", ec)) {
        return true;
    }
    for (std::filesystem::directory_iterator it(devices / "dri", ec), end; !ec && it != end;
         it.increment(ec)) {
        if (it->path().filename().string().starts_with("renderD")) {
            return true;
        }
    }
    return false;
}

} // namespace engine
