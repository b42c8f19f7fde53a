/*
 * Enters DebugOptions in the global type registry under its own name.
 */
#include "debug/debug_types.hpp"

#include "debug/debug_options.hpp"
#include "engine/reflection.hpp"

namespace debug {

void registerDebugTypes() {
    engine::TypeRegistry::global().add<DebugOptions>("DebugOptions");
}

} // namespace debug
