#pragma once
// The root of a user interface: its children are laid out on a canvas of the reference resolution
// scaled to the window. With match = -1 (the default) the whole reference rectangle fits inside
// the window and the canvas grows in the other direction, so full-screen stretched pictures cover
// the whole window; 0 matches the width, 1 the height. Canvases draw over the world, by order.

#include "engine/component.hpp"
#include "engine/reflection.hpp"
#include "engine/ui/rect_geometry.hpp"

#include <vector>

namespace engine {

class Canvas : public Component {
public:
    Vec2 referenceResolution{1080, 1920};
    float match = -1;
    int sortingOrder = 0;

    float scaleFactor() const; // window pixels per canvas unit
    Vec2 size() const;         // canvas units
    RectGeometry rootGeometry() const;
    // Window pixels from the bottom left to canvas units and back.
    Vec2 screenToCanvas(Vec2 pixels) const;
    Vec2 canvasToScreen(Vec2 canvasPoint) const;

    // Enabled canvases, lowest sorting order first (ties: creation order).
    static std::vector<Canvas*> all();

    static void reflect(TypeBuilder<Canvas>& t) {
        t.field("referenceResolution", &Canvas::referenceResolution)
            .field("match", &Canvas::match)
            .field("sortingOrder", &Canvas::sortingOrder);
    }

protected:
    void onEnable() override;
    void onDisable() override;
};

} // namespace engine
