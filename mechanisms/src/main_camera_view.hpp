#pragma once

#include "engine/render/camera.hpp"

namespace mechanisms::detail {

// Half the visible height and the width over height of the main camera (a portrait screen when
// there is none yet): the screen-filling effects size themselves from it.
inline void viewOf(float& halfHeight, float& aspect) {
    halfHeight = 5;
    aspect = 1080.0f / 1920.0f;
    if (const engine::Camera* camera = engine::Camera::main()) {
        halfHeight = camera->orthographicSize;
        if (camera->aspect() > 0) {
            aspect = camera->aspect();
        }
    }
}

} // namespace mechanisms::detail
