#pragma once
// The opening scene of builds that start on it: the advice to wear headphones for four seconds, then
// the home scene through the loading scene. No request leads to it; a touch does not shorten it.

#include "engine/engine.hpp"
#include "engine/ui/ui.hpp"
#include "shell/base_scene.hpp"

namespace settings {
class AnalyticsReporter;
}

namespace shell {

inline constexpr std::string_view HeadphoneSceneName = "HeadphoneScene";

class HeadphoneScene : public BaseScene {
public:
    engine::Handle<settings::AnalyticsReporter> m_analytics;
    engine::Handle<engine::Image> m_fadeoutscreen;

    static constexpr float AdviceSeconds = 4;

    engine::Routine EnterMainSceneWatercolor();
    void OnLoadMainSceneRequest();
    void LoadMainScene();
    void HideFadePanel();

    static void reflect(engine::TypeBuilder<HeadphoneScene>& t);

protected:
    void awake() override;
    void start() override;
};

} // namespace shell
