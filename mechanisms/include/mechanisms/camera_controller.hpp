#pragma once
// Moves its object (a camera) with the W, A, S and D keys, inside a fixed box of the scene.

#include "engine/engine.hpp"

namespace mechanisms {

class CameraController : public engine::Component {
public:
    static constexpr float MinX = -15, MaxX = 15, MinY = -1, MaxY = 4;

    float m_cameraSpeed = 2; // units per second

    void update() override;

    static void reflect(engine::TypeBuilder<CameraController>& t) {
        t.field("m_cameraSpeed", &CameraController::m_cameraSpeed);
    }

protected:
    void start() override;
};

} // namespace mechanisms
