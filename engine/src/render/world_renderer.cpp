/*
 * Turns what a camera sees into 2D triangle lists and draws the user interface in separate passes.
 * renderCamera sets up an orthographic projection, collects the meshes and particle systems that
 * pass its mask, sorts them, and hands each to a draw function that fills shared buffers and
 * submits them before the next one starts. Those buffers, the item list and the UI painter live in
 * one static Scratch, so two renders must not overlap in time. The draw calls pass no depth, so
 * the sort order decides what covers what. renderCanvases walks the collected UI items and opens
 * one painter pass per run of items on the same canvas.
 */
#include "world_renderer.hpp"

#include "engine/render/camera.hpp"
#include "engine/render/light.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/particles.hpp"
#include "engine/scene_object.hpp"
#include "engine/time.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/graphic.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// [SECTION] shared scratch: sized once, reused every frame
struct Scratch {
    // Holds the geometry of one draw at a time. The next draw function resizes and overwrites it,
    // so nothing may keep a reference to it across draws.
    std::vector<RenderVertex> vertices;
    // Used for water and particles, whose triangles are made here. Ordinary meshes submit their
    // own triangle list instead.
    std::vector<int> indices;
    // One thing to draw. Exactly one of the two pointers is set, and renderCamera chooses the draw
    // function by testing mesh.
    struct Item {
        int layer;
        int order;
        // View-space z of the mesh's bounds centre or of the particle system's object. A larger
        // value is farther away and is drawn earlier within the same layer and order.
        float depth;
        MeshRenderer* mesh;
        ParticleSystem* particles;
    };
    std::vector<Item> items;
    std::vector<UiItem> ui;
    UiPainter painter;
};

// Built on first use and kept until the program ends. The vectors keep their capacity between
// frames, so steady scenes stop allocating.
Scratch& scratch() {
    static Scratch s;
    return s;
}

// Orthographic mapping from world space to target pixels: sx and sy are pixels per unit, cx and cy
// the middle of the target. With a target 1080 pixels high and an orthographicSize of 5, sy is
// 1080 / 10 = 108, so a point 1 unit above the camera's axis lands at y = 540 - 108 = 432.
struct Projection {
    Mat4 view;
    float sx, sy, cx, cy;
    RenderVertex toPixels(const Mat4& modelView, Vec3 p) const {
        const Vec3 c = modelView.transformPoint(p);
        RenderVertex v;
        v.x = cx + c.x * sx;
        // Subtracted because view space counts upwards and pixel rows count downwards. c.z is
        // dropped, since distance does not change size in this projection.
        v.y = cy - c.y * sy;
        return v;
    }
};

