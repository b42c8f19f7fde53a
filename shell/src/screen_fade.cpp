/*
 * Covers and uncovers the screen by changing the alpha of one image. Alpha 1 hides what lies
 * behind and 0 shows it. The three entry points activate the image's object first; FadeIn
 * deactivates it again at the end, while FadeOutThen leaves it active.
 */
#include "shell/screen_fade.hpp"

#include "engine/scene_object.hpp"
#include "shell/presentation_manager.hpp"

namespace shell {

namespace {

void setAlpha(engine::Image& image, float alpha) {
    auto c = image.color();
    c.a = alpha;
    image.setColor(c);
}

} // namespace

void ShowOpaque(engine::Image& fadeImage) {
    fadeImage.object().setActive(true);
    setAlpha(fadeImage, 1);
}

engine::Tween FadeIn(engine::Image& fadeImage, float seconds, std::function<void()> then) {
    const auto& presentation = PresentationManager::Instance();
    fadeImage.object().setActive(true);
    const engine::Handle<engine::SceneObject> object(fadeImage.object());
    // A negative duration, such as -1, selects the shared default; 0 is kept as given.
    return engine::tween::fade(fadeImage, 0.0f, seconds < 0 ? presentation.m_screenFadeDuration : seconds)
        .setEase(presentation.m_sceenFaceEase)
        .onComplete([object, then = std::move(then)] {
            // The object may be gone by the time the tween completes; the follow-up is skipped in
            // that case too.
            if (!object) {
                return;
            }
            object->setActive(false);
            if (then) {
                then();
            }
        });
}

engine::Tween FadeOutThen(engine::Image& fadeImage, std::function<void()> then, float seconds) {
    const auto& presentation = PresentationManager::Instance();
    fadeImage.object().setActive(true);
    return engine::tween::fade(fadeImage, 1.0f, seconds < 0 ? presentation.m_screenFadeDuration : seconds)
        .setEase(presentation.m_sceenFaceEase)
        .onComplete(std::move(then));
}

} // namespace shell
