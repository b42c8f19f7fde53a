#pragma once
// Colliders and ray casts, enough for touching objects of a scene: boxes, turned and scaled with
// their objects, hit by rays from a camera through a point of the screen.
//
//   engine::RaycastHit hit;
//   const engine::Ray ray = engine::Physics::screenPointToRay(*engine::Camera::main(), touch.position);
//   if (engine::Physics::raycast(ray, 100, hit) && &hit.collider->object() == &object()) { ... }

#include "engine/component.hpp"
#include "engine/reflection.hpp"

#include <vector>

namespace engine {

class Camera;

struct Ray {
    Vec3 origin{};
    Vec3 direction{0, 0, 1}; // unit length
    Vec3 at(float distance) const { return origin + direction * distance; }
};

// A box in its object's own frame. By default it is the bounding box of the mesh on the same
// object (followed as the mesh changes); without a mesh, or with fitToMesh off, it is center and
// size.
class BoxCollider : public Component {
public:
    bool fitToMesh = true;
    Vec3 center{};
    Vec3 size = Vec3::one();

    // The box in the object's frame (centre and half sizes).
    void localBox(Vec3& centre, Vec3& extents) const;

    static const std::vector<BoxCollider*>& all(); // active and enabled ones

    static void reflect(TypeBuilder<BoxCollider>& t) {
        t.field("fitToMesh", &BoxCollider::fitToMesh)
            .field("center", &BoxCollider::center)
            .field("size", &BoxCollider::size);
    }

protected:
    void onEnable() override;
    void onDisable() override;
};

struct RaycastHit {
    BoxCollider* collider = nullptr;
    Vec3 point{};
    float distance = 0; // from the ray's origin, in world units
};

class Physics {
public:
    // The nearest box the ray enters within maxDistance. A ray that starts inside a box does not
    // hit that box (it only leaves it). Boxes of objects scaled flat to nothing are skipped.
    static bool raycast(const Ray& ray, float maxDistance, RaycastHit& hit);
    // The ray from the camera's near plane through a point in pixels from the bottom left of what
    // the camera draws into (touch positions are such points), along the camera's view direction.
    static Ray screenPointToRay(const Camera& camera, Vec2 screenPoint);
};

} // namespace engine
