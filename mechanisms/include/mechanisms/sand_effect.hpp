#pragma once
// The sand hill of the meditation scenes: a sand mass with a hill-shaped crest that rises from the
// bottom of the camera's view and fills it exactly over the length of the current meditation,
// with two particle emitters and a slowly swaying light. It waits paused and empty until its scene
// resumes it (at the audio's start marker, and when the user resumes); it never advances while the
// audio engine is suspended, so it keeps pace with the voice.

#include "engine/engine.hpp"
#include "engine/render/light.hpp"
#include "engine/render/mesh.hpp"

#include <array>
#include <cstdint>
#include <random>

namespace mechanisms {

class SandEffect : public engine::Component {
public:
    static constexpr int m_upperQuadCount = 321;
    static constexpr int QuadCount = m_upperQuadCount + 1; // the body, then the crest's columns
    static constexpr float FullLevel = 2;
    static constexpr float SecondEmitterDelay = 2.5f;

    engine::Color m_screenQuadColor{1, 1, 1, 1};
    engine::Handle<engine::SceneObject> m_firstEmitter;
    engine::Handle<engine::SceneObject> m_secondEmitter;
    engine::Handle<engine::Light> m_sceneLight;
    float m_lightMoveSpeed = 1;

    void Pause();
    void Resume();

    // For the scenes' tests and screenshots.
    bool isPaused() const { return m_isPaused; }
    float level() const { return m_accumSandHeight; }
    float hillMaxHeight() const { return m_hillMaxHeight; }
    float timeSinceStart() const { return m_timeSinceStart; }
    const engine::Mesh* mesh() const { return mesh_.get(); }

    static void reflect(engine::TypeBuilder<SandEffect>& t);

    void update() override;

protected:
    void awake() override;

private:
    void UpdateQuad();
    void handToMesh();
    void fillRate(float& minutes);
    void setSecondEmitterShown(bool shown);
    void playEmitters(bool play);
    float random01() { return unit_(random_); }

    std::array<engine::Vec3, QuadCount * 4> m_screenQuadVertices{};
    std::array<engine::Vec3, QuadCount * 4> m_screenQuadNormals{};
    std::array<engine::Vec2, QuadCount * 4> m_screenQuadUVs{};
    std::array<engine::Color, QuadCount * 4> m_screenQuadVtxColors{};
    std::array<int, QuadCount * 6> m_screenQuadVtxIndices{};
    // What the mesh is given: the quads above, with the body drawn as a grid of cells (the software
    // renderer overflows on a triangle as large as the screen with a detailed picture).
    static constexpr int BodyColumns = 8;
    static constexpr int BodyRows = 6;
    static constexpr int BodyPoints = (BodyColumns + 1) * (BodyRows + 1);
    static constexpr int MeshPoints = QuadCount * 4 + BodyPoints;
    std::array<engine::Vec3, MeshPoints> meshVertices_{};
    std::array<engine::Vec3, MeshPoints> meshNormals_{};
    std::array<engine::Vec2, MeshPoints> meshUVs_{};
    std::array<engine::Color, MeshPoints> meshColors_{};
    std::array<int, (QuadCount - 1) * 6 + BodyColumns * BodyRows * 6> meshIndices_{};
    float m_timeSinceStart = 0;
    float m_accumSandHeight = 0;
    float m_secondEnitterCounter = 0;
    float m_hillMaxHeight = 0;
    bool m_isPaused = false;
    // The sums behind the time and the level, in double so forty minutes of frames do not drift.
    double time_ = 0;
    double level_ = 0;
    bool noDurationLogged_ = false;
    engine::MeshPtr mesh_;
    // Seeded alike every run, so a scripted run draws the same crest.
    std::minstd_rand random_{20261224u};
    std::uniform_real_distribution<float> unit_{0.0f, 1.0f};
};

} // namespace mechanisms
