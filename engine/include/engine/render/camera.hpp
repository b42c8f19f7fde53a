#pragma once
// Orthographic cameras. A camera sees orthographicSize world units above and below its position
// (its aspect follows what it draws into), looks along its +z, draws the renderers whose layer is
// in its culling mask, and draws into the screen or into a render target. The display draws the
// cameras that render into targets first, then the others by depth, then the user interface.

#include "engine/component.hpp"
#include "engine/reflection.hpp"
#include "engine/render/texture.hpp"

#include <cstdint>
#include <vector>

namespace engine {

enum class CameraClear { SolidColor = 0, Nothing = 1 };

class Camera : public Component {
public:
    bool orthographic = true; // perspective cameras are drawn as orthographic ones
    float orthographicSize = 5;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    float depth = 0;
    std::uint32_t cullingMask = 0xFFFFFFFFu;
    CameraClear clearFlags = CameraClear::SolidColor;
    Color backgroundColor{0.19f, 0.3f, 0.47f, 1};
    TexturePtr targetTexture; // null: the screen

    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const;
    // World to pixels from the bottom left of what the camera draws into; z is the distance along
    // the view direction. And back.
    Vec3 worldToScreenPoint(Vec3 world) const;
    Vec3 screenToWorldPoint(Vec3 screen) const;

    // Every setting of another camera (not the position, which is the object's).
    void copyFrom(const Camera& other);
    // Draws at once with the display's renderer into the target (or the screen).
    void render();

    static std::vector<Camera*> all();
    // The camera on the object named "Main Camera", else the first that draws to the screen.
    static Camera* main();

    static void reflect(TypeBuilder<Camera>& t) {
        t.field("orthographic", &Camera::orthographic)
            .field("orthographicSize", &Camera::orthographicSize)
            .field("nearClipPlane", &Camera::nearClipPlane)
            .field("farClipPlane", &Camera::farClipPlane)
            .field("depth", &Camera::depth)
            .field("cullingMask", &Camera::cullingMask)
            .field("clearFlags", &Camera::clearFlags)
            .field("backgroundColor", &Camera::backgroundColor);
    }

protected:
    void onEnable() override;
    void onDisable() override;
};

} // namespace engine
