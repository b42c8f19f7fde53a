/*
 * Turns its object about z, scaled by frame time and wrapped within one turn.
 */
#include "content/panels/loading_circle.hpp"

#include <cmath>

namespace content::panels {

void Spinner::update() {
    auto& angles = object().transform().localEulerAngles;
    angles.z = std::fmod(angles.z + engine::Time::deltaTime() * degreesPerSecond(), 360.0f);
}

} // namespace content::panels
