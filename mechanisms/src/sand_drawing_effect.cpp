/*
 * Turns the first touch into grooves in a height grid that covers the view and is drawn as one
 * mesh. Each frame stamps the touch path into the z of the grid's vertices, then fits x, y and
 * texture coordinates to the current view and uploads the lot. The vertex array is itself the
 * record of the drawing: nothing else stores the depths, so code that refills it must keep z. The
 * buffers and the mesh have to exist before the first grid update, which also builds the triangle
 * list.
 */
#include "mechanisms/sand_drawing_effect.hpp"

#include "engine/input.hpp"
#include "engine/platform.hpp"
#include "engine/render/camera.hpp"
#include "main_camera_view.hpp"
#include "own_mesh.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace mechanisms {

namespace {

constexpr float kMaxStrokeJump = 1;   // world units between two frames beyond which nothing is drawn
constexpr float kStampSpacing = 0.1f; // world units between two stamps of a stroke

} // namespace

void SandDrawingEffect::reflect(engine::TypeBuilder<SandDrawingEffect>& t) {
    t.field("m_frame", &SandDrawingEffect::m_frame)
        .field("m_screenQuadColor", &SandDrawingEffect::m_screenQuadColor)
        .field("m_drawingRadius", &SandDrawingEffect::m_drawingRadius)
        .operation("Reset", &SandDrawingEffect::Reset);
}

void SandDrawingEffect::awake() {
    // The order below matters: updateQuad2 writes into these arrays by index and UpdateQuad
    // uploads through mesh_, so both must be ready before UpdateQuad(true).
    engine::Platform::setTargetFrameRate(60);
    // Everything is allocated here once; the frames only overwrite it.
    m_screenQuadVertices2.assign(VertexCount, {});
    m_screenQuadNormals2.assign(VertexCount, {0, 0, -1});
    m_screenQuadUVs2.assign(VertexCount, {});
    m_screenQuadVtxColors2.assign(VertexCount, m_screenQuadColor);
    m_planeFaces.assign(FaceCount, {});
    m_screenQuadVtxIndices2.assign(static_cast<std::size_t>(FaceCount) * 3, 0);
    mesh_ = detail::giveOwnMesh(object());
    mesh_->markDynamic();
    UpdateQuad(true);
}

void SandDrawingEffect::update() {
    UpdateQuad(false);
}

// Input comes first, so stamps use the cell size and vertex positions of the previous update, and
// the new depths still reach the mesh in the same frame. The first call skips input because no
// cell size has been worked out yet.
void SandDrawingEffect::UpdateQuad(bool init) {
    if (!init) {
        UpdateInput();
    }
    updateQuad2(init);
    mesh_->setVertices(m_screenQuadVertices2);
    mesh_->setColors(m_screenQuadVtxColors2);
    mesh_->setNormals(m_screenQuadNormals2);
    mesh_->setUV(m_screenQuadUVs2);
    mesh_->setTriangles(m_screenQuadVtxIndices2);
    // Must follow the vertices and triangles: it replaces the flat normals uploaded above with
    // ones that follow the grooves, which is what lets lighting show them.
    mesh_->recalculateNormals();
}

// Flattens only the depths. The mesh shows it after the next UpdateQuad, which uploads the array.
void SandDrawingEffect::Reset() {
    for (auto& v : m_screenQuadVertices2) {
        v.z = 0;
    }
    dug_ = false;
}

float SandDrawingEffect::depth(int row, int column) const {
    // Outside the grid the answer is 0, the same as for untouched sand.
    if (row < 0 || row >= Rows || column < 0 || column >= Columns) {
        return 0;
    }
    return m_screenQuadVertices2[static_cast<std::size_t>(row * Columns + column)].z;
}