std::uint8_t channel(float v) {
    return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

Color multiply(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// Bilinear read of a tiling texture; u, v in the bottom-left convention.
Color sampleWrapped(const Texture& t, float u, float v) {
    // Subtracting the floor leaves the fraction for negative values too: u = -0.25 becomes 0.75.
    // The half texel puts whole numbers on texel centres, so with a width of 4, u = 0.375 gives x
    // = 1.5 - 0.5 = 1, exactly texel 1.
    const float x = (u - std::floor(u)) * static_cast<float>(t.width()) - 0.5f;
    // Flipped because v counts from the bottom and the pixel rows from the top.
    const float y = (1 - (v - std::floor(v))) * static_cast<float>(t.height()) - 0.5f;
    if (t.filterMode() == FilterMode::Point) {
        // Unfiltered: the texel under the point, for a pixelated look.
        const int px = static_cast<int>(std::floor(x + 0.5f)), py = static_cast<int>(std::floor(y + 0.5f));
        // A whole v leaves a fraction of 0, so py comes out equal to the height, one past the last
        // row. The remainder folds it back to row 0.
        return toColor(t.pixel(((px % t.width()) + t.width()) % t.width(),
                               ((py % t.height()) + t.height()) % t.height()));
    }
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
    auto at = [&](int px, int py) {
        // x0 can be -1 and x0 + 1 can equal the width. % keeps the sign of its left operand, so
        // the width is added and the remainder taken again: with a width of 4, -1 becomes 3 and 4
        // becomes 0. The blend at an edge thus uses the texel from the opposite side.
        px = ((px % t.width()) + t.width()) % t.width();
        py = ((py % t.height()) + t.height()) % t.height();
        return toColor(t.pixel(px, py));
    };
    return lerp(lerp(at(x0, y0), at(x0 + 1, y0), fx), lerp(at(x0, y0 + 1), at(x0 + 1, y0 + 1), fx), fy);
}

// [SECTION] meshes

// SDL takes texture coordinates only within 0..1 and does not repeat textures: each triangle is
// moved back by whole repeats (and clamped where it still spans a repeat's edge).
void drawRepeating(const Texture* texture, const std::vector<RenderVertex>& vertices,
                   const std::vector<int>& indices, BlendMode blend, Renderer& renderer) {
    // Kept apart from Scratch::vertices, because drawMesh passes that buffer in and it is read
    // while this one is written.
    static std::vector<RenderVertex> flat;
    // Each triangle gets three vertices of its own, since neighbours that share a corner may be
    // moved back by different numbers of repeats.
    flat.resize(indices.size());
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
        const RenderVertex* v[3] = {&vertices[static_cast<std::size_t>(indices[t])],
                                    &vertices[static_cast<std::size_t>(indices[t + 1])],
                                    &vertices[static_cast<std::size_t>(indices[t + 2])]};
        // The whole repeats below the smallest corner. Corners at 2.25, 2.75 and 2.5 give du = 2
        // and become 0.25, 0.75 and 0.5, which show the same part of the picture. A triangle from
        // 0.5 to 1.5 has du = 0, and its far corner is clamped to 1.
        const float du = std::floor(std::min({v[0]->u, v[1]->u, v[2]->u}));
        const float dv = std::floor(std::min({v[0]->v, v[1]->v, v[2]->v}));
        for (int k = 0; k < 3; ++k) {
            RenderVertex w = *v[k];
            w.u = std::clamp(w.u - du, 0.0f, 1.0f);
            w.v = std::clamp(w.v - dv, 0.0f, 1.0f);
            flat[t + static_cast<std::size_t>(k)] = w;
        }
    }
    // The vertices already stand in triangle order, three by three, so no index list is passed.
    renderer.drawTriangles(texture, flat, {}, blend);
}
// Projects, lights and colours each vertex on the CPU, then submits the mesh as one draw. Without
// a filter, mesh or material, or with an empty or invalid mesh, it draws nothing. Colours, texture
// coordinates and normals count only when there is one per vertex, because the loop indexes them
// with the vertex number. Otherwise the mesh falls back to the material colour, to no coordinates,
// or to no lighting.
void drawMesh(MeshRenderer& mr, const Projection& proj, Renderer& renderer) {
    auto* filter = mr.object().getComponent<MeshFilter>();
    MaterialPtr material = mr.sharedMaterial();
    if (!filter || !filter->mesh || !material) {
        return;
    }
    const Mesh& mesh = *filter->mesh;
    if (mesh.vertices.empty() || mesh.triangles.empty() || !mesh.valid()) {
        return;
    }
    const Texture* texture = material->mainTexture.get();
    if (texture && texture == renderer.target()) {
        return; // never sample the picture being drawn
    }
    const Mat4 model = mr.object().worldMatrix();
    const Mat4 modelView = proj.view * model;
    const std::size_t n = mesh.vertices.size();
    auto& s = scratch();
    s.vertices.resize(n);
    const bool hasColors = mesh.colors.size() == n;
    const bool hasUV = mesh.uv.size() == n;
    const bool lit = material->shading == Shading::Lit && mesh.normals.size() == n;
    const Light* light = lit ? Light::main() : nullptr;
    Vec3 toLight{};
    Color lightColor{}, ambient{1, 1, 1, 1};
    if (light) {
        const Vec3 d = light->direction();
        // Negated so that a surface facing the light has a positive dot product with its normal.
        toLight = {-d.x, -d.y, -d.z};
        lightColor = {light->color.r * light->intensity, light->color.g * light->intensity,
                      light->color.b * light->intensity, 1};
        ambient = light->ambient;
    }
    const Color base = material->color;
    const Vec2 ts = material->textureScale, to = material->textureOffset;
    bool outside = false;
    for (std::size_t i = 0; i < n; ++i) {
        RenderVertex v = proj.toPixels(modelView, mesh.vertices[i]);
        Color c = hasColors ? multiply(mesh.colors[i], base) : base;
        if (light) {
            // Brought to world space, where the light's direction is given. Scaling the object
            // also scales the normal, so the dot product is divided by its length: a normal of
            // length 2 pointing straight at a unit toLight gives 2 / 2 = 1. A zero-length normal
            // gets no diffuse light instead of a division by zero.
            const Vec3 nw = model.transformVector(mesh.normals[i]);
            const float len = nw.length();
            const float diffuse =
                len > 0 ? std::max(0.0f, (nw.x * toLight.x + nw.y * toLight.y + nw.z * toLight.z) / len)
                        : 0.0f;
            // The sum may exceed 1 under strong light, and channel clamps it below. Alpha is not
            // lit.
            c = {c.r * (ambient.r + lightColor.r * diffuse), c.g * (ambient.g + lightColor.g * diffuse),
                 c.b * (ambient.b + lightColor.b * diffuse), c.a};
        } else if (lit) {
            // A lit material in a scene with no main light. ambient still holds its initial 1, so
            // the mesh keeps its unlit colour.
            c = {c.r * ambient.r, c.g * ambient.g, c.b * ambient.b, c.a};
        }
        v.color = {channel(c.r), channel(c.g), channel(c.b), channel(c.a)};
        if (hasUV && texture) {
            v.u = mesh.uv[i].x * ts.x + to.x;
            // Flipped after scale and offset, because those are given in the bottom-left
            // convention of the mesh coordinates.
            v.v = 1.0f - (mesh.uv[i].y * ts.y + to.y);
            // A single vertex outside 0..1 sends the whole mesh through drawRepeating, which costs
            // three vertices per triangle.
            outside = outside || v.u < 0 || v.u > 1 || v.v < 0 || v.v > 1;
        }
        s.vertices[i] = v;
    }
    if (outside && texture) {
        drawRepeating(texture, s.vertices, mesh.triangles, material->blend, renderer);
    } else {
        renderer.drawTriangles(texture, s.vertices, mesh.triangles, material->blend);
    }
}

// The water surface: the quad (top left, top right, bottom right, bottom left) is cut into a grid
// below the water line, and each grid point samples the captured picture a little displaced by
// the two scrolling maps.
void drawWater(MeshRenderer& mr, const Projection& proj, Renderer& renderer) {
    auto* filter = mr.object().getComponent<MeshFilter>();
    MaterialPtr material = mr.sharedMaterial();
    if (!filter || !filter->mesh || !material || filter->mesh->vertices.size() != 4 ||
        filter->mesh->uv.size() != 4) {
        // Water needs a quad with four texture coordinates. Any other mesh is drawn as an ordinary
        // one, and a missing filter, mesh or material draws nothing.
        if (filter && filter->mesh && material) {
            drawMesh(mr, proj, renderer);
        }
        return;
    }
    const Texture* picture = material->mainTexture.get();
    // The surface is left out while its own picture is being captured, since that texture is then
    // the drawing target.
    if (picture && picture == renderer.target()) {
        return;
    }
    const Mesh& mesh = *filter->mesh;
    const Mat4 modelView = proj.view * mr.object().worldMatrix();
    const TexturePtr disp1 = material->getTexture("_DispMap1");
    const TexturePtr disp2 = material->getTexture("_DispMap2");
    const float distort = material->getFloat("_ReflDistort", 0.1f);
    const float speed1 = material->getFloat("_WaterSpeed1", 0.4f);
    const float speed2 = material->getFloat("_WaterSpeed2", 0.2f);
    const float waterHeight = material->getFloat("_WaterHeight", 0.0f);
    const float xOffset = material->getFloat("_xPositionOffset", 0.0f);
    const bool perspective = material->getFloat("_distPerspectiveLink", 1.0f) != 0;
    const Color tint = multiply(material->getColor("_WaterTint", Color{}), material->color);
    const float transparency = std::clamp(material->getFloat("_transparency", 1.0f), 0.0f, 1.0f);
    const float t = static_cast<float>(Time::time());

    // Makes 25 * 21 = 525 vertices and 24 * 20 * 6 = 2880 indices per surface. The displacement is
    // computed at grid points alone, so the grid sets how fine a ripple can be.
    constexpr int cols = 24, rows = 20;
    const Vec3 tl = mesh.vertices[0], tr = mesh.vertices[1], br = mesh.vertices[2], bl = mesh.vertices[3];
    const Vec2 uvT = mesh.uv[0], uvTR = mesh.uv[1], uvBR = mesh.uv[2], uvB = mesh.uv[3];
    // Rows start at the water line: where the picture's v reaches the water height.
    float s0 = 0;
    // s runs from 0 at the quad's top edge to 1 at its bottom edge. With v = 1 at the top, 0 at
    // the bottom and a water height of 0.4, s0 = (0.4 - 1) / (0 - 1) = 0.6, so the water fills the
    // lower 40 percent. Equal v at both edges would divide by zero, and then the whole quad is
    // kept.
    if (waterHeight > 0 && uvB.y != uvT.y) {
        s0 = std::clamp((waterHeight - uvT.y) / (uvB.y - uvT.y), 0.0f, 1.0f);
    }
    // A shore, when given, ends the rows early and the water fades out towards it.
    const float bottom = material->getFloat("_WaterBottom", -1.0f);
    float s1 = 1;
    if (bottom >= 0 && uvB.y != uvT.y) {
        // s0 is the lower bound, so a shore above the water line gives an empty band and not a
        // reversed one. In the example above, a bottom of 0.1 gives s1 = 0.9.
        s1 = std::clamp((bottom - uvT.y) / (uvB.y - uvT.y), s0, 1.0f);
    }
    const bool shore = s1 < 1;
    // The captured picture holds only what its camera sees on screen: past the screen's sides it
    // is the bare background, and at the water line it is the water itself. Samples stay a texel
    // and a half inside, or a dark seam shows along the sides and the line.
    float uMin = 0, uMax = 1, vMin = 0, vMax = 1;
    if (picture && picture->width() > 0 && picture->height() > 0) {
        const float marginU = 1.5f / static_cast<float>(picture->width());
        const float xL = proj.toPixels(modelView, tl).x, xR = proj.toPixels(modelView, tr).x;
        const float screenW = static_cast<float>(renderer.currentTargetSize().w);
        if (std::abs(xR - xL) > 1e-3f) {
            // Finds the u at the screen's left edge by proportion. For a quad from x = -100 to 900
            // with u from 0 to 1 on a screen 800 pixels wide, u0 = 100 / 1000 = 0.1 and u1 = 900 /
            // 1000 = 0.9. The width test above keeps a vanishingly narrow quad out of this
            // division.
            const float u0 = uvT.x + (0 - xL) / (xR - xL) * (uvTR.x - uvT.x);
            const float u1 = uvT.x + (screenW - xL) / (xR - xL) * (uvTR.x - uvT.x);
            uMin = std::clamp(std::min(u0, u1) + marginU, 0.0f, 1.0f);
            // uMin is the lower bound because std::clamp needs its low limit not to exceed the
            // high one. min and max are taken first since a mirrored quad swaps u0 and u1.
            uMax = std::clamp(std::max(u0, u1) - marginU, uMin, 1.0f);
        }
        if (waterHeight > 0) {
            // Deeper rows move away from the line's row, towards the bottom corner's.
            const float line = 1.0f - waterHeight, deep = 1.0f - uvB.y;
            const float marginV = 1.5f / static_cast<float>(picture->height());
            // Both values are already flipped to count from the top. With a water height of 0.4
            // and v = 0 at the bottom corner, line is 0.6 and deep is 1, so v grows with depth and
            // the limit belongs on vMin.
            if (deep < line) {
                vMax = std::clamp(line - marginV, 0.0f, 1.0f);
            } else {
                vMin = std::clamp(line + marginV, 0.0f, 1.0f);
            }
        }
    }
    auto& s = scratch();
    s.vertices.resize(static_cast<std::size_t>((cols + 1) * (rows + 1)));
    // Cleared and not resized, because the cells below append to it, while the vertices are
    // written by index.
    s.indices.clear();
    for (int j = 0; j <= rows; ++j) {
        const float sv = lerp(s0, s1, static_cast<float>(j) / rows);
        // The small floor keeps a band of no height, where the shore meets the water line, from
        // dividing by zero.
        const float depthShare = (sv - s0) / std::max(1e-4f, s1 - s0); // 0 at the line, 1 at the bottom
        // Full strength until the last quarter before the shore, then down to 0: a depthShare of
        // 0.9 gives 0.1 / 0.25 = 0.4.
        const float shoreFade = shore ? std::clamp((1 - depthShare) / 0.25f, 0.0f, 1.0f) : 1.0f;
        for (int i = 0; i <= cols; ++i) {
            const float su = static_cast<float>(i) / cols;
            // sv is measured over the whole quad and not over the band, so moving the water line
            // or the shore does not shift the picture.
            const Vec3 p = lerp(lerp(tl, tr, su), lerp(bl, br, su), sv);
            const Vec2 uv = lerp(lerp(uvT, uvTR, su), lerp(uvB, uvBR, su), sv);
            RenderVertex v = proj.toPixels(modelView, p);
            float du = 0, dv = 0;
            // Ripples grow towards the viewer. The factor 0.3 + depthShare below comes on top, so
            // with perspective the strength runs from 0.25 * 0.3 = 0.075 of distort at the line to
            // 1 * 1.3 = 1.3 of it at the bottom.
            const float amount = distort * (perspective ? (0.25f + 0.75f * depthShare) : 1.0f);
            if (disp1) {
                const Color d = sampleWrapped(*disp1, su * 2 + xOffset + t * speed1 * 0.1f, sv * 3);
                // A map value of 0.5 means no shift; lower and higher values push in opposite
                // directions, half as far vertically as sideways.
                du += (d.r - 0.5f) * amount;
                dv += (d.g - 0.5f) * amount * 0.5f;
            }
            if (disp2) {
                // This map scrolls against the first along u, drifts along v and tiles
                // differently, so the two together do not look like one sliding pattern.
                const Color d =
                    sampleWrapped(*disp2, su * 3 - xOffset - t * speed2 * 0.1f, sv * 2 + t * speed2 * 0.05f);
                du += (d.r - 0.5f) * amount;
                dv += (d.g - 0.5f) * amount * 0.5f;
            }
            v.u = std::clamp(uv.x + du * (0.3f + depthShare), uMin, uMax);
            // Flipped before clamping, because vMin and vMax count from the top. The clamp comes
            // last so that no ripple can reach outside the limits found above.
            v.v = std::clamp(1.0f - (uv.y + dv * (0.3f + depthShare)), vMin, vMax);
            // Deeper water shows less of the reflection.
            const float fade = 1.0f - 0.35f * depthShare;
            v.color = {channel(tint.r * fade), channel(tint.g * fade), channel(tint.b * fade),
                       channel(tint.a * transparency * shoreFade)};
            s.vertices[static_cast<std::size_t>(j * (cols + 1) + i)] = v;
        }
    }
    for (int j = 0; j < rows; ++j) {
        for (int i = 0; i < cols; ++i) {
            // a and b are the cell's upper corners, c and d the ones below them, one row of 25
            // points further on. For j = 1 and i = 0 they are 25, 26, 50 and 51.
            const int a = j * (cols + 1) + i, b = a + 1, c = a + cols + 1, d = c + 1;
            s.indices.insert(s.indices.end(), {a, b, c, b, d, c});
        }
    }
    renderer.drawTriangles(picture, s.vertices, s.indices, material->blend);
}

// [SECTION] particles
void drawParticles(ParticleSystem& ps, const Projection& proj, Renderer& renderer) {
    // Builds one square per particle, always facing the camera, and submits the system as a single
    // draw. Particles therefore keep their list order among themselves; only whole systems are
    // sorted.
    const auto& all = ps.particles();
    const int count = ps.particleCount();
    if (count == 0) {
        return;
    }
    TexturePtr sprite = ps.sprite();
    auto& s = scratch();
    s.vertices.resize(static_cast<std::size_t>(count) * 4);
    s.indices.resize(static_cast<std::size_t>(count) * 6);
    for (int k = 0; k < count; ++k) {
        const auto& p = all[static_cast<std::size_t>(k)];
        // Clamped so that a particle slightly past its lifetime keeps the end colour and size.
        const float life = std::clamp(p.age / p.life, 0.0f, 1.0f);
        const Color c = lerp(ps.startColor, ps.endColor, life);
        // A soft start so particles do not pop into view.
        const float appear = std::min(1.0f, p.age / 0.25f);
        const Color32 k32{channel(c.r), channel(c.g), channel(c.b), channel(c.a * appear)};
        // The view matrix is used alone, so positions are taken as world space and the system's
        // own object matrix is not applied.
        const RenderVertex centre = proj.toPixels(proj.view, p.position);
        const float half = 0.5f * lerp(ps.size, ps.endSize, life);
        // Sizes are in world units and become pixels here: a size of 0.5 at 108 pixels per unit
        // gives 0.25 * 108 = 27 on each side of the centre.
        const float hx = half * proj.sx, hy = half * proj.sy;
        const std::size_t base = static_cast<std::size_t>(k) * 4;
        // The corners run clockwise from the top left, with v = 0 at the top.
        s.vertices[base + 0] = {centre.x - hx, centre.y - hy, k32, 0, 0};
        s.vertices[base + 1] = {centre.x + hx, centre.y - hy, k32, 1, 0};
        s.vertices[base + 2] = {centre.x + hx, centre.y + hy, k32, 1, 1};
        s.vertices[base + 3] = {centre.x - hx, centre.y + hy, k32, 0, 1};
        const int b = k * 4;
        int* idx = &s.indices[static_cast<std::size_t>(k) * 6];
        idx[0] = b, idx[1] = b + 1, idx[2] = b + 2, idx[3] = b, idx[4] = b + 2, idx[5] = b + 3;
    }
    renderer.drawTriangles(sprite.get(), s.vertices, s.indices, BlendMode::Alpha);
}

} // namespace

