/*
 * Runs the state both meditation scenes share: a clock, a pause flag, an end flag and the fade
 * image. A derived scene calls awakeMeditation, posts its play event, then calls showPlaying; from
 * there update advances the clock and sends it to the sound engine, while markers from the audio
 * come back through MyCallbackFunction. The end marker calls the derived EndMeditation, which must
 * pass markEnded before it records anything and then leaves through fadeOutThen.
 */
#include "meditation/meditation_scene.hpp"

#include "core/game_manager.hpp"
#include "services/sound.hpp"
#include "shell/screen_fade.hpp"

namespace meditation {

namespace {

core::GameManager& game() {
    return core::GameManager::Instance();
}

void setActive(const engine::Handle<engine::SceneObject>& object, bool active) {
    if (object) {
        object->setActive(active);
    }
}

} // namespace

MeditationScene* MeditationScene::current() {
    // The game manager keeps both scenes as plain component handles, so the cast recovers the
    // shared base. An empty handle gives null and the loop goes on; the guided scene is looked at
    // first.
    for (const auto* handle : {&game().m_travelMedScene, &game().m_myMedScene}) {
        if (auto* scene = dynamic_cast<MeditationScene*>(handle->get())) {
            return scene;
        }
    }
    return nullptr;
}

bool MeditationScene::audioSuspended() const {
    const auto* sound = services::Sound::engine();
    // With no sound engine this answers false, so the meditation clock still runs.
    return sound && sound->suspended();
}

void MeditationScene::awakeMeditation() {
    if (m_canvas) {
        SetupDarkScreen();
    }
    game().init();
    if (m_fadeoutscreen) {
        shell::ShowOpaque(*m_fadeoutscreen);
    }
}

void MeditationScene::showPlaying() {
    setActive(m_resumeMeditationBtn, false);
    setActive(m_pauseMeditationBtn, true);
    setActive(m_quitMeditationPanel, false);
    if (m_fadeoutscreen) {
        const engine::Handle<MeditationScene> self(this);
        // The callback holds a handle rather than a bare pointer, so a fade that finishes after
        // the scene is gone does nothing.
        fade_ = shell::FadeIn(*m_fadeoutscreen, -1, [self] {
            if (self) {
                self->HideFadePanel();
            }
        });
    }
}

void MeditationScene::postPlayEvent() {
    const engine::Handle<MeditationScene> self(this);
    playingId_ = services::Sound::postEvent(game().m_currentSoundPlayEventName, object(),
                                            audio::kCallbackEndOfEvent | audio::kCallbackMarker,
                                            [self](const audio::CallbackInfo& info) {
                                                if (self) {
                                                    self->MyCallbackFunction(info.cookie, info.kind, info);
                                                }
                                            });
    if (playingId_ == 0) {
        // The stop control still works: it posts the stop event by name.
        engine::Log::warning("Meditation: \"" + game().m_currentSoundPlayEventName +
                             "\" could not be played; the stop control stays usable");
    }
}

void MeditationScene::postNamed(const std::string& eventName) {
    services::Sound::postEvent(eventName, object());
}

void MeditationScene::setOwnSwitch() {
    if (!game().m_currentSoundSwitchGroupName.empty()) {
        services::Sound::setSwitch(game().m_currentSoundSwitchGroupName, game().m_currentSoundSwitchStateName,
                                   object());
    }
}

void MeditationScene::update() {
    Update();
    // The clock must also stand still after the end: the derived scenes store m_meditationTime as
    // the played length once markEnded has returned.
    if (!m_isPause && !ended_ && !audioSuspended()) {
        elapsed_ += engine::Time::deltaTime();
        m_meditationTime = static_cast<float>(elapsed_);
    }
    services::Sound::setParameter(MeditationTimeParameter, m_meditationTime);
}

void MeditationScene::MyCallbackFunction(std::uint64_t, audio::CallbackKind in_type,
                                         const audio::CallbackInfo& in_info) {
    // End-of-event callbacks are subscribed to as well but dropped here: audio that merely stops
    // is not an end, the marker is.
    if (in_type != audio::CallbackKind::Marker) {
        return;
    }
    if (in_info.label == StartMarker) {
        if (m_sandEffect && !ended_) {
            m_sandEffect->Resume();
        }
    } else if (in_info.label == EndMarker) {
        EndMeditation();
    }
}

void MeditationScene::PauseMeditation() {
    // A second pause would post the pause event again, and a pause after the end would bring back
    // a button that markEnded has hidden.
    if (ended_ || m_isPause) {
        return;
    }
    m_isPause = true;
    if (m_sandEffect) {
        m_sandEffect->Pause();
    }
    postNamed(game().m_currentSoundPauseEventName);
    setActive(m_resumeMeditationBtn, true);
    setActive(m_pauseMeditationBtn, false);
}

void MeditationScene::ResumeMeditation() {
    if (ended_ || !m_isPause) {
        return;
    }
    m_isPause = false;
    if (m_sandEffect) {
        m_sandEffect->Resume();
    }
    postNamed(game().m_currentSoundResumeEventName);
    setActive(m_resumeMeditationBtn, false);
    setActive(m_pauseMeditationBtn, true);
}

void MeditationScene::HideFadePanel() {
    if (m_fadeoutscreen) {
        m_fadeoutscreen->object().setActive(false);
    }
}

bool MeditationScene::markEnded() {
    if (ended_) {
        return false;
    }
    // This one flag stops the clock, blocks pause and resume, and turns away later ends, so
    // callers record their results only when they got true.
    ended_ = true;
    engine::Log::info("Meditation \"" + game().m_currentSoundPlayEventName + "\" ends after " +
                      std::to_string(m_meditationTime) + " s");
    setActive(m_quitMeditationPanel, false);
    setActive(m_stopMeditationBtn, false);
    setActive(m_pauseMeditationBtn, false);
    setActive(m_resumeMeditationBtn, false);
    if (m_sandEffect) {
        m_sandEffect->Pause();
    }
    return true;
}

void MeditationScene::fadeOutThen(void (*request)(), float seconds) {
    // Without a fade image the scene change is requested at once, inside this call.
    if (!m_fadeoutscreen) {
        request();
        return;
    }
    // The opening fade may still be running on the same image; it is stopped before the image is
    // faded the other way.
    fade_.kill();
    fade_ = shell::FadeOutThen(
        *m_fadeoutscreen, [request] { request(); }, seconds);
}

} // namespace meditation
