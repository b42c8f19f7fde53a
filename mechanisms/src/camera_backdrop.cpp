/*
 * Fills the main camera's view with a textured grid at a set depth. awake() builds the parts that
 * do not change, namely texture coordinates, colours, normals and triangles, and fit() places the
 * vertices, again whenever the camera's size or aspect changes.
 */
#include "mechanisms/camera_backdrop.hpp"

#include "engine/render/camera.hpp"
#include "own_mesh.hpp"

namespace mechanisms {

namespace {

// The picture is drawn as a grid of cells, which the software renderer copies as rectangles:
// quicker than rasterising two screen-sized triangles.
constexpr int Columns = 4;
// Four columns by eight rows make 32 cells on 5 by 9 = 45 points.
constexpr int Rows = 8;

} // namespace

void CameraBackdrop::awake() {
    mesh_ = detail::giveOwnMesh(object());
    const std::size_t points = (Columns + 1) * (Rows + 1);
    mesh_->vertices.resize(points);
    mesh_->uv.resize(points);
    mesh_->colors.assign(points, engine::Color{1, 1, 1, 1});
    mesh_->normals.assign(points, engine::Vec3{0, 0, -1});
    for (int r = 0; r <= Rows; ++r) {
        for (int c = 0; c <= Columns; ++c) {
            // Row 0 is the top of the view, so v runs from 1 down to 0.
            mesh_->uv[static_cast<std::size_t>(r * (Columns + 1) + c)] = {static_cast<float>(c) / Columns,
                                                                          1 - static_cast<float>(r) / Rows};
        }
    }
    for (int r = 0; r < Rows; ++r) {
        for (int c = 0; c < Columns; ++c) {
            // The corners go a, b along the top and d, e below: row 1, column 2 gives 7, 8, 12 and
            // 13.
            const int a = r * (Columns + 1) + c, b = a + 1, d = a + Columns + 1, e = d + 1;
            mesh_->triangles.insert(mesh_->triangles.end(), {a, b, e, a, e, d});
        }
    }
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
    // Half height 5 at 1080 by 1920 gives a half width of 2.8125.
    const float w = h * aspect;
    for (int r = 0; r <= Rows; ++r) {
        for (int c = 0; c <= Columns; ++c) {
            mesh_->vertices[static_cast<std::size_t>(r * (Columns + 1) + c)] = {
                -w + 2 * w * static_cast<float>(c) / Columns, h - 2 * h * static_cast<float>(r) / Rows,
                m_depth};
        }
    }
}

} // namespace mechanisms