void SandDrawingEffect::updateQuad2(bool init) {
    // Starting values, which stand if viewOf leaves them alone.
    float s = 5, aspect = 1;
    detail::viewOf(s, aspect);
    const float k = m_sizeCoef;
    halfW_ = s * aspect * k;
    halfH_ = s * k;
    fitFrame(aspect);
    cellW_ = 2 * halfW_ / m_quadCountWidth;
    cellH_ = 2 * halfH_ / m_quadCountHeight;
    // Every vertex is a corner of some cell; positions and texture coordinates follow the view, the
    // depths stay.
    for (int r = 0; r < Rows; ++r) {
        for (int c = 0; c < Columns; ++c) {
            auto& v = m_screenQuadVertices2[static_cast<std::size_t>(r * Columns + c)];
            // Row 0 is the top edge and rows go down, while columns go right. Column 0 lies at
            // -halfW_ and column m_quadCountWidth at -halfW_ + 2 * halfW_ = halfW_, so the grid is
            // centred on the object.
            v.x = static_cast<float>(c) * cellW_ - halfW_;
            v.y = halfH_ - static_cast<float>(r) * cellH_;
            if (init) {
                v.z = 0;
            }
            m_screenQuadUVs2[static_cast<std::size_t>(r * Columns + c)] = {
                static_cast<float>(c) / m_quadCountWidth, 1 - static_cast<float>(r) / m_quadCountHeight};
        }
    }
    // The triangles depend on the cell counts alone, so a change of view needs no new indices.
    if (!init) {
        return;
    }
    std::size_t f = 0;
    for (int r = 0; r < m_quadCountHeight; ++r) {
        for (int c = 0; c < m_quadCountWidth; ++c) {
            // l is the cell's top left corner and l + Columns the one below it. The first cell
            // gives {0, 1, Columns} and {1, Columns + 1, Columns}: both triangles turn the same
            // way, so they face the same side.
            const int l = r * Columns + c;
            m_planeFaces[f] = {l, l + 1, l + Columns};
            m_planeFaces[f + 1] = {l + 1, l + Columns + 1, l + Columns};
            for (std::size_t i = f; i < f + 2; ++i) {
                m_screenQuadVtxIndices2[3 * i] = m_planeFaces[i].vertex0;
                m_screenQuadVtxIndices2[3 * i + 1] = m_planeFaces[i].vertex1;
                m_screenQuadVtxIndices2[3 * i + 2] = m_planeFaces[i].vertex2;
            }
            f += 2;
        }
    }
    std::fill(m_screenQuadNormals2.begin(), m_screenQuadNormals2.end(), engine::Vec3{0, 0, -1});
    std::fill(m_screenQuadVtxColors2.begin(), m_screenQuadVtxColors2.end(), m_screenQuadColor);
}

// The frame picture: scaled with the tray; a quad of the view's half height is made for it.
void SandDrawingEffect::fitFrame(float aspect) {
    engine::SceneObject* frame = m_frame.get();
    if (!frame) {
        return;
    }
    const float k = m_sizeCoef;
    // Set on every call, before the early return below, so the frame follows a change of aspect
    // even when its quad is kept.
    frame->transform().localScale = {aspect * k * 1.15f, object().transform().localScale.y * k * 1.16f, 1};
    float s = 5, ignored = 1;
    detail::viewOf(s, ignored);
    auto* filter = frame->getComponent<engine::MeshFilter>();
    // A new quad is made only if the frame has a renderer, carries no mesh other than ours, and
    // the half height differs from the one last built for.
    if (!frame->getComponent<engine::MeshRenderer>() ||
        (filter && filter->mesh && filter->mesh != frameQuad_) || s == frameHalf_) {
        return;
    }
    if (!filter) {
        filter = &frame->addComponent<engine::MeshFilter>();
    }
    frameHalf_ = s;
    frameQuad_ = std::make_shared<engine::Mesh>();
    // In cells: the software renderer misdraws (and can crash on) a triangle as large as the screen.
    constexpr int cells = 12;
    std::vector<engine::Vec3> corners, normals;
    std::vector<engine::Vec2> uv;
    std::vector<engine::Color> white;
    std::vector<int> triangles;
    for (int r = 0; r <= cells; ++r) {
        for (int c = 0; c <= cells; ++c) {
            const float u = static_cast<float>(c) / cells, v = static_cast<float>(r) / cells;
            corners.push_back({-s + 2 * s * u, -s + 2 * s * v, 0});
            uv.push_back({u, v});
            normals.push_back({0, 0, -1});
            white.push_back({1, 1, 1, 1});
        }
    }
    for (int r = 0; r < cells; ++r) {
        for (int c = 0; c < cells; ++c) {
            // Rows go upwards here, unlike in the sand grid, with 13 corners to a row. For r = 1,
            // c = 2: bl = 15, br = 16, tl = 28, tr = 29.
            const int bl = r * (cells + 1) + c, br = bl + 1, tl = bl + cells + 1, tr = tl + 1;
            for (int i : {tl, tr, bl, tr, br, bl}) {
                triangles.push_back(i);
            }
        }
    }
    frameQuad_->setVertices(corners);
    frameQuad_->setUV(uv);
    frameQuad_->setTriangles(triangles);
    frameQuad_->setNormals(normals);
    frameQuad_->setColors(white);
    filter->mesh = frameQuad_;
}

