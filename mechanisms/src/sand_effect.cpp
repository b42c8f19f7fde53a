/*
 * Shows elapsed time as sand that rises up the view, with a jagged crest on top of a plain body.
 * While running, update adds to the clock and the fill level, and UpdateQuad turns both into quads
 * that handToMesh copies into the mesh. The body is kept as one quad but drawn as a finer grid.
 * Setup ends paused, so the level and the emitters stay still until Resume is called.
 */
#include "mechanisms/sand_effect.hpp"

#include "core/game_manager.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/particles.hpp"
#include "main_camera_view.hpp"
#include "own_mesh.hpp"
#include "services/sound.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace mechanisms {

namespace {

constexpr int Middle = (SandEffect::m_upperQuadCount + 1) / 2; // 161: the crest's peak column

// With no sound engine this is false, so the sand also runs without audio.
bool audioSuspended() {
    const auto* sound = services::Sound::engine();
    return sound && sound->suspended();
}

} // namespace

void SandEffect::reflect(engine::TypeBuilder<SandEffect>& t) {
    t.field("m_screenQuadColor", &SandEffect::m_screenQuadColor)
        .field("m_firstEmitter", &SandEffect::m_firstEmitter)
        .field("m_secondEmitter", &SandEffect::m_secondEmitter)
        .field("m_sceneLight", &SandEffect::m_sceneLight)
        .field("m_lightMoveSpeed", &SandEffect::m_lightMoveSpeed)
        .operation("Pause", &SandEffect::Pause)
        .operation("Resume", &SandEffect::Resume);
}

void SandEffect::awake() {
    m_timeSinceStart = 0;
    m_accumSandHeight = 0;
    m_secondEnitterCounter = 0;
    setSecondEmitterShown(false);
    mesh_ = detail::giveOwnMesh(object());
    mesh_->markDynamic();
    // The triangles, normals and colours never change; only positions and texture coordinates do.
    for (int q = 0; q < QuadCount; ++q) {
        // Quads share no vertices: quad 2 owns vertices 8 to 11 and indices 12 to 17, which hold
        // 8, 9, 11, 9, 10, 11. The corners go top left, top right, bottom right, bottom left.
        const int v = 4 * q;
        const int i = 6 * q;
        const int triangles[6] = {v, v + 1, v + 3, v + 1, v + 2, v + 3};
        for (int k = 0; k < 6; ++k) {
            m_screenQuadVtxIndices[static_cast<std::size_t>(i + k)] = triangles[k];
        }
    }
    m_screenQuadNormals.fill({0, 0, -1});
    m_screenQuadVtxColors.fill(m_screenQuadColor);
    meshNormals_.fill({0, 0, -1});
    meshColors_.fill(m_screenQuadColor);
    // The crest's triangles as they are, then the body's cells.
    std::copy(m_screenQuadVtxIndices.begin() + 6, m_screenQuadVtxIndices.end(), meshIndices_.begin());
    // Quad 0, the body, was skipped in the copy above, so the crest fills (QuadCount - 1) * 6
    // indices and the body's cells start right after them.
    std::size_t at = (QuadCount - 1) * 6;
    for (int r = 0; r < BodyRows; ++r) {
        for (int c = 0; c < BodyColumns; ++c) {
            // The grid's vertices are stored behind the four of each quad, hence the offset
            // QuadCount * 4. a and b are the cell's upper corners, d and e the lower ones.
            const int a = QuadCount * 4 + r * (BodyColumns + 1) + c, b = a + 1, d = a + BodyColumns + 1,
                      e = d + 1;
            for (int index : {a, b, d, b, e, d}) {
                meshIndices_[at++] = index;
            }
        }
    }
    m_hillMaxHeight = 0;
    UpdateQuad();
    // The crest's height at its peak column, with one random share fixed here: sin(0.161) + 0.1 is
    // about 0.26. UpdateQuad lowers the sand by this much, so at level 0 the tip sits about at the
    // view's bottom edge.
    m_hillMaxHeight = std::sin(0.161f) + 0.1f + random01() * 0.09f * 161 * 0.0009f;
    UpdateQuad();
    Pause();
}

void SandEffect::fillRate(float& minutes) {
    minutes =
        core::GameManager::Instance().GetMeditationLength(core::GameManager::Instance().m_mediationLength);
    if (minutes <= 0 && !noDurationLogged_) {
        noDurationLogged_ = true;
        engine::Log::warning("Sand effect: the selected length has no duration; the sand stays empty");
    }
}

void SandEffect::update() {
    const float dt = engine::Time::deltaTime();
    // A suspended sound engine stops the clock and the level as a pause does, but the crest is
    // still redrawn.
    if (!m_isPaused && !audioSuspended()) {
        time_ += dt;
        m_timeSinceStart = static_cast<float>(time_);
        m_secondEnitterCounter += dt;
        float minutes = 0;
        fillRate(minutes);
        if (minutes > 0) {
            // A level of 2 is the full view height, so the sand climbs 2 per selected length. For
            // 10 minutes and a frame of 0.02 s the step is 0.04 / 600, about 0.00007; summing such
            // steps in double keeps rounding from building up.
            level_ = std::min<double>(FullLevel, level_ + 2.0 * dt / (static_cast<double>(minutes) * 60));
            m_accumSandHeight = static_cast<float>(level_);
        }
    }
    if (m_secondEnitterCounter > SecondEmitterDelay) {
        setSecondEmitterShown(true);
    }
    // The light swings 17 degrees to either side, driven by the sand's clock, so it rests whenever
    // that clock does.
    if (engine::Light* light = m_sceneLight.get()) {
        light->object().transform().localEulerAngles = {
            -17, 17 * std::sin(m_timeSinceStart * 0.01f * m_lightMoveSpeed), 0};
    }
    if (!m_isPaused) {
        UpdateQuad();
    }
}

