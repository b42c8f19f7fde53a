#pragma once

namespace meditation {

// Registers the meditation scenes' components with the type registry.
void registerMeditationTypes();

} // namespace meditation
