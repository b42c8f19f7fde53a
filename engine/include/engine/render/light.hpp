#pragma once
// A directional light: lit materials take its colour where surfaces face against its direction
// (the object's +z), plus an ambient share everywhere.

#include "engine/component.hpp"
#include "engine/reflection.hpp"

#include <vector>

namespace engine {

class Light : public Component {
public:
    Color color{1, 0.97f, 0.92f, 1};
    float intensity = 1;
    Color ambient{0.32f, 0.33f, 0.36f, 1};

    Vec3 direction() const; // world, unit length
    // The first enabled light (the scene's light), or null.
    static Light* main();

    static void reflect(TypeBuilder<Light>& t) {
        t.field("color", &Light::color)
            .field("intensity", &Light::intensity)
            .field("ambient", &Light::ambient);
    }

protected:
    void onEnable() override;
    void onDisable() override;
};

} // namespace engine
