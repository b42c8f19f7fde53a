#pragma once
// The drawing activity of one travel (one scene per travel, all driven by this class): the user
// draws in the sand tray while an ambience plays (and, the first time a step index is completed, a
// spoken tutorial); validating captures the tray's rectangle of the screen, stores it as a PNG in
// the drawings layout and opens the in-game journal. A validation reads the tray's rectangle back
// from the frame's own world drawing (no second drawing, so the frame stays short); the picture is
// encoded and written off the main thread; only a whole file is recorded, and a failed write lets
// the user try again. When the idle rule is about to quit the application, the drawing in progress
// is stored first (captured at once, since no frame follows).

#include "engine/engine.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/ui.hpp"
#include "mechanisms/sand_drawing_effect.hpp"
#include "services/capture/png_capture_worker.hpp"
#include "settings/analytics_reporter.hpp"
#include "shell/base_scene.hpp"

#include <memory>
#include <string>

namespace journal {

// A rectangle of the screen in pixels, from the bottom left.
struct ScreenRect {
    float x = 0, y = 0, width = 0, height = 0;
};

class ActivityScene : public shell::BaseScene {
public:
    engine::Handle<settings::AnalyticsReporter> googleAnalytics;
    engine::Handle<engine::Image> m_fadeoutscreen;
    engine::Handle<engine::Camera> m_targetCamera;
    engine::Handle<engine::SceneObject> m_objectToShot;
    std::string m_firstTimeTutoVoicePlayEvent;
    std::string m_firstTimeTutoVoiceStopEvent;
    std::string m_ambiancePlayEvent;
    std::string m_ambianceStopEvent;
    // Optional: the validation control (not pressable while a drawing is being stored) and a text
    // that says when a drawing could not be stored.
    engine::Handle<engine::SceneObject> m_validationBtn;
    engine::Handle<engine::Text> m_messageText;

    void OnValidationBtn();
    engine::TexturePtr GetSnapShot();
    ScreenRect GUIRectWithObject(engine::SceneObject& go) const;
    engine::Vec2 WorldToGUIPoint(engine::Vec3 world) const;
    void OnLoadTravelJournalInGameSceneRequest();
    static void LoadTravelJournalInGameScene();
    void HideFadePanel();

    bool isStoring() const { return storing_; }
    // Replaces the worker (tests: a blocked or torn write).
    void setCaptureWorker(std::unique_ptr<services::capture::PngCaptureWorker> worker);

    static void reflect(engine::TypeBuilder<ActivityScene>& t);

    void update() override;

protected:
    void awake() override;
    void start() override;
    void onDestroy() override;

private:
    // Starts storing the tray's picture; false when it could not even start. The validation's
    // picture comes from this frame's drawing, the idle quit's from a capture made at once.
    bool storeDrawing(bool thenOpenJournal);
    // The tray's rectangle in frame pixels from the top left; empty when there is none.
    engine::RectI captureRect() const;
    bool submit(const engine::TexturePtr& snapshot, const std::string& relative, int travel,
                bool thenOpenJournal, bool fromScreen = false);
    void onStored(const services::capture::CaptureResult& result, const std::string& relative, int travel,
                  bool thenOpenJournal);
    void failed(const std::string& why);
    void setValidationEnabled(bool enabled);
    mechanisms::SandDrawingEffect* tray() const;

    std::unique_ptr<services::capture::PngCaptureWorker> worker_;
    engine::Tween fade_;
    bool storing_ = false;
    bool stored_ = false;
    bool leaving_ = false;
};

} // namespace journal
