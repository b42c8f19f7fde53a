#pragma once
// Registers the map layer's components with the scene files' type registry (idempotent).

namespace map {

void registerMapTypes();

} // namespace map
