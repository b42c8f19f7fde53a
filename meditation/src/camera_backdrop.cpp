#include "meditation/camera_backdrop.hpp"

#include "engine/render/camera.hpp"

namespace meditation {

void CameraBackdrop::awake() {
    auto* filter = object().getComponent<engine::MeshFilter>();
    if (!filter) {
        filter = &object().addComponent<engine::MeshFilter>();
    }
    if (!object().getComponent<engine::MeshRenderer>()) {
        object().addComponent<engine::MeshRenderer>();
    }
    mesh_ = std::make_shared<engine::Mesh>();
    filter->mesh = mesh_;
    // Four triangles about the centre rather than two: the software renderer turns a pair that
    // makes a rectangle into a scaled copy of the picture, which reads past its last row.
    mesh_->triangles = {4, 0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0};
    mesh_->uv = {{0, 1}, {1, 1}, {1, 0}, {0, 0}, {0.5f, 0.5f}};
    mesh_->colors.assign(5, engine::Color{1, 1, 1, 1});
    mesh_->normals.assign(5, engine::Vec3{0, 0, -1});
    fit();
}

void CameraBackdrop::update() {
    fit();
}

void CameraBackdrop::fit() {
    const engine::Camera* camera = engine::Camera::main();
    const float h = camera ? camera->orthographicSize : 5;
    const float aspect = camera && camera->aspect() > 0 ? camera->aspect() : 1080.0f / 1920.0f;
    if (h == halfHeight_ && aspect == aspect_) {
        return;
    }
    halfHeight_ = h;
    aspect_ = aspect;
    const float w = h * aspect;
    mesh_->vertices = {
        {-w, h, m_depth}, {w, h, m_depth}, {w, -h, m_depth}, {-w, -h, m_depth}, {0, 0, m_depth}};
}

} // namespace meditation
