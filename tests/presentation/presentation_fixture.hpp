#pragma once
// A headless application with a display drawing into an off-screen surface of a chosen size.

#include "engine/render/render.hpp"
#include "engine/testing/harness.hpp"
#include "engine/ui/ui.hpp"

#include <memory>

namespace presentation_test {

struct Scene {
    explicit Scene(int width = 270, int height = 480, engine::testing::HarnessOptions options = {})
        : harness(withBuiltContent(std::move(options))) {
        engine::registerPresentationTypes();
        display = std::make_unique<engine::Display>(harness.app(),
                                                    engine::DisplayConfig{.width = width, .height = height});
    }
    ~Scene() {
        harness.world().clearAll();
        display.reset();
    }

    engine::SceneObject& canvas() {
        if (!canvas_) {
            canvas_ = &harness.world().createObject("Canvas");
            canvas_->rect().isRect = true;
            canvas_->addComponent<engine::Canvas>();
        }
        return *canvas_;
    }
    // A rectangle under a parent: anchors at the centre, given position and size (canvas units).
    engine::SceneObject& rect(engine::SceneObject& parent, const char* name, engine::Vec2 position,
                              engine::Vec2 size) {
        auto& o = harness.world().createObject(name, &parent);
        o.rect().isRect = true;
        o.rect().anchoredPosition = position;
        o.rect().sizeDelta = size;
        return o;
    }
    // Window pixels from the bottom left of a canvas point.
    engine::Vec2 toScreen(engine::Vec2 canvasPoint) {
        return canvas().getComponent<engine::Canvas>()->canvasToScreen(canvasPoint);
    }
    engine::Vec2 centreOf(engine::SceneObject& o) {
        harness.frame();
        const auto g = engine::rectGeometryOf(o);
        return toScreen(g.toCanvas.apply((g.min + g.max) * 0.5f));
    }
    engine::TexturePtr shot() { return display->capture(); }

    engine::testing::Harness harness;
    std::unique_ptr<engine::Display> display;

private:
    // Texts need the typefaces that ship with the built content.
    static engine::testing::HarnessOptions withBuiltContent(engine::testing::HarnessOptions options) {
        if (options.contentFolder.empty()) {
            options.contentFolder = ULO_BUILT_CONTENT_DIR;
        }
        return options;
    }

    engine::SceneObject* canvas_ = nullptr;
};

// A pixel in bottom-left coordinates, as touches use.
inline engine::Color32 pixelAt(const engine::Texture& t, engine::Vec2 p) {
    return t.pixel(static_cast<int>(p.x), t.height() - 1 - static_cast<int>(p.y));
}

} // namespace presentation_test
