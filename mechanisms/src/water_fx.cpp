/*
 * Draws water as a quad that shows what a second camera sees, distorted by a shader with two
 * displacement maps. Setup copies the target camera onto this object's own camera, points it at a
 * render texture and hands that texture to the quad's material. Each frame then moves the camera
 * and the quad to follow the target, and after that sends the shader its values. That order
 * counts, because some of the values are worked out from the quad's current size.
 */
#include "mechanisms/water_fx.hpp"

#include "engine/render/assets.hpp"

#include <algorithm>

namespace mechanisms {

namespace {

// The water camera sees 1.2 times the target's height: a target size of 5 becomes 6, a quad 12
// units high.
constexpr float WaterCameraSizeFactor = 1.2f;

void setFilter(const engine::TexturePtr& map, bool pixelated) {
    if (map) {
        map->setFilterMode(pixelated ? engine::FilterMode::Point : engine::FilterMode::Bilinear);
    }
}

} // namespace

// The texture coordinates go with the corners in the order top left, top right, bottom right,
// bottom left, the order UpdateScreenQuad uses for its vertices.
WaterFX::WaterFX() {
    normals_.fill({0, 0, -1});
    colors_.fill({1, 1, 1, 1});
    // Mirrored top to bottom: without the mirror they would be (0,1), (1,1), (1,0), (0,0).
    uv_ = m_horizontalFlip ? std::array<engine::Vec2, 4>{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}}
                           : std::array<engine::Vec2, 4>{{{0, 1}, {1, 1}, {1, 0}, {0, 0}}};
    triangles_ = {0, 1, 3, 1, 2, 3};
}

void WaterFX::start() {
    engine::Camera* own = getComponent<engine::Camera>();
    if (!own) {
        own = &object().addComponent<engine::Camera>();
    }
    m_cameraComponent = engine::Handle<engine::Camera>(own);
    // Stopping here is not final: update calls InitWaterPlane itself once a target camera is
    // there.
    if (!m_targetCamera) {
        engine::Log::error("Water effect added but no target camera set. (" + object().path() + ")");
        return;
    }
    if (!m_targetCamera->orthographic) {
        engine::Log::warning("Camera added but should be orthographic to work as intended.");
    }
    InitWaterPlane();
}

// May run more than once. The child object and its components are found and used again, while the
// texture, mesh and material are made anew.
void WaterFX::InitWaterPlane() {
    engine::Camera* target = m_targetCamera.get();
    engine::Camera* camera = m_cameraComponent.get();
    if (!target || !camera) {
        return;
    }
    // Our own child only, so two water effects in one scene each keep their own plane.
    engine::SceneObject* plane = object().findChild(PlaneName);
    if (!plane) {
        plane = &world().createObject(PlaneName, &object());
    }
    m_waterObject = engine::Handle<engine::SceneObject>(plane);

    const int divisor = static_cast<int>(m_qualityLevel);
    // The quality level divides the resolution: level 2 turns 1080 x 1920 into 540 x 960. The
    // inner limit prevents a division by zero, the outer one a texture without pixels.
    const int width = std::max(1, target->pixelWidth() / std::max(1, divisor));
    const int height = std::max(1, target->pixelHeight() / std::max(1, divisor));
    m_waterPlane = engine::Texture::createRenderTarget(width, height);

    const engine::Vec3 kept = object().transform().localPosition;
    // The copy must come before the settings below, or it would overwrite them. The position is
    // put back in case the copy moves this object along with the camera.
    camera->copyFrom(*target);
    object().transform().localPosition = kept;
    camera->targetTexture = m_waterPlane;
    camera->cullingMask = m_cullingMask;
    camera->orthographicSize = target->orthographicSize * WaterCameraSizeFactor;

    auto* filter = plane->getComponent<engine::MeshFilter>();
    if (!filter) {
        filter = &plane->addComponent<engine::MeshFilter>();
    }
    auto* renderer = plane->getComponent<engine::MeshRenderer>();
    if (!renderer) {
        renderer = &plane->addComponent<engine::MeshRenderer>();
    }
    mesh_ = std::make_shared<engine::Mesh>();
    mesh_->markDynamic();
    filter->mesh = mesh_;
    renderer->sortingLayer = m_sortingLayer;
    renderer->sortingOrder = m_sortingOrderInLayer;

    material_ = engine::Material::create("Unlit/WaterShader");
    renderer->material = material_;
    // Without a material the maps are not loaded, and setShaderProperties returns early as well.
    if (material_) {
        material_->mainTexture = m_waterPlane;
        displacement1_ = m_displacementMap1.empty() ? nullptr : engine::Assets::texture(m_displacementMap1);
        displacement2_ = m_displacementMap2.empty() ? nullptr : engine::Assets::texture(m_displacementMap2);
        if (displacement1_) {
            material_->setTexture("_DispMap1", displacement1_);
        } else {
            engine::Log::error("Water effect added but no displacement map 1 set.");
        }
        if (displacement2_) {
            material_->setTexture("_DispMap2", displacement2_);
        } else {
            engine::Log::error("Water effect added but no displacement map 2 set.");
        }
    }
    // Gives the new mesh its corners at once, without waiting for the next update.
    UpdateScreenQuad();
}

