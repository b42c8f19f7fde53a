#include "mechanisms/mechanisms_types.hpp"

#include "engine/reflection.hpp"

namespace mechanisms {

void registerMechanismsTypes() {
    [[maybe_unused]] auto& types = engine::TypeRegistry::global();
}

} // namespace mechanisms
