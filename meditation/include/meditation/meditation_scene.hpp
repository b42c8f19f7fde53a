#pragma once
// What the guided travel meditation and the soundscape meditation share: the pause and resume
// buttons, the sand hill, the fade image, the meditation time that follows the audio (it does not
// advance while the user has paused or while the audio engine is suspended, so it never runs ahead
// of the voice), the audio's markers, and an end that happens once. The two scenes add what they
// record and report.

#include "audio/types.hpp"
#include "engine/engine.hpp"
#include "engine/ui/ui.hpp"
#include "mechanisms/sand_effect.hpp"
#include "settings/analytics_reporter.hpp"
#include "shell/base_scene.hpp"

#include <string>

namespace meditation {

inline constexpr const char* MeditationTimeParameter = "Game_Parameter_Meditation_Current_Time";
inline constexpr const char* StartMarker = "Meditation_Debut";
inline constexpr const char* EndMarker = "Meditation_End";
inline constexpr float SlowFadeSeconds = 3;

class MeditationScene : public shell::BaseScene {
public:
    engine::Handle<settings::AnalyticsReporter> googleAnalytics;
    engine::Handle<engine::SceneObject> m_resumeMeditationBtn;
    engine::Handle<engine::SceneObject> m_pauseMeditationBtn;
    // The stop control and its confirmation panel: both go once the meditation has ended.
    engine::Handle<engine::SceneObject> m_stopMeditationBtn;
    engine::Handle<engine::SceneObject> m_quitMeditationPanel;
    engine::Handle<mechanisms::SandEffect> m_sandEffect;
    engine::Handle<engine::Image> m_fadeoutscreen;
    float m_meditationTime = 0;
    bool m_isPause = false;

    void PauseMeditation();
    void ResumeMeditation();
    void HideFadePanel();
    void MyCallbackFunction(std::uint64_t in_cookie, audio::CallbackKind in_type,
                            const audio::CallbackInfo& in_info);

    // True once the end is recorded (marker, stop or debug skip): later ends and stops do nothing.
    bool hasEnded() const { return ended_; }
    // The playing id of the meditation's play event (0 when it could not be posted).
    audio::PlayingId playingId() const { return playingId_; }

    virtual void EndMeditation() = 0;

    // The live meditation scene (guided or soundscape), or null.
    static MeditationScene* current();

    template <class T>
    static void reflectMeditationScene(engine::TypeBuilder<T>& t) {
        reflectBaseScene(t);
        t.field("googleAnalytics", &MeditationScene::googleAnalytics)
            .field("m_resumeMeditationBtn", &MeditationScene::m_resumeMeditationBtn)
            .field("m_pauseMeditationBtn", &MeditationScene::m_pauseMeditationBtn)
            .field("m_stopMeditationBtn", &MeditationScene::m_stopMeditationBtn)
            .field("m_quitMeditationPanel", &MeditationScene::m_quitMeditationPanel)
            .field("m_sandEffect", &MeditationScene::m_sandEffect)
            .field("m_fadeoutscreen", &MeditationScene::m_fadeoutscreen)
            .operation("PauseMeditation", &MeditationScene::PauseMeditation)
            .operation("ResumeMeditation", &MeditationScene::ResumeMeditation)
            .operation("HideFadePanel", &MeditationScene::HideFadePanel);
    }

    void update() override;

protected:
    // Scene creation common to both: the veil, the shared state, the opaque fade image.
    void awakeMeditation();
    // Scene start common to both, around the scene's own StartMeditation.
    void showPlaying();
    // Posts the play event named in the shared state with the marker and end callbacks.
    void postPlayEvent();
    void postNamed(const std::string& eventName);
    // The meditation's own switch from the shared state (a soundscape may have none).
    void setOwnSwitch();
    // Marks the end once; false when it was already marked. Takes the controls away.
    bool markEnded();
    // Fades to opaque over `seconds`, then runs the request (unless the scene went first).
    void fadeOutThen(void (*request)(), float seconds);

private:
    bool audioSuspended() const;
    // Summed in double: a float that adds a frame's time 144 000 times over forty minutes drifts
    // seconds away from the audio.
    double elapsed_ = 0;
    bool ended_ = false;
    audio::PlayingId playingId_ = 0;
    engine::Tween fade_;
};

} // namespace meditation