engine::Vec2 SandDrawingEffect::touchWorld(engine::Vec2 screen) const {
    const engine::Camera* camera = engine::Camera::main();
    // Without a main camera the screen position is passed on unchanged.
    if (!camera) {
        return screen;
    }
    const engine::Vec3 w = camera->screenToWorldPoint({screen.x, screen.y, 0});
    return {w.x, w.y};
}

engine::Vec2 SandDrawingEffect::toMesh(engine::Vec2 world) const {
    // The object's own frame (where the grid's vertices live).
    const engine::Vec3 local = object().worldMatrix().inverseAffine().transformPoint({world.x, world.y, 0});
    return {local.x, local.y};
}

void SandDrawingEffect::UpdateInput() {
    lastStamps_ = 0;
    if (engine::Input::touchCount() == 0) {
        return;
    }
    const engine::Touch& touch = engine::Input::getTouch(0);
    const engine::Vec2 p = touchWorld(touch.position);
    // A stroke's start and end drop the previous point, so exactly one stamp lands, at the finger
    // itself.
    if (touch.phase == engine::TouchPhase::Began || touch.phase == engine::TouchPhase::Ended) {
        m_previousInputPos = p;
        m_firstTouch = true;
    }
    int n = 1;
    if (touch.phase == engine::TouchPhase::Stationary) {
        m_previousInputPos = p; // a resting finger does not dig
        return;
    }
    if (touch.phase == engine::TouchPhase::Moved) {
        const float d = (p - m_previousInputPos).length();
        // A longer jump counts as a new starting point, not as a line to fill; drawing goes on
        // from p in the next frame.
        if (d > kMaxStrokeJump) {
            m_previousInputPos = p;
            m_firstTouch = false;
            return;
        }
        // A move of 0.35 gives 3 stamps, at 0, 1/3 and 2/3 of the way. The end point is left out
        // because the next move starts there.
        n = d > kStampSpacing ? static_cast<int>(std::floor(d / kStampSpacing)) : 1;
    } else {
        m_previousInputPos = p;
    }
    const float dt = engine::Time::deltaTime();
    for (int i = 0; i < n; ++i) {
        const engine::Vec2 q = m_firstTouch
                                   ? p
                                   : m_previousInputPos + (p - m_previousInputPos) *
                                                              (static_cast<float>(i) / static_cast<float>(n));
        stamp(toMesh(q), dt);
    }
    lastStamps_ = n;
    m_firstTouch = false;
    m_previousInputPos = p;
}

void SandDrawingEffect::stamp(engine::Vec2 q, float dt) {
    const float radius = m_drawingRadius;
    // Guards the divisions by the cell size and by the radius below.
    if (radius <= 0 || cellW_ <= 0 || cellH_ <= 0) {
        return;
    }
    // Only the rows and columns the brush can reach (the same vertices as testing them all).
    const int c0 = std::max(0, static_cast<int>(std::floor((q.x - radius + halfW_) / cellW_)));
    const int c1 = std::min(Columns - 1, static_cast<int>(std::ceil((q.x + radius + halfW_) / cellW_)));
    // Rows count down from the top, so the brush's upper edge, q.y + radius, gives the first row.
    // A brush wholly off the grid leaves an empty range and the loops do nothing.
    const int r0 = std::max(0, static_cast<int>(std::floor((halfH_ - q.y - radius) / cellH_)));
    const int r1 = std::min(Rows - 1, static_cast<int>(std::ceil((halfH_ - q.y + radius) / cellH_)));
    for (int r = r0; r <= r1; ++r) {
        for (int c = c0; c <= c1; ++c) {
            auto& v = m_screenQuadVertices2[static_cast<std::size_t>(r * Columns + c)];
            const float dx = v.x - q.x, dy = v.y - q.y;
            const float delta = std::sqrt(dx * dx + dy * dy);
            if (delta >= radius) {
                continue;
            }
            // The profile s is 0.18 at the centre, 0.08 at half the radius and close to -0.02 at
            // the rim. It changes sign at about 0.8 of the radius, so the outer ring is pushed the
            // other way and forms a low lip.
            const float e = 0.1f + 0.5f * (1 - std::cos(std::numbers::pi_v<float> * delta / radius));
            const float s = (1 - e) * 0.2f;
            // The first touch digs to at least s at once, then repeated stamps deepen it by 4 * s
            // per second: 0.72 at the centre, or 0.012 per stamp at 60 frames a second. In the
            // outer ring s is negative and acts as the limit that the lip creeps towards.
            v.z = std::max(s, v.z + s * 4 * dt);
            dug_ = true;
        }
    }
}

} // namespace mechanisms
