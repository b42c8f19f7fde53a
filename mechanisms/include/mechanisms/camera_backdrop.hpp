#pragma once
// A picture that fills the main camera's view, drawn in the world (the user interface always draws
// over the world): a backdrop behind the scene's effects, or a ground in front of its water. The
// picture, shader and drawing order are the MeshRenderer's on the same object.

#include "engine/engine.hpp"
#include "engine/render/mesh.hpp"

namespace mechanisms {

class CameraBackdrop : public engine::Component {
public:
    // Its distance along the camera's view (the drawing order decides what covers what).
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

} // namespace mechanisms
