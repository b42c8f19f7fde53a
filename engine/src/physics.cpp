/*
 * Casts rays against the enabled box colliders and makes rays from screen points. Colliders enter
 * a shared registry in onEnable and leave it in onDisable; raycast moves the ray into each
 * collider's own frame, where the box is axis-aligned, and keeps the nearest entry. The registry
 * holds plain pointers and owns nothing, so a collider must be disabled before it is destroyed.
 */
#include "engine/physics.hpp"

#include "engine/render/camera.hpp"
#include "engine/render/mesh.hpp"
#include "engine/scene_object.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

namespace {

std::vector<BoxCollider*>& registry() {
    static std::vector<BoxCollider*> r;
    return r;
}

float determinant(const Mat4& m) {
    // Covers only the 3x3 part, without the translation; it is 0 when a scale flattens an axis.
    return m.m[0] * (m.m[5] * m.m[10] - m.m[9] * m.m[6]) - m.m[4] * (m.m[1] * m.m[10] - m.m[9] * m.m[2]) +
           m.m[8] * (m.m[1] * m.m[6] - m.m[5] * m.m[2]);
}

// Where the ray (in the box's frame) enters the box; false when it misses or starts inside.
bool entersBox(Vec3 origin, Vec3 direction, Vec3 lo, Vec3 hi, float& entry) {
    const float o[3] = {origin.x, origin.y, origin.z};
    const float d[3] = {direction.x, direction.y, direction.z};
    const float l[3] = {lo.x, lo.y, lo.z};
    const float h[3] = {hi.x, hi.y, hi.z};
    // The ray is inside the box where its spans between the three pairs of faces overlap. From z
    // -5 along +z, faces at -1 and 1 give the span 4 to 6, so it enters at 4.
    float enter = -std::numeric_limits<float>::infinity();
    float leave = std::numeric_limits<float>::infinity();
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(d[i]) < 1e-12f) {
            if (o[i] < l[i] || o[i] > h[i]) {
                return false; // parallel to this pair of faces and outside them
            }
            continue;
        }
        float t1 = (l[i] - o[i]) / d[i];
        float t2 = (h[i] - o[i]) / d[i];
        // A ray running towards the negative side meets the high face first.
        if (t1 > t2) {
            std::swap(t1, t2);
        }
        enter = std::max(enter, t1);
        leave = std::min(leave, t2);
    }
    // A negative entry means the box lies behind the origin or around it.
    if (enter > leave || enter < 0) {
        return false;
    }
    entry = enter;
    return true;
}

} // namespace

void BoxCollider::localBox(Vec3& centre, Vec3& extents) const {
    // Without a mesh, or when it yields no bounds, the collider's own center and size are used.
    if (fitToMesh) {
        const auto* filter = object().getComponent<MeshFilter>();
        if (filter && filter->mesh && filter->mesh->bounds(centre, extents)) {
            return;
        }
    }
    centre = center;
    // Half sizes, made positive so that a negative size cannot put the low corner above the high
    // one.
    extents = {std::fabs(size.x) * 0.5f, std::fabs(size.y) * 0.5f, std::fabs(size.z) * 0.5f};
}

const std::vector<BoxCollider*>& BoxCollider::all() {
    return registry();
}

void BoxCollider::onEnable() {
    registry().push_back(this);
}

void BoxCollider::onDisable() {
    auto& r = registry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

bool Physics::raycast(const Ray& ray, float maxDistance, RaycastHit& hit) {
    hit = {};
    bool found = false;
    for (BoxCollider* collider : registry()) {
        const Mat4 world = collider->object().worldMatrix();
        // A flattened matrix has no inverse, so such a collider cannot be hit.
        if (std::fabs(determinant(world)) < 1e-12f) {
            continue;
        }
        const Mat4 toLocal = world.inverseAffine();
        Vec3 centre, extents;
        collider->localBox(centre, extents);
        // An affine map keeps the ray's parameter, so the entry is a distance along the world ray.
        float entry = 0;
        if (!entersBox(toLocal.transformPoint(ray.origin), toLocal.transformVector(ray.direction),
                       centre - extents, centre + extents, entry)) {
            continue;
        }
        // Distances are in lengths of ray.direction, so maxDistance is in world units only for a
        // unit direction. On a tie the collider registered first wins.
        if (entry <= maxDistance && (!found || entry < hit.distance)) {
            hit = {collider, ray.at(entry), entry};
            found = true;
        }
    }
    return found;
}

Ray Physics::screenPointToRay(const Camera& camera, Vec2 screenPoint) {
    const Vec3 origin = camera.screenToWorldPoint({screenPoint.x, screenPoint.y, camera.nearClipPlane});
    // The direction is the same for every screen point, so the rays are parallel and differ only
    // in origin.
    Vec3 direction = camera.object().worldMatrix().transformVector({0, 0, 1});
    const float length = direction.length();
    // Undoes any scale in the camera's matrix; a vanished axis falls back to +z instead of
    // dividing by zero.
    direction = length > 1e-12f ? direction * (1.0f / length) : Vec3{0, 0, 1};
    return {origin, direction};
}

} // namespace engine
