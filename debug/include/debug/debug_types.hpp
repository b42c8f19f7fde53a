#pragma once
// Registers the debug layer's components with the scene files' type registry (idempotent).

namespace debug {

void registerDebugTypes();

} // namespace debug
