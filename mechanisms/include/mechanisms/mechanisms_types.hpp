#pragma once
// Registers the mechanisms layer's components with the scene files' type registry (idempotent).

namespace mechanisms {

void registerMechanismsTypes();

} // namespace mechanisms
