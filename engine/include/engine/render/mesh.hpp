#pragma once
// Meshes made and changed while running: vertices, normals, texture coordinates, colours and
// triangles (three indices each). MeshFilter holds a mesh on an object; MeshRenderer draws it with a
// material, on a layer (what cameras cull by) and in a drawing layer and order (what is drawn over
// what; SDL has no depth buffer, so within one order farther renderers are drawn first).

#include "engine/component.hpp"
#include "engine/reflection.hpp"
#include "engine/render/material.hpp"

#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

class Mesh {
public:
    std::vector<Vec3> vertices;
    std::vector<Vec3> normals;
    std::vector<Vec2> uv;
    std::vector<Color> colors;
    std::vector<int> triangles;

    // Copies into the mesh's own storage; capacity is kept, so refilling each frame allocates nothing.
    void setVertices(std::span<const Vec3> v) { vertices.assign(v.begin(), v.end()); }
    void setNormals(std::span<const Vec3> n) { normals.assign(n.begin(), n.end()); }
    void setUV(std::span<const Vec2> t) { uv.assign(t.begin(), t.end()); }
    void setColors(std::span<const Color> c) { colors.assign(c.begin(), c.end()); }
    void setTriangles(std::span<const int> t) { triangles.assign(t.begin(), t.end()); }
    void clear();

    // Often-changed meshes are kept as they are (no upload to optimise); a hint only.
    void markDynamic() { dynamic_ = true; }
    bool isDynamic() const { return dynamic_; }

    // Normals from the surface: each vertex takes the area-weighted normal of its triangles.
    void recalculateNormals();
    // Local bounding box; false when the mesh is empty.
    bool bounds(Vec3& centre, Vec3& extents) const;
    // Triangles whose indices point outside the vertices are skipped when drawn.
    bool valid() const;

private:
    bool dynamic_ = false;
};

using MeshPtr = std::shared_ptr<Mesh>;

class MeshFilter : public Component {
public:
    MeshPtr mesh;
};

class MeshRenderer : public Component {
public:
    MaterialPtr material;
    std::string sortingLayer = "Default";
    int sortingOrder = 0;
    int layer = 0; // 0..31, tested against camera culling masks

    // Scene files describe the material by these; made on first use when no material is set.
    std::string shader = "Unlit/Texture";
    AssetRef texture;
    Color color{};

    MaterialPtr sharedMaterial();
    // World-space box of the mesh (centre and half sizes); false without a mesh.
    bool worldBounds(Vec3& centre, Vec3& extents) const;

    static const std::vector<MeshRenderer*>& all();

    static void reflect(TypeBuilder<MeshRenderer>& t) {
        t.field("sortingLayer", &MeshRenderer::sortingLayer)
            .field("sortingOrder", &MeshRenderer::sortingOrder)
            .field("layer", &MeshRenderer::layer)
            .field("shader", &MeshRenderer::shader)
            .field("texture", &MeshRenderer::texture)
            .field("color", &MeshRenderer::color);
    }

protected:
    void onEnable() override;
    void onDisable() override;
};

// Drawing layers by name, back to front. Unknown names draw with "Default".
class SortingLayers {
public:
    static void set(std::vector<std::string> namesBackToFront);
    static int index(std::string_view name);
};

} // namespace engine
