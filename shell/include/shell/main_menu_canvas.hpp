#pragma once
// The menu canvas of the home scene: stages the appearance of the home menu. On the first showing
// of a run it shows a headphone advice for 4 s with its sound, then fades in the menu buttons, the
// travel stones with their reflection and the title, starts the title animation and plays the
// title sound; on later showings that appearance runs on the first frame. On the first showing it
// also opens the newsletter invitation 4 s in, unless the person already subscribed.
//
// It runs its start after the stones' particle controllers (which hide themselves at their start),
// so that its Show() calls are the ones that last.

#include "engine/engine.hpp"
#include "engine/ui/ui.hpp"

#include <string>

namespace shell {

inline constexpr std::string_view TitleAppearanceSound = "Play_SFX_1MM_Apparition_Titre";

class MainMenuCanvas : public engine::Component {
public:
    engine::Handle<engine::SceneObject> m_infoButton;
    engine::Handle<engine::SceneObject> m_heartButton;
    engine::Handle<engine::SceneObject> m_settingsButton;
    engine::Handle<engine::SceneObject> m_uloTimerButton;
    engine::Handle<engine::SceneObject> m_zenSotnes;
    engine::Handle<engine::SceneObject> m_zenSotneReflections;
    engine::Handle<engine::SceneObject> m_headphoneRoot;
    engine::Handle<engine::SceneObject> m_title;
    float m_firstLaunchAnimCount = -1;
    bool m_firstLaunchAnim = true;
    std::string m_headphoneSoundEvent;

    static constexpr float AdviceSeconds = 4;
    static constexpr float AppearanceSeconds = 1;
    static constexpr float InvitationDelaySeconds = 4;
    static constexpr int ExecutionOrder = 100;

    void firstLauchSetup();
    void startFirstLaunchAnim();
    void endFirstLaunchAnim();
    engine::Routine showEmailPanel();
    // Show() on a stone's particle controller.
    void ShowZenStoneParticle(engine::Component* controller);

    void update() override;

    static void reflect(engine::TypeBuilder<MainMenuCanvas>& t) {
        t.field("m_infoButton", &MainMenuCanvas::m_infoButton)
            .field("m_heartButton", &MainMenuCanvas::m_heartButton)
            .field("m_settingsButton", &MainMenuCanvas::m_settingsButton)
            .field("m_uloTimerButton", &MainMenuCanvas::m_uloTimerButton)
            .field("m_zenSotnes", &MainMenuCanvas::m_zenSotnes)
            .field("m_zenSotneReflections", &MainMenuCanvas::m_zenSotneReflections)
            .field("m_headphoneRoot", &MainMenuCanvas::m_headphoneRoot)
            .field("m_title", &MainMenuCanvas::m_title)
            .field("m_headphoneSoundEvent", &MainMenuCanvas::m_headphoneSoundEvent)
            .operation("startFirstLaunchAnim", &MainMenuCanvas::startFirstLaunchAnim)
            .executionOrder(ExecutionOrder);
    }

protected:
    void start() override;

private:
    std::vector<engine::SceneObject*> menuButtons() const;
    void showAllZenStoneParticles();
};

} // namespace shell
