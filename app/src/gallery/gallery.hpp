#pragma once
// The gallery scene's own components: a calm evening lake that shows every drawing facility of
// the engine (lit sand with a groove, water reflecting the sky, rising motes, a dashed curve) and
// a panel of every widget whose labels answer to the user.

#include "engine/engine.hpp"
#include "engine/render/render.hpp"
#include "engine/ui/ui.hpp"
#include "services/lines.hpp"

#include <memory>

namespace app::gallery {

// Distant hills and a moon above the water line (plain unlit meshes).
class GallerySky : public engine::Component {
public:
    float m_waterLine = 1.5f; // world y
    static void reflect(engine::TypeBuilder<GallerySky>& t) {
        t.field("m_waterLine", &GallerySky::m_waterLine);
    }

protected:
    void start() override;
};

// A sand tray with a wavy groove, rebuilt every frame as the groove slowly drifts; lit.
class GallerySand : public engine::Component {
public:
    float m_width = 5.4f;
    float m_height = 1.7f;
    void update() override;
    static void reflect(engine::TypeBuilder<GallerySand>& t) {
        t.field("m_width", &GallerySand::m_width).field("m_height", &GallerySand::m_height);
    }

protected:
    void start() override;

private:
    void rebuild(float phase);
    engine::MeshPtr mesh_;
    int cols_ = 96, rows_ = 32;
};

// A second camera captures the sky into a half-size target; a quad below the water line shows it
// mirrored through the water material.
class GalleryWater : public engine::Component {
public:
    engine::Handle<engine::Camera> m_targetCamera;
    float m_waterLine = 1.5f;
    engine::Color m_tint{0.72f, 0.84f, 0.88f, 1};
    void update() override;
    static void reflect(engine::TypeBuilder<GalleryWater>& t) {
        t.field("m_targetCamera", &GalleryWater::m_targetCamera)
            .field("m_waterLine", &GalleryWater::m_waterLine)
            .field("m_tint", &GalleryWater::m_tint);
    }

protected:
    void start() override;

private:
    engine::Handle<engine::Camera> camera_;
    engine::MeshPtr mesh_;
    engine::MaterialPtr material_;
};

// A dashed cubic curve over the sky whose dashes walk along it.
class GalleryCurve : public engine::Component {
public:
    void update() override;

protected:
    void start() override;

private:
    std::unique_ptr<services::VectorLine> line_;
};

// Answers the widgets: counts clicks, shows the slider's value and greets the typed name.
class GalleryScene : public engine::Component {
public:
    engine::Handle<engine::Text> m_clickLabel;
    engine::Handle<engine::Text> m_volumeLabel;
    engine::Handle<engine::Text> m_greeting;
    int m_clicks = 0;

    void OnBegin();
    void OnVolume(float value);
    void OnName(const std::string& name);

    static void reflect(engine::TypeBuilder<GalleryScene>& t) {
        t.field("m_clickLabel", &GalleryScene::m_clickLabel)
            .field("m_volumeLabel", &GalleryScene::m_volumeLabel)
            .field("m_greeting", &GalleryScene::m_greeting)
            .operation("OnBegin", &GalleryScene::OnBegin)
            .operation("OnVolume", &GalleryScene::OnVolume)
            .operation("OnName", &GalleryScene::OnName);
    }
};

void registerGalleryTypes();

} // namespace app::gallery