void WaterFX::UpdateScreenQuad() {
    engine::Camera* camera = m_cameraComponent.get();
    engine::Camera* target = m_targetCamera.get();
    if (!camera || !target || !mesh_) {
        return;
    }
    setFilter(displacement1_, m_pixelated);
    setFilter(displacement2_, m_pixelated);

    const engine::Vec3 t = target->object().worldPosition();
    // Follows the target sideways but stays at the fixed water height. This object is moved before
    // the plane because the plane is its child and would be carried along.
    object().setWorldPosition({t.x, m_yPosition, t.z + target->nearClipPlane});
    const engine::Vec3 c = object().worldPosition();
    if (engine::SceneObject* plane = m_waterObject.get()) {
        plane->setWorldPosition({c.x, m_yPosition, c.z + m_zOffset});
    }
    // This size already contains the factor of 1.2, so the quad covers exactly what the water
    // camera renders.
    const float s = camera->orthographicSize;
    const float w = s * camera->aspect();
    m_orthographicWidth = 2 * w;
    vertices_ = {{{-w, s, 0}, {w, s, 0}, {w, -s, 0}, {-w, -s, 0}}};
    mesh_->setVertices(vertices_);
    mesh_->setNormals(normals_);
    mesh_->setColors(colors_);
    mesh_->setUV(uv_);
    mesh_->setTriangles(triangles_);
}

void WaterFX::setShaderProperties() {
    engine::Camera* target = m_targetCamera.get();
    if (!material_ || !target) {
        return;
    }
    material_->setFloat("_ReflDistort", m_distorsionAmount);
    material_->setColor("_WaterTint", m_waterTint);
    material_->setFloat("_WaterSpeed1", m_waterSpeed1);
    material_->setFloat("_WaterSpeed2", m_waterSpeed2);
    material_->setFloat("_WaterHeight", 1 - m_waterHeight);
    // The lower limit avoids a division by zero before the quad has a width. A target at x = 0
    // gives an offset of 1, and one full width to the right gives 1.5.
    const float width = std::max(1e-4f, m_orthographicWidth);
    material_->setFloat("_xPositionOffset", target->object().worldPosition().x / width * 0.5f + 1);
    material_->setFloat("_transparency", m_transparency);
    material_->setFloat("_distPerspectiveLink", m_perspectiveLink ? 0.0f : 1.0f);
    // The plane is centred on the water line: the shore lies that share of its height below it.
    const float halfHeight = std::max(1e-4f, vertices_[0].y);
    // With a half height of 6 and a shore depth of 3 the share is 0.5 + 3 / 12 = 0.75, counted
    // from the top. That is 0.75 in mirrored texture coordinates and 0.25 in plain ones; without a
    // depth the shader gets -1, which lies outside the texture.
    const float share = std::clamp(0.5f + m_shoreDepth / (2 * halfHeight), 0.0f, 1.0f);
    material_->setFloat("_WaterBottom", m_shoreDepth > 0 ? uv_[0].y + (uv_[3].y - uv_[0].y) * share : -1.0f);
}

void WaterFX::update() {
    if (!m_targetCamera) {
        return;
    }
    // Makes up for a start without a target camera, and builds the plane again if its object or
    // texture is gone.
    if (!m_waterObject || !m_waterPlane) {
        InitWaterPlane();
    }
    UpdateScreenQuad();
    setShaderProperties();
}

} // namespace mechanisms
