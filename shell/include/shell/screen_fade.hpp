#pragma once
// The full-screen fades between scenes: a scene shows its fade image opaque when it is created,
// fades it away when it starts, and to leave fades it back to opaque and makes its scene request
// when that fade completes.
//
//   void awake() override { shell::ShowOpaque(*m_fadeScreen); }
//   void start() override { shell::FadeIn(*m_fadeScreen); }
//   void OnHomeClicked() { shell::FadeOutThen(*m_fadeScreen, [] { ScreenManager::Instance().LoadMainScene();
//   }); }

#include "engine/tween.hpp"
#include "engine/ui/image.hpp"

#include <functional>

namespace shell {

// The fade image active and fully opaque, at once.
void ShowOpaque(engine::Image& fadeImage);
// From opaque to transparent over the given time (the screen fade duration when none), then
// deactivated and `then` runs, unless the image went with its scene first.
engine::Tween FadeIn(engine::Image& fadeImage, float seconds = -1, std::function<void()> then = {});
// Active, to opaque over the given time (the screen fade duration when none), then `then` runs,
// unless the image went with its scene first.
engine::Tween FadeOutThen(engine::Image& fadeImage, std::function<void()> then, float seconds = -1);

} // namespace shell
