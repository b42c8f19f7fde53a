#pragma once
// A picture that fills the main camera's view, drawn in the world behind what the scene's effects
// draw there (the user interface always draws over the world). The picture, shader and drawing
// order are the MeshRenderer's on the same object.

#include "engine/engine.hpp"
#include "engine/render/mesh.hpp"

namespace meditation {

class CameraBackdrop : public engine::Component {
public:
    // How far behind the scene's other meshes it sits, along the camera's view.
    float m_depth = 10;

    static void reflect(engine::TypeBuilder<CameraBackdrop>& t) {
        t.field("m_depth", &CameraBackdrop::m_depth);
    }

    void update() override;

protected:
    void awake() override;

private:
    void fit();
    engine::MeshPtr mesh_;
    float halfHeight_ = -1;
    float aspect_ = -1;
};

} // namespace meditation
