/*
 * Puts a veil over a scene left idle and lowers the frame rate until the veil is clicked. The
 * update methods feed one idle timer; past the threshold RequestShow fades the veil in, and the
 * end of that fade drops the rate to 10. A click fades it out again, and Hide then restarts the
 * timer and sets the rate to 30. SetupDarkScreen has to run first, because without a veil the
 * timer counts but nothing is shown.
 */
#include "shell/base_scene.hpp"

#include "services/sound.hpp"

namespace shell {

void BaseScene::SetupDarkScreen() {
    if (!m_canvas) {
        return; // no canvas, no veil
    }
    auto* app = engine::Application::current();
    engine::SceneObject* veil =
        app ? app->scenes().instantiate(std::string(DarkScreenTemplateName), m_canvas.get()) : nullptr;
    if (!veil) {
        engine::Log::warning("The veil template \"" + std::string(DarkScreenTemplateName) +
                             "\" is missing; this scene has no veil");
        return;
    }
    if (auto* dark = veil->getComponent<DarkScreen>()) {
        dark->m_baseScene = engine::Handle<BaseScene>(*this);
    }
    auto& rect = veil->rect();
    rect.isRect = true;
    // Anchors on opposite corners with a zero size delta stretch the veil over its whole parent,
    // whatever the canvas size.
    rect.anchorMin = {0, 0};
    rect.anchorMax = {1, 1};
    rect.anchoredPosition = {0, 0};
    rect.sizeDelta = {0, 0};
    // A hint already assigned is kept; the search in the veil only fills an empty handle.
    if (!m_text_android) {
        if (auto* hint = veil->findInSubtree(DarkScreenHintName)) {
            m_text_android = engine::Handle<engine::SceneObject>(*hint);
        }
    }
    veil->setActive(false);
    m_darkScreen = engine::Handle<engine::SceneObject>(*veil);
}

engine::Image* BaseScene::veilImage() const {
    return m_darkScreen ? m_darkScreen->getComponent<engine::Image>() : nullptr;
}

// The timer runs on while the veil is up, so m_showRequested is what stops a new fade from
// starting every frame.
void BaseScene::idleRule(float showAfter) {
    m_darkScreenTimer += engine::Time::deltaTime();
    if (m_darkScreenTimer > showAfter && !m_showRequested && m_darkScreen) {
        RequestShow();
        // Re-arms the click: OnPointerClicked ignores clicks while this flag is set, so a second
        // veil could not be dismissed without it.
        m_hideRequested = false;
        m_showRequested = true;
    }
}

void BaseScene::Update() {
    idleRule(IdleSeconds);
}

void BaseScene::Update_ActivityScene() {
    idleRule(ActivityIdleSeconds);
    // The same timer serves both limits, so the time to quitting counts from the last Hide, not
    // from the veil's appearance.
    if (m_darkScreenTimer > ActivityQuitSeconds) {
        engine::Platform::quit();
    }
}

void BaseScene::RequestShow() {
    if (!m_darkScreen) {
        return;
    }
    m_darkScreen->setActive(true);
    if (m_text_android) {
        m_text_android->setActive(true);
    }
    if (auto* image = veilImage()) {
        veilFade_.kill();
        auto c = image->color();
        c.a = 0;
        image->setColor(c);
        veilFade_ = engine::tween::fade(*image, VeilAlpha, VeilFadeSeconds)
                        .setEase(engine::Ease::InSine)
                        .onComplete([self = engine::Handle<BaseScene>(*this)] {
                            if (self) {
                                self->Show();
                            }
                        });
    } else {
        Show();
    }
}

void BaseScene::Show() {
    engine::Platform::setTargetFrameRate(10);
}

void BaseScene::OnPointerClicked() {
    if (m_hideRequested) {
        return;
    }
    RequestHide();
    m_hideRequested = true;
}

void BaseScene::RequestHide() {
    if (m_text_android) {
        m_text_android->setActive(false);
    }
    if (m_text_ios) {
        m_text_ios->setActive(false);
    }
    auto* image = veilImage();
    if (!image) {
        Hide();
        return;
    }
    // The click may come while the veil is still fading in; that fade is stopped so the two do not
    // pull the alpha in opposite directions.
    veilFade_.kill();
    veilFade_ = engine::tween::fade(*image, 0.0f, VeilFadeSeconds)
                    .setEase(engine::Ease::InSine)
                    .onComplete([self = engine::Handle<BaseScene>(*this)] {
                        if (self) {
                            self->Hide();
                        }
                    });
}

void BaseScene::Hide() {
    m_darkScreenTimer = 0;
    if (m_darkScreen) {
        m_darkScreen->setActive(false);
    }
    m_showRequested = false;
    engine::Platform::setTargetFrameRate(30);
}

void BaseScene::onApplicationFocus(bool hasFocus) {
    if (hasFocus) {
        services::Sound::wakeUp();
    } else {
        services::Sound::suspend();
    }
}

void DarkScreen::onPointerClick(const engine::PointerEvent&) {
    if (m_baseScene) {
        m_baseScene->OnPointerClicked();
    }
}

} // namespace shell
