/*
 * Keeps a list of the enabled cameras and converts between world space and the pixels of whatever
 * a camera draws into, a texture or the screen. onEnable and onDisable maintain the list; all()
 * hands out a sorted copy, while main() searches it in enabling order. render() does nothing
 * unless a Display exists, since it borrows that display's renderer.
 */
#include "engine/render/camera.hpp"

#include "engine/render/display.hpp"
#include "engine/render/screen.hpp"
#include "engine/scene_object.hpp"
#include "world_renderer.hpp"

#include <algorithm>

namespace engine {

namespace {
std::vector<Camera*>& registry() {
    static std::vector<Camera*> r;
    return r;
}
} // namespace

int Camera::pixelWidth() const {
    return targetTexture ? targetTexture->width() : Screen::width();
}

int Camera::pixelHeight() const {
    return targetTexture ? targetTexture->height() : Screen::height();
}

float Camera::aspect() const {
    return static_cast<float>(pixelWidth()) / static_cast<float>(std::max(1, pixelHeight()));
}

Vec3 Camera::worldToScreenPoint(Vec3 world) const {
    // The inverse world matrix brings the point into camera space, where the view is centred on 0.
    // With orthographicSize 5 and a 200 x 400 target, halfH is 5 and halfW 2.5, so c.x = 2.5 gives
    // 200 and c.y = 0 gives 200.
    const Vec3 c = object().worldMatrix().inverseAffine().transformPoint(world);
    const float halfH = orthographicSize, halfW = orthographicSize * aspect();
    return {(c.x / halfW * 0.5f + 0.5f) * static_cast<float>(pixelWidth()),
            (c.y / halfH * 0.5f + 0.5f) * static_cast<float>(pixelHeight()), c.z};
}

Vec3 Camera::screenToWorldPoint(Vec3 screen) const {
    const float halfH = orthographicSize, halfW = orthographicSize * aspect();
    const Vec3 c{(screen.x / static_cast<float>(pixelWidth()) - 0.5f) * 2 * halfW,
                 (screen.y / static_cast<float>(pixelHeight()) - 0.5f) * 2 * halfH, screen.z};
    return object().worldMatrix().transformPoint(c);
}

void Camera::copyFrom(const Camera& o) {
    orthographic = o.orthographic;
    orthographicSize = o.orthographicSize;
    nearClipPlane = o.nearClipPlane;
    farClipPlane = o.farClipPlane;
    depth = o.depth;
    cullingMask = o.cullingMask;
    clearFlags = o.clearFlags;
    backgroundColor = o.backgroundColor;
    targetTexture = o.targetTexture;
    object().transform().localEulerAngles = o.object().transform().localEulerAngles;
}

void Camera::render() {
    if (Display* d = Display::current()) {
        renderCamera(*this, d->renderer());
    }
}

std::vector<Camera*> Camera::all() {
    auto list = registry();
    // Cameras that draw into a texture go first, so that screen cameras can show this frame's
    // result. Equal depths keep their enabling order.
    std::stable_sort(list.begin(), list.end(), [](const Camera* a, const Camera* b) {
        if ((a->targetTexture != nullptr) != (b->targetTexture != nullptr)) {
            return a->targetTexture != nullptr;
        }
        return a->depth < b->depth;
    });
    return list;
}

Camera* Camera::main() {
    for (Camera* c : registry()) {
        if (c->objectName() == "Main Camera") {
            return c;
        }
    }
    for (Camera* c : registry()) {
        if (!c->targetTexture) {
            return c;
        }
    }
    return nullptr;
}

void Camera::onEnable() {
    registry().push_back(this);
}

// The list holds plain pointers, so a camera must leave it before it is destroyed.
void Camera::onDisable() {
    auto& r = registry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

} // namespace engine
