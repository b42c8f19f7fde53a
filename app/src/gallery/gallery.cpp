/*
 * Builds an evening lake from meshes computed in code and keeps its moving parts going, and
 * answers the panel's widgets. Each start makes the objects, meshes and materials once; the
 * updates then rewrite only what moves: the sand's heights, the water's quad and material values,
 * and the curve's texture offset. The sky is never touched again after its start. Water and sky
 * each hold their own water line, and the two values have to agree for the reflection to meet the
 * hills.
 */
#include "gallery.hpp"

#include <cmath>
#include <cstdio>
#include <numbers>

namespace app::gallery {

using namespace engine;

namespace {

// Bit 4 of the culling mask: the water plane is drawn on this layer and the capture camera leaves
// it out.
constexpr int kWaterLayer = 4;
constexpr float kPi = std::numbers::pi_v<float>;

// Makes a child of the owner's object with its own filter, renderer and material, and returns it
// so that the caller can place it. Callers pass a null texture for meshes coloured by their
// vertices alone.
SceneObject& meshObject(Component& owner, const char* name, MeshPtr mesh, const char* shader,
                        TexturePtr texture, int order) {
    auto& o = owner.world().createObject(name, &owner.object());
    o.addComponent<MeshFilter>().mesh = std::move(mesh);
    auto& r = o.addComponent<MeshRenderer>();
    r.material = Material::create(shader);
    r.material->mainTexture = std::move(texture);
    r.sortingOrder = order;
    return o;
}

// Appends to whatever the mesh already holds: base shifts the indices, so a second quad uses 4, 5,
// 7 and 5, 6, 7. Corners run top left, top right, bottom right, bottom left. The top edge takes
// its z from tl and the bottom edge from br, so the two must match for an upright quad.
void addQuad(Mesh& m, Vec3 tl, Vec3 br, Color top, Color bottom) {
    const int base = static_cast<int>(m.vertices.size());
    m.vertices.insert(m.vertices.end(), {tl, {br.x, tl.y, tl.z}, br, {tl.x, br.y, br.z}});
    m.uv.insert(m.uv.end(), {{0, 1}, {1, 1}, {1, 0}, {0, 0}});
    m.colors.insert(m.colors.end(), {top, top, bottom, bottom});
    m.triangles.insert(m.triangles.end(), {base, base + 1, base + 3, base + 1, base + 2, base + 3});
}

} // namespace

// ---- sky ------------------------------------------------------------------------------------

void GallerySky::start() {
    // A soft glow behind the hills, then two ranges of hills, then the moon.
    auto glow = std::make_shared<Mesh>();
    // The alpha falls from 0.55 at the water line to 0 at 2.2 above it, so the glow has no visible
    // upper edge.
    addQuad(*glow, {-4, m_waterLine + 2.2f, 2}, {4, m_waterLine, 2}, {0.16f, 0.24f, 0.30f, 0},
            {0.55f, 0.50f, 0.46f, 0.55f});
    meshObject(*this, "Glow", glow, "Unlit/Texture", nullptr, 0);

    // Range 0 is the far one, paler and at z 1.5 with sorting order 2; range 1 is darker, at z 1.0
    // with order 3, and so covers it.
    for (int range = 0; range < 2; ++range) {
        auto hills = std::make_shared<Mesh>();
        const int n = 64;
        const float z = 1.5f - static_cast<float>(range) * 0.5f;
        const Color c = range == 0 ? Color{0.27f, 0.36f, 0.40f, 1} : Color{0.17f, 0.25f, 0.28f, 1};
        for (int i = 0; i <= n; ++i) {
            const float x = -3.2f + 6.4f * static_cast<float>(i) / n;
            // The sines can take at most 0.35 from 0.55 and 0.28 from 0.3, so both crests stay
            // above the water line. Larger amplitudes could push a crest below the strip's lower
            // edge and turn its triangles over.
            const float h = range == 0
                                ? 0.55f + 0.25f * std::sin(x * 1.3f + 0.8f) + 0.1f * std::sin(x * 3.1f)
                                : 0.3f + 0.22f * std::sin(x * 0.9f - 1.2f) + 0.06f * std::sin(x * 5.0f);
            hills->vertices.push_back({x, m_waterLine + h, z});
            // The strip reaches 0.02 below the water line so that no gap shows where hills and
            // water meet.
            hills->vertices.push_back({x, m_waterLine - 0.02f, z});
            hills->colors.push_back(c);
            hills->colors.push_back(c);
            if (i > 0) {
                const int b = 2 * i;
                // Crest points have even indices and foot points odd ones. At i = 1, b is 2 and
                // the two triangles are 0, 2, 1 and 2, 3, 1.
                hills->triangles.insert(hills->triangles.end(), {b - 2, b, b - 1, b, b + 1, b - 1});
            }
        }
        meshObject(*this, range == 0 ? "FarHills" : "NearHills", hills, "Unlit/Texture", nullptr, 2 + range);
    }

    auto moon = std::make_shared<Mesh>();
    addQuad(*moon, {-0.75f, 0.75f, 2.5f}, {0.75f, -0.75f, 2.5f}, {0.98f, 0.93f, 0.80f, 0.22f},
            {0.98f, 0.93f, 0.80f, 0.22f});
    // This smaller opaque disc shares the mesh, and so the circle texture, with the faint larger
    // one before it.
    addQuad(*moon, {-0.36f, 0.36f, 2.5f}, {0.36f, -0.36f, 2.5f}, {0.99f, 0.96f, 0.88f, 1},
            {0.99f, 0.96f, 0.88f, 1});
    // Sorting order 1 puts the moon after the glow (0) and before the hills (2 and 3), which can
    // therefore hide it.
    auto& m = meshObject(*this, "Moon", moon, "Unlit/Texture", Assets::builtin("circle"), 1);
    m.transform().localPosition = {1.55f, m_waterLine + 1.45f, 0};
    // The halo uses the soft spot: a second renderer over the same place.
    auto halo = std::make_shared<Mesh>();
    addQuad(*halo, {-0.9f, 0.9f, 2.6f}, {0.9f, -0.9f, 2.6f}, {1, 0.95f, 0.82f, 0.35f},
            {1, 0.95f, 0.82f, 0.35f});
    auto& h = meshObject(*this, "Halo", halo, "Unlit/Texture", Assets::builtin("soft"), 1);
    h.transform().localPosition = m.transform().localPosition;
}

// ---- sand -----------------------------------------------------------------------------------

void GallerySand::start() {
    mesh_ = std::make_shared<Mesh>();
    mesh_->markDynamic();
    auto& r = object().addComponent<MeshRenderer>();
    object().addComponent<MeshFilter>().mesh = mesh_;
    r.material = Material::create("Lit/Diffuse");
    r.material->mainTexture = Assets::builtin("sand");
    r.sortingOrder = 10;
    // A grid of 96 by 32 cells has 97 by 33 corners, 3201 vertices. The arrays get their full size
    // here because rebuild writes by index and never grows them.
    const std::size_t n = static_cast<std::size_t>((cols_ + 1) * (rows_ + 1));
    mesh_->vertices.resize(n);
    mesh_->uv.resize(n);
    mesh_->colors.assign(n, Color{});
    for (int j = 0; j < rows_; ++j) {
        for (int i = 0; i < cols_; ++i) {
            // a and b are neighbours in one row, c and d lie below them. The first cell has 0, 1,
            // 97 and 98, giving triangles 0, 1, 97 and 1, 98, 97. These indices hold for every
            // later rebuild, since only the positions move.
            const int a = j * (cols_ + 1) + i, b = a + 1, c = a + cols_ + 1, d = c + 1;
            mesh_->triangles.insert(mesh_->triangles.end(), {a, b, c, b, d, c});
        }
    }
    rebuild(0);
}

// Recomputes every vertex from its grid place, so nothing accumulates from frame to frame. The
// phase slides the grooves' waves along x while the tray's outline stays put.
void GallerySand::rebuild(float phase) {
    for (int j = 0; j <= rows_; ++j) {
        for (int i = 0; i <= cols_; ++i) {
            const float u = static_cast<float>(i) / static_cast<float>(cols_);
            const float v = static_cast<float>(j) / static_cast<float>(rows_);
            const float x = (u - 0.5f) * m_width, y = (0.5f - v) * m_height;
            // Two grooves drawn by a finger: a slow wave and its echo.
            float depth = 0;
            for (int g = 0; g < 2; ++g) {
                const float centre = (g == 0 ? 0.18f : -0.32f) * m_height +
                                     0.22f * std::sin(x * 1.6f + phase + static_cast<float>(g) * 1.1f);
                // d is the distance from the groove's centre in units of 0.16. The cosine gives a
                // depth of 0.09 at d = 0, 0.045 at 0.5 and 0 at 1; the rim then starts at 0, peaks
                // at 0.015 the other way at d = 1.3 and is back to 0 at 1.6, so the surface has no
                // step.
                const float d = std::fabs(y - centre) / 0.16f;
                if (d < 1) {
                    depth += 0.09f * 0.5f * (1 + std::cos(kPi * d));
                } else if (d < 1.6f) {
                    depth -= 0.015f * std::sin(kPi * (d - 1) / 0.6f); // the low rim pushed aside
                }
            }
            const std::size_t k = static_cast<std::size_t>(j * (cols_ + 1) + i);
            mesh_->vertices[k] = {x, y, depth};
            mesh_->uv[k] = {u * 3, v};
        }
    }
    // The sand is lit, so the normals have to follow the new heights or the grooves would keep
    // their old shading.
    mesh_->recalculateNormals();
}

void GallerySand::update() {
    // At 0.15 radians a second the pattern comes round again after about 42 seconds.
    rebuild(static_cast<float>(Time::time()) * 0.15f);
}

// ---- water ----------------------------------------------------------------------------------

void GalleryWater::start() {
    Camera* target = m_targetCamera.get();
    // Returning here leaves camera_ and mesh_ empty, which is what makes update do nothing
    // afterwards.
    if (!target) {
        Log::error("Gallery water: no target camera set.");
        return;
    }
    auto& capture = world().createObject("WaterCamera", &object());
    auto& cam = capture.addComponent<Camera>();
    cam.copyFrom(*target);
    // These settings follow copyFrom, which would otherwise overwrite them. The view is 1.2 times
    // the target's, so the reflection reaches past the screen's edges.
    cam.orthographicSize = target->orthographicSize * 1.2f;
    // The water plane shows this camera's picture, so the camera must not draw the plane into it.
    cam.cullingMask = ~(1u << kWaterLayer);
    // Half the size each way is a quarter of the pixels; the lower limit of 1 avoids an empty
    // texture for a very small view.
    cam.targetTexture = Texture::createRenderTarget(std::max(1, target->pixelWidth() / 2),
                                                    std::max(1, target->pixelHeight() / 2));
    camera_ = Handle<Camera>(cam);

    mesh_ = std::make_shared<Mesh>();
    mesh_->markDynamic();
    auto& plane = world().createObject("WaterPlane", &object());
    plane.addComponent<MeshFilter>().mesh = mesh_;
    auto& r = plane.addComponent<MeshRenderer>();
    r.layer = kWaterLayer;
    r.sortingOrder = 5;
    material_ = Material::create("Unlit/WaterShader");
    material_->mainTexture = cam.targetTexture;
    material_->setTexture("_DispMap1", Assets::builtin("noise"));
    material_->setTexture("_DispMap2", Assets::builtin("noise"));
    r.material = material_;
    update();
}

void GalleryWater::update() {
    Camera* target = m_targetCamera.get();
    Camera* cam = camera_.get();
    if (!target || !cam || !mesh_) {
        return;
    }
    const Vec3 t = target->object().worldPosition();
    // Camera and plane are both centred on the water line and share one half height, so the line
    // runs through the middle of the captured picture and of the quad, and the flipped picture
    // meets the real one there.
    cam->object().setWorldPosition({t.x, m_waterLine, t.z});
    // Found by the name that start gave it; the two strings must stay the same.
    SceneObject* plane = mesh_ ? world().find("WaterPlane") : nullptr;
    if (plane) {
        plane->setWorldPosition({t.x, m_waterLine, t.z + 5});
    }
    const float s = cam->orthographicSize, w = s * cam->aspect();
    const Vec3 v[] = {{-w, s, 0}, {w, s, 0}, {w, -s, 0}, {-w, -s, 0}};
    const Vec2 uv[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}}; // mirrored top to bottom
    const int tri[] = {0, 1, 3, 1, 2, 3};
    mesh_->setVertices(v);
    mesh_->setUV(uv);
    mesh_->setTriangles(tri);
    material_->setFloat("_ReflDistort", 0.06f);
    material_->setFloat("_WaterSpeed1", 0.4f);
    material_->setFloat("_WaterSpeed2", 0.2f);
    material_->setFloat("_WaterHeight", 0.501f);
    // The target's x as a fraction of the quad's width, halved, plus 1: with w = 2 and x = 1 this
    // is 0.25 * 0.5 + 1 = 1.125.
    material_->setFloat("_xPositionOffset", t.x / (2 * w) * 0.5f + 1);
    material_->setFloat("_transparency", 0.92f);
    material_->setColor("_WaterTint", m_tint);
}

