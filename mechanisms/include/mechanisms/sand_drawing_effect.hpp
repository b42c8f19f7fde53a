#pragma once
// The sand tray of the drawing activity: a fine grid of vertices facing the camera whose depth the
// finger pushes in along its path, so that the grooves show through the scene's lighting (the
// material on the object's MeshRenderer, lit by the scene's light). The grid follows the main
// camera's view every frame; its depths stay until Reset() or the end of the scene. The frame
// picture around the tray is rescaled with it (a quad is made for it when it has a renderer and no
// mesh).

#include "engine/engine.hpp"
#include "engine/render/mesh.hpp"

#include <vector>

namespace mechanisms {

struct Face {
    int vertex0 = 0;
    int vertex1 = 0;
    int vertex2 = 0;
};

class SandDrawingEffect : public engine::Component {
public:
    static constexpr int m_quadCountHeight = 190;
    static constexpr int m_quadCountWidth = 110;
    static constexpr int Columns = m_quadCountWidth + 1;
    static constexpr int Rows = m_quadCountHeight + 1;
    static constexpr int VertexCount = Rows * Columns;
    static constexpr int FaceCount = m_quadCountHeight * m_quadCountWidth * 2;

    engine::Handle<engine::SceneObject> m_frame;
    engine::Color m_screenQuadColor{1, 1, 1, 1};
    float m_drawingRadius = 10;

    // Flattens the whole tray.
    void Reset();
    void UpdateQuad(bool init);

    // True once anything has been dug (what a capture would keep).
    bool hasDrawing() const { return dug_; }
    float depth(int row, int column) const;
    const std::vector<engine::Vec3>& vertices() const { return m_screenQuadVertices2; }
    const engine::Mesh* mesh() const { return mesh_.get(); }
    // Stamps made in the last frame (tests of the stroke rules).
    int lastStamps() const { return lastStamps_; }
    // World to the grid's own coordinates.
    engine::Vec2 toMesh(engine::Vec2 world) const;
    float sizeCoef() const { return m_sizeCoef; }

    static void reflect(engine::TypeBuilder<SandDrawingEffect>& t);

    void update() override;

protected:
    void awake() override;

private:
    void UpdateInput();
    void updateQuad2(bool init);
    void stamp(engine::Vec2 meshPoint, float dt);
    void fitFrame(float aspect);
    engine::Vec2 touchWorld(engine::Vec2 screen) const;

    float m_sizeCoef = 0.8f;
    engine::Vec2 m_previousInputPos{};
    bool m_firstTouch = true;
    std::vector<engine::Vec3> m_screenQuadVertices2;
    std::vector<engine::Vec3> m_screenQuadNormals2;
    std::vector<engine::Vec2> m_screenQuadUVs2;
    std::vector<engine::Color> m_screenQuadVtxColors2;
    std::vector<Face> m_planeFaces;
    std::vector<int> m_screenQuadVtxIndices2;
    engine::MeshPtr mesh_;
    engine::MeshPtr frameQuad_;
    float frameHalf_ = -1;
    float cellW_ = 0, cellH_ = 0, halfW_ = 0, halfH_ = 0;
    bool dug_ = false;
    int lastStamps_ = 0;
};

} // namespace mechanisms
