/*
 * Shows the headphone advice for AdviceSeconds, then fades out and opens the home scene. The timed
 * routine and the registered operation share OnLoadMainSceneRequest, which makes the scene change
 * wait for the fade.
 */
#include "shell/headphone_scene.hpp"

#include "core/game_manager.hpp"
#include "settings/analytics_reporter.hpp"
#include "settings/analytics_reports.hpp"
#include "shell/presentation_manager.hpp"
#include "shell/screen_fade.hpp"
#include "shell/screen_manager.hpp"

namespace shell {

void HeadphoneScene::reflect(engine::TypeBuilder<HeadphoneScene>& t) {
    reflectBaseScene(t);
    t.field("m_analytics", &HeadphoneScene::m_analytics)
        .field("m_fadeoutscreen", &HeadphoneScene::m_fadeoutscreen)
        .operation("OnLoadMainSceneRequest", &HeadphoneScene::OnLoadMainSceneRequest)
        .operation("LoadMainScene", &HeadphoneScene::LoadMainScene)
        .operation("HideFadePanel", &HeadphoneScene::HideFadePanel);
}

// Opaque already here, so that the fade begun in start has a covered screen to reveal.
void HeadphoneScene::awake() {
    if (m_fadeoutscreen) {
        ShowOpaque(*m_fadeoutscreen);
    }
}

void HeadphoneScene::start() {
    if (auto* reporter = m_analytics.get()) {
        reporter->LogScreen(settings::ScreenNames::kHeadphoneScene);
    }
    auto& game = core::GameManager::Instance();
    game.setNeverSleep();
    engine::Platform::setTargetFrameRate(60);
    game.init();
    PresentationManager::Instance().init();
    startRoutine(EnterMainSceneWatercolor());
    if (m_fadeoutscreen) {
        FadeIn(*m_fadeoutscreen); // deactivated when done, as HideFadePanel does
    }
}

engine::Routine HeadphoneScene::EnterMainSceneWatercolor() {
    // The wait starts together with the fade-in, so the fade's duration is part of the advice
    // time.
    co_await engine::WaitForSeconds{AdviceSeconds};
    OnLoadMainSceneRequest();
}

void HeadphoneScene::OnLoadMainSceneRequest() {
    // With no fade image there is no completion to wait for, so the home scene is requested at
    // once.
    if (!m_fadeoutscreen) {
        LoadMainScene();
        return;
    }
    FadeOutThen(*m_fadeoutscreen, [self = engine::Handle<HeadphoneScene>(*this)] {
        if (self) {
            self->LoadMainScene();
        }
    });
}

void HeadphoneScene::LoadMainScene() {
    ScreenManager::Instance().LoadMainScene();
}

void HeadphoneScene::HideFadePanel() {
    if (m_fadeoutscreen) {
        m_fadeoutscreen->object().setActive(false);
    }
}

} // namespace shell