// ---- curve ----------------------------------------------------------------------------------

void GalleryCurve::start() {
    line_ =
        std::make_unique<services::VectorLine>("Line", std::vector<Vec2>{}, Assets::builtin("dash"), 14.0f);
    line_->color = {0.96f, 0.92f, 0.84f, 0.85f};
    line_->textureScale = 1;
    line_->setParent(object());
    // The line was made without points, so the curve has to be computed before the first draw.
    line_->makeCurve({-430, -150}, {-220, 200}, {300, -40}, {60, -230}, 19);
    line_->draw();
}

void GalleryCurve::update() {
    if (line_) {
        // Scaled by the frame's duration, so the dashes walk at the same pace at any frame rate;
        // draw has to follow for the new offset to show.
        line_->textureOffset -= 0.25f * Time::deltaTime();
        line_->draw();
    }
}

// ---- widgets --------------------------------------------------------------------------------

void GalleryScene::OnBegin() {
    // Counted even when no label is set.
    ++m_clicks;
    if (Text* t = m_clickLabel.get()) {
        t->setText(m_clicks == 1 ? "Pressed once" : "Pressed " + std::to_string(m_clicks) + " times");
    }
}

void GalleryScene::OnVolume(float value) {
    if (Text* t = m_volumeLabel.get()) {
        char line[32];
        // Rounded, not cut off: 0.456 shows as "46 %".
        std::snprintf(line, sizeof line, "%d %%", static_cast<int>(std::lround(value * 100)));
        t->setText(line);
    }
}

void GalleryScene::OnName(const std::string& name) {
    if (Text* t = m_greeting.get()) {
        // Clearing the name brings the standing line back.
        t->setText(name.empty() ? "Breathe in, breathe out" : "Welcome, " + name);
    }
}

// A new gallery component needs a line here to enter the type registry.
void registerGalleryTypes() {
    auto& r = TypeRegistry::global();
    r.add<GallerySky>("GallerySky");
    r.add<GallerySand>("GallerySand");
    r.add<GalleryWater>("GalleryWater");
    r.add<GalleryCurve>("GalleryCurve");
    r.add<GalleryScene>("GalleryScene");
}

} // namespace app::gallery
