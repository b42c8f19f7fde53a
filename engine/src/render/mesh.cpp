/*
 * Provides mesh geometry helpers, the list of enabled mesh renderers and the table of sorting
 * layers. A MeshRenderer takes its geometry from the MeshFilter on the same object and builds its
 * material from its own fields when first asked.
 */
#include "engine/render/mesh.hpp"

#include "engine/log.hpp"
#include "engine/render/assets.hpp"
#include "engine/scene_object.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
std::vector<MeshRenderer*>& registry() {
    static std::vector<MeshRenderer*> r;
    return r;
}
std::vector<std::string>& layerNames() {
    static std::vector<std::string> names{"Background", "Default", "Foreground"};
    return names;
}
} // namespace

void Mesh::clear() {
    vertices.clear();
    normals.clear();
    uv.clear();
    colors.clear();
    triangles.clear();
}

void Mesh::recalculateNormals() {
    normals.assign(vertices.size(), Vec3{});
    const std::size_t n = vertices.size();
    for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
        // A negative index turns into a huge unsigned value, so the single test against n catches
        // it too and the triangle is skipped.
        const auto a = static_cast<std::size_t>(triangles[i]);
        const auto b = static_cast<std::size_t>(triangles[i + 1]);
        const auto c = static_cast<std::size_t>(triangles[i + 2]);
        if (a >= n || b >= n || c >= n) {
            continue;
        }
        const Vec3 e1 = vertices[b] - vertices[a], e2 = vertices[c] - vertices[a];
        // The cross product's length is twice the area: larger triangles weigh more.
        const Vec3 f{e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x};
        normals[a] = normals[a] + f;
        normals[b] = normals[b] + f;
        normals[c] = normals[c] + f;
    }
    for (Vec3& v : normals) {
        const float len = v.length();
        // A vertex in no triangle, or one whose face normals cancel out, has no direction of its
        // own and gets -z.
        v = len > 1e-20f ? v * (1.0f / len) : Vec3{0, 0, -1};
    }
}

bool Mesh::bounds(Vec3& centre, Vec3& extents) const {
    if (vertices.empty()) {
        centre = extents = {};
        return false;
    }
    Vec3 lo = vertices[0], hi = vertices[0];
    for (const Vec3& v : vertices) {
        lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
        hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
    }
    // Corners at x = -1 and x = 3 give a centre of 1 and a half size of 2.
    centre = (lo + hi) * 0.5f;
    extents = (hi - lo) * 0.5f;
    return true;
}

bool Mesh::valid() const {
    const int n = static_cast<int>(vertices.size());
    return std::all_of(triangles.begin(), triangles.end(), [n](int i) { return i >= 0 && i < n; });
}

// This is the live list, not a copy: enabling or disabling a renderer while walking it breaks the
// iteration.
const std::vector<MeshRenderer*>& MeshRenderer::all() {
    return registry();
}

void MeshRenderer::onEnable() {
    registry().push_back(this);
}

void MeshRenderer::onDisable() {
    auto& r = registry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

MaterialPtr MeshRenderer::sharedMaterial() {
    // Built once and then kept, so later changes to shader, texture or color do not reach it.
    // After a failure it stays null and the next call tries again.
    if (!material) {
        material = Material::create(shader);
        if (material) {
            material->mainTexture = Assets::texture(texture);
            material->color = color;
        }
    }
    return material;
}

bool MeshRenderer::worldBounds(Vec3& centre, Vec3& extents) const {
    const auto* filter = object().getComponent<MeshFilter>();
    Vec3 c, e;
    if (!filter || !filter->mesh || !filter->mesh->bounds(c, e)) {
        centre = extents = {};
        return false;
    }
    // A quarter turn about z swaps the x and y half sizes: (2, 1, 0) becomes (1, 2, 0).
    const Mat4 m = object().worldMatrix();
    centre = m.transformPoint(c);
    // Half sizes of the turned box: the absolute matrix applied to the local half sizes.
    extents = {std::fabs(m.m[0]) * e.x + std::fabs(m.m[4]) * e.y + std::fabs(m.m[8]) * e.z,
               std::fabs(m.m[1]) * e.x + std::fabs(m.m[5]) * e.y + std::fabs(m.m[9]) * e.z,
               std::fabs(m.m[2]) * e.x + std::fabs(m.m[6]) * e.y + std::fabs(m.m[10]) * e.z};
    return true;
}

void SortingLayers::set(std::vector<std::string> names) {
    layerNames() = std::move(names);
}

// A layer's place in the table is its index. With the initial names "Foreground" gives 2 and an
// unknown name gives 1, the place of "Default"; a table without "Default" gives 0.
int SortingLayers::index(std::string_view name) {
    const auto& names = layerNames();
    auto it = std::find(names.begin(), names.end(), name);
    if (it == names.end()) {
        it = std::find(names.begin(), names.end(), "Default");
    }
    return it == names.end() ? 0 : static_cast<int>(it - names.begin());
}

} // namespace engine
