#pragma once
// What every scene controller shares: the dimming veil that covers a long-running scene and lowers
// the frame rate to save battery, and the audio suspension while the application is in the
// background. A scene that wants the veil calls SetupDarkScreen() from its awake() and one of the
// two idle rules (Update() or Update_ActivityScene()) from its update().

#include "engine/engine.hpp"
#include "engine/ui/ui.hpp"

#include <string_view>

namespace shell {

// The veil's template in the application's resources: a full-screen dark image with a DarkScreen.
inline constexpr std::string_view DarkScreenTemplateName = "DarkScreen";
// Its hint text child, used when the scene sets no hint text of its own.
inline constexpr std::string_view DarkScreenHintName = "DarkScreenHint";

class BaseScene : public engine::Component {
public:
    engine::Handle<engine::SceneObject> m_canvas;
    engine::Handle<engine::SceneObject> m_darkScreen;
    float m_darkScreenTimer = 0;
    bool m_hideRequested = false;
    bool m_showRequested = false;
    engine::Handle<engine::SceneObject> m_text_android;
    engine::Handle<engine::SceneObject> m_text_ios;
    engine::Handle<engine::SceneObject> m_sand_Fall;
    engine::Handle<engine::SceneObject> m_floor_emitter;

    static constexpr float IdleSeconds = 180;
    static constexpr float ActivityIdleSeconds = 90;
    static constexpr float ActivityQuitSeconds = 310;
    static constexpr float VeilAlpha = 0.8f;
    static constexpr float VeilFadeSeconds = 0.5f;

    // The overlay set-up of scene creation.
    void SetupDarkScreen();
    // The standard idle rule and the drawing activity's, once per frame.
    void Update();
    void Update_ActivityScene();

    void RequestShow();
    void Show();
    void RequestHide();
    void Hide();
    void OnPointerClicked();

    template <class T>
    static void reflectBaseScene(engine::TypeBuilder<T>& t) {
        t.field("m_canvas", &BaseScene::m_canvas)
            .field("m_text_android", &BaseScene::m_text_android)
            .field("m_text_ios", &BaseScene::m_text_ios)
            .field("m_sand_Fall", &BaseScene::m_sand_Fall)
            .field("m_floor_emitter", &BaseScene::m_floor_emitter);
    }
    static void reflect(engine::TypeBuilder<BaseScene>& t) { reflectBaseScene(t); }

protected:
    void onApplicationFocus(bool hasFocus) override;

private:
    void idleRule(float showAfter);
    engine::Image* veilImage() const;
    engine::Tween veilFade_;
};

// The component on the veil: a click on it goes to the scene that owns it.
class DarkScreen : public engine::Component, public engine::PointerHandler {
public:
    engine::Handle<BaseScene> m_baseScene;

    void onPointerClick(const engine::PointerEvent& e) override;

    static void reflect(engine::TypeBuilder<DarkScreen>& t) {
        t.field("m_baseScene", &DarkScreen::m_baseScene);
    }
};

} // namespace shell