void SandEffect::UpdateQuad() {
    float s = 5, aspect = 1;
    detail::viewOf(s, aspect);
    const float w = s * aspect;
    const float a = m_accumSandHeight;
    const float m = m_hillMaxHeight;
    // With s = 5 and level 1 the body's top is at -m, and the crest's tip reaches roughly the
    // middle of the view.
    const float y = s * a - s - m;
    const float bottom = -s - m;
    auto quad = [this](int q, engine::Vec3 tl, engine::Vec3 tr, engine::Vec3 br, engine::Vec3 bl,
                       engine::Vec2 uvTl, engine::Vec2 uvTr, engine::Vec2 uvBr, engine::Vec2 uvBl) {
        const auto v = static_cast<std::size_t>(4 * q);
        m_screenQuadVertices[v] = tl;
        m_screenQuadVertices[v + 1] = tr;
        m_screenQuadVertices[v + 2] = br;
        m_screenQuadVertices[v + 3] = bl;
        m_screenQuadUVs[v] = uvTl;
        m_screenQuadUVs[v + 1] = uvTr;
        m_screenQuadUVs[v + 2] = uvBr;
        m_screenQuadUVs[v + 3] = uvBl;
    };
    quad(0, {-w, y, 0}, {w, y, 0}, {w, bottom, 0}, {-w, bottom, 0}, {0, a}, {1, a}, {1, 0}, {0, 0});
    const float column = 2 * w / m_upperQuadCount;
    const float creep = 0.01f * m_timeSinceStart;
    for (int q = 1; q <= m_upperQuadCount; ++q) {
        const float at = static_cast<float>(Middle - std::abs(q - Middle)); // 1 at the edges, 161 mid
        // The power of 20 makes a narrow peak: it adds 0.1 at column 161 but only about 0.012 at
        // 145. The random part is drawn again on each call and grows towards the middle, so the
        // crest flickers while the sand runs.
        const float c = std::sin(0.001f * at) + 0.001f + 0.1f * std::pow(at / Middle, 20.0f) +
                        random01() * 0.009f * at * 0.009f;
        const float x0 = static_cast<float>(q - 1) * column - w;
        const float x1 = static_cast<float>(q) * column - w;
        const float u0 = static_cast<float>(q - 1) / m_upperQuadCount;
        const float u1 = static_cast<float>(q) / m_upperQuadCount;
        const float vTop = creep + 2 * (c + a) / s;
        const float vBottom = creep + 2 * a / s;
        quad(q, {x0, y + c, 0}, {x1, y + c, 0}, {x1, y, 0}, {x0, y, 0}, {u0, vTop}, {u1, vTop}, {u1, vBottom},
             {u0, vBottom});
    }
    // The second emitter rides at the level without the hill offset, close to the crest's tip.
    if (engine::SceneObject* second = m_secondEmitter.get()) {
        second->transform().localPosition = {0, s * a - s, 0};
    }
    handToMesh();
}

void SandEffect::handToMesh() {
    // Quad 0's corners are copied too, though no triangle uses them, so that the crest's indices
    // keep their values.
    std::copy(m_screenQuadVertices.begin(), m_screenQuadVertices.end(), meshVertices_.begin());
    std::copy(m_screenQuadUVs.begin(), m_screenQuadUVs.end(), meshUVs_.begin());
    // The body's corners (top left, top right, bottom right, bottom left) spread over the grid.
    const engine::Vec3 tl = m_screenQuadVertices[0], br = m_screenQuadVertices[2];
    const engine::Vec2 uvTl = m_screenQuadUVs[0], uvBr = m_screenQuadUVs[2];
    for (int r = 0; r <= BodyRows; ++r) {
        const float fy = static_cast<float>(r) / BodyRows;
        for (int c = 0; c <= BodyColumns; ++c) {
            const float fx = static_cast<float>(c) / BodyColumns;
            const auto k = static_cast<std::size_t>(QuadCount * 4 + r * (BodyColumns + 1) + c);
            meshVertices_[k] = {tl.x + (br.x - tl.x) * fx, tl.y + (br.y - tl.y) * fy, 0};
            meshUVs_[k] = {uvTl.x + (uvBr.x - uvTl.x) * fx, uvTl.y + (uvBr.y - uvTl.y) * fy};
        }
    }
    mesh_->setVertices(meshVertices_);
    mesh_->setNormals(meshNormals_);
    mesh_->setUV(meshUVs_);
    mesh_->setColors(meshColors_);
    mesh_->setTriangles(meshIndices_);
}

// Does nothing without an emitter or when the state already matches, so it can be called each
// frame.
void SandEffect::setSecondEmitterShown(bool shown) {
    if (engine::SceneObject* second = m_secondEmitter.get(); second && second->activeSelf() != shown) {
        second->setActive(shown);
    }
}

void SandEffect::playEmitters(bool play) {
    for (const auto& emitter : {m_firstEmitter, m_secondEmitter}) {
        if (auto* particles = emitter ? emitter->getComponent<engine::ParticleSystem>() : nullptr) {
            play ? particles->Play() : particles->Stop();
        }
    }
}

// The level, the clock and the crest's shape freeze as they are; whether the second emitter is
// shown does not change.
void SandEffect::Pause() {
    m_isPaused = true;
    playEmitters(false);
}

// The level and the clock carry on from where they were, but the second emitter is hidden and
// waits its full delay again.
void SandEffect::Resume() {
    m_isPaused = false;
    m_secondEnitterCounter = 0;
    setSecondEmitterShown(false);
    playEmitters(true);
}

} // namespace mechanisms