// [SECTION] cameras
void renderCamera(Camera& camera, Renderer& renderer) {
    // Put back at the end, so that rendering a camera leaves the caller's target as it was.
    Texture* previous = renderer.target();
    Texture* target = camera.targetTexture.get();
    renderer.setTarget(target);
    if (camera.clearFlags == CameraClear::SolidColor) {
        renderer.clear(camera.backgroundColor);
    }
    // Read after setTarget, because the size of the target now set decides the aspect and the
    // pixel scale.
    const SizeI size = renderer.currentTargetSize();
    // orthographicSize is half the visible height, and the width follows from the aspect: 5 on
    // 1920 x 1080 gives halfW = 8.89, so sx and sy are both 108 and pixels stay square. The small
    // floor keeps a size of zero from dividing by zero.
    const float halfH = std::max(1e-4f, camera.orthographicSize);
    const float halfW = halfH * static_cast<float>(size.w) / static_cast<float>(std::max(1, size.h));
    Projection proj;
    proj.view = camera.object().worldMatrix().inverseAffine();
    proj.sx = static_cast<float>(size.w) / (2 * halfW);
    proj.sy = static_cast<float>(size.h) / (2 * halfH);
    proj.cx = static_cast<float>(size.w) * 0.5f;
    proj.cy = static_cast<float>(size.h) * 0.5f;

    auto& s = scratch();
    s.items.clear();
    auto visible = [&](int layer) {
        // The range is tested first, since shifting by a negative or too large amount is
        // undefined. A mask of 5, binary 101, shows layers 0 and 2.
        return layer >= 0 && layer < 32 && (camera.cullingMask >> layer) & 1u;
    };
    for (MeshRenderer* mr : MeshRenderer::all()) {
        if (!visible(mr->layer)) {
            continue;
        }
        Vec3 c, e;
        if (!mr->worldBounds(c, e)) {
            continue;
        }
        const float z = proj.view.transformPoint(c).z;
        // Skips a box that lies wholly before the near plane. The tolerance keeps a flat mesh that
        // sits exactly on the plane from flickering out through rounding.
        if (z + e.z < camera.nearClipPlane - 1e-4f && z - e.z < camera.nearClipPlane) {
            continue;
        }
        if (z - e.z > camera.farClipPlane) {
            continue;
        }
        s.items.push_back({SortingLayers::index(mr->sortingLayer), mr->sortingOrder, z, mr, nullptr});
    }
    for (ParticleSystem* ps : ParticleSystem::all()) {
        // Particle systems are not tested against the clip planes, just by layer and by having
        // particles.
        if (visible(ps->layer) && ps->particleCount() > 0) {
            const float z = proj.view.transformPoint(ps->object().worldPosition()).z;
            s.items.push_back({SortingLayers::index(ps->sortingLayer), ps->sortingOrder, z, nullptr, ps});
        }
    }
    // Larger depth comes first, so nearer things are painted over farther ones of the same layer
    // and order. The sort is stable: items equal in all three keep the order they were collected
    // in, meshes before particles, and do not trade places between frames.
    std::stable_sort(s.items.begin(), s.items.end(), [](const Scratch::Item& a, const Scratch::Item& b) {
        if (a.layer != b.layer) {
            return a.layer < b.layer;
        }
        if (a.order != b.order) {
            return a.order < b.order;
        }
        return a.depth > b.depth;
    });
    for (const auto& item : s.items) {
        if (item.mesh) {
            // An item without a material goes on to drawMesh, which returns without drawing.
            MaterialPtr m = item.mesh->sharedMaterial();
            if (m && m->shading == Shading::Water) {
                drawWater(*item.mesh, proj, renderer);
            } else {
                drawMesh(*item.mesh, proj, renderer);
            }
        } else {
            drawParticles(*item.particles, proj, renderer);
        }
    }
    renderer.setTarget(previous);
}

