#pragma once
// A reflecting water surface in a scene seen through an orthographic camera. A second camera on
// this object copies the scene camera and renders into an off-screen picture at a fraction of the
// screen's resolution (the quality level); a screen-sized quad, the water plane (a child of this
// object), shows that picture mirrored top to bottom through the water material, rippled by two
// scrolling displacement maps. Configuration faults are logged, never shown.

#include "engine/engine.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/mesh.hpp"

#include <array>
#include <cstdint>
#include <string>

namespace mechanisms {

class WaterFX : public engine::Component {
public:
    // The divisor of the off-screen picture's width and height.
    enum class QualityLevel { E_MAX = 1, E_BEST = 2, E_MEDIUM = 4, E_LOW = 8 };

    static constexpr const char* PlaneName = "WaterPlane";

    engine::Handle<engine::Camera> m_targetCamera;
    std::uint32_t m_cullingMask = 0xFFFFFFFFu;
    std::string m_sortingLayer = "Default";
    int m_sortingOrderInLayer = 0;
    QualityLevel m_qualityLevel = QualityLevel::E_BEST;
    float m_yPosition = 0;
    float m_zOffset = 0;
    float m_distorsionAmount = 0.1f;
    bool m_perspectiveLink = false;
    bool m_pixelated = false;
    float m_waterSpeed1 = 0.4f;
    float m_waterSpeed2 = 0.2f;
    engine::AssetRef m_displacementMap1;
    engine::AssetRef m_displacementMap2;
    float m_transparency = 1;
    engine::Color m_waterTint{1, 1, 1, 1};
    // How far below the water line the shore meets it; the water fades out there. 0: to the bottom.
    float m_shoreDepth = 0;

    WaterFX();
    void update() override;

    // For tests and the render benchmark.
    engine::Camera* waterCamera() const { return m_cameraComponent.get(); }
    const engine::TexturePtr& waterPicture() const { return m_waterPlane; }
    engine::SceneObject* waterPlaneObject() const { return m_waterObject.get(); }
    const engine::MaterialPtr& material() const { return material_; }
    float orthographicWidth() const { return m_orthographicWidth; }

    static void reflect(engine::TypeBuilder<WaterFX>& t) {
        t.field("m_targetCamera", &WaterFX::m_targetCamera)
            .field("m_cullingMask", &WaterFX::m_cullingMask)
            .field("m_sortingLayer", &WaterFX::m_sortingLayer)
            .field("m_sortingOrderInLayer", &WaterFX::m_sortingOrderInLayer)
            .field("m_qualityLevel", &WaterFX::m_qualityLevel)
            .field("m_yPosition", &WaterFX::m_yPosition)
            .field("m_zOffset", &WaterFX::m_zOffset)
            .field("m_distorsionAmount", &WaterFX::m_distorsionAmount)
            .field("m_perspectiveLink", &WaterFX::m_perspectiveLink)
            .field("m_pixelated", &WaterFX::m_pixelated)
            .field("m_waterSpeed1", &WaterFX::m_waterSpeed1)
            .field("m_waterSpeed2", &WaterFX::m_waterSpeed2)
            .field("m_displacementMap1", &WaterFX::m_displacementMap1)
            .field("m_displacementMap2", &WaterFX::m_displacementMap2)
            .field("m_transparency", &WaterFX::m_transparency)
            .field("m_waterTint", &WaterFX::m_waterTint)
            .field("m_shoreDepth", &WaterFX::m_shoreDepth);
    }

protected:
    void start() override;

private:
    void InitWaterPlane();
    void UpdateScreenQuad();
    void setShaderProperties();

    engine::TexturePtr m_waterPlane;
    engine::TexturePtr displacement1_;
    engine::TexturePtr displacement2_;
    const float m_waterHeight = 0.499f;
    float m_orthographicWidth = 0;
    engine::Handle<engine::SceneObject> m_waterObject;
    const bool m_horizontalFlip = true;
    engine::Handle<engine::Camera> m_cameraComponent;
    engine::MeshPtr mesh_;
    engine::MaterialPtr material_;
    // Allocated once, refilled in place every frame.
    std::array<engine::Vec3, 4> vertices_{};
    std::array<engine::Vec3, 4> normals_{};
    std::array<engine::Vec2, 4> uv_{};
    std::array<int, 6> triangles_{};
    std::array<engine::Color, 4> colors_{};
};

} // namespace mechanisms
