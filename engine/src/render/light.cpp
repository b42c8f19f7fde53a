/*
 * Lists the enabled lights in enabling order, the first of which serves as the main one.
 */
#include "engine/render/light.hpp"

#include "engine/scene_object.hpp"

#include <algorithm>

namespace engine {

namespace {
std::vector<Light*>& registry() {
    static std::vector<Light*> r;
    return r;
}
} // namespace

Vec3 Light::direction() const {
    const Vec3 d = object().worldMatrix().transformVector({0, 0, 1});
    const float len = d.length();
    // A zero scale leaves no length to divide by, so plain +z stands in.
    return len > 0 ? d * (1.0f / len) : Vec3{0, 0, 1};
}

Light* Light::main() {
    return registry().empty() ? nullptr : registry().front();
}

void Light::onEnable() {
    registry().push_back(this);
}

void Light::onDisable() {
    auto& r = registry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

} // namespace engine