// Nothing is sorted here, so the order promised in the header has to come from Camera::all().
void renderAllCameras(Renderer& renderer) {
    for (Camera* c : Camera::all()) {
        if (c->isActiveAndEnabled()) {
            renderCamera(*c, renderer);
        }
    }
}

// [SECTION] user interface

namespace {
// Around a button that has the keyboard focus (Tab): a soft ring just outside its rectangle, its
// corners left open so that it sits calmly around rounded pictures.
void drawFocusRing(UiPainter& painter, const RectGeometry& g) {
    constexpr float kGap = 6, kWidth = 4;
    const Color ring{0.18f, 0.29f, 0.31f, 0.75f};
    // The bars fill the space between two grown copies of the rectangle. For one from (0, 0) to
    // (100, 40), the inner copy starts at -6 and the outer at -10, and the bars along x run from 0
    // to 100, which leaves the corners open.
    const Vec2 inLo = g.min - Vec2{kGap, kGap}, inHi = g.max + Vec2{kGap, kGap};
    const Vec2 lo = inLo - Vec2{kWidth, kWidth}, hi = inHi + Vec2{kWidth, kWidth};
    const Vec2 uv0{0, 0}, uv1{1, 1};
    painter.quad(nullptr, g.toCanvas, {inLo.x + kGap, lo.y}, {inHi.x - kGap, inLo.y}, uv0, uv1, ring);
    painter.quad(nullptr, g.toCanvas, {inLo.x + kGap, inHi.y}, {inHi.x - kGap, hi.y}, uv0, uv1, ring);
    painter.quad(nullptr, g.toCanvas, {lo.x, inLo.y + kGap}, {inLo.x, inHi.y - kGap}, uv0, uv1, ring);
    painter.quad(nullptr, g.toCanvas, {inHi.x, inLo.y + kGap}, {hi.x, inHi.y - kGap}, uv0, uv1, ring);
}
} // namespace

