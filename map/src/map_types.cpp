#include "map/map_types.hpp"

#include "engine/reflection.hpp"

namespace map {

void registerMapTypes() {
    [[maybe_unused]] auto& types = engine::TypeRegistry::global();
}

} // namespace map