// Each run of items on one canvas gets its own begin and end, because the scale factor belongs to
// the canvas. An empty list opens no pass at all.
void renderCanvases(Renderer& renderer) {
    auto& s = scratch();
    collectUi(s.ui);
    // The cast gives null when nothing has the focus or when something other than a button has it;
    // then ringed stays null and no ring is drawn.
    const auto* button = dynamic_cast<const Button*>(EventSystem::current().focused());
    const Graphic* ringed = button && button->hasFocus() ? button->graphic() : nullptr;
    const Canvas* current = nullptr;
    bool started = false;
    UiPainter& painter = s.painter;
    for (const UiItem& item : s.ui) {
        // started is tested as well, because a first item without a canvas equals the initial null
        // in current and would otherwise be drawn with no pass open.
        if (item.canvas != current || !started) {
            if (started) {
                painter.end();
            }
            current = item.canvas;
            painter.begin(renderer, current ? current->scaleFactor() : 1.0f);
            started = true;
        }
        // Set before the active test, so that an inactive graphic which starts a clip still sets
        // it for the items after it.
        if (item.clipStarts) {
            painter.setClip(item.clip);
        }
        if (item.graphic->isActiveAndEnabled()) {
            item.graphic->draw(painter);
            // Drawn right after its graphic and under the same clip; later items may cover it.
            if (item.graphic == ringed) {
                drawFocusRing(painter, item.graphic->geometry());
            }
        }
    }
    if (started) {
        painter.end();
    }
}

} // namespace engine
