#pragma once
// The lungs of the Earth on the fifth travel's map. Until the travel's fifth step has been played
// they pulse gently and a touch plays a voice saying they are not ready yet (another line for the
// first, second, third and later touches). Once it has been played they unlock (a one-time sound)
// and a touch opens a guided breathing exercise: a circle that grows for 4 s and shrinks for 4 s
// with breath-in and breath-out sounds, until the next touch closes it. What must last is kept in
// the progress: whether the unlock was heard and how often each voice was started.

#include "engine/engine.hpp"
#include "engine/ui/ui.hpp"

#include <string>

namespace mechanisms {

class BreatheAnimation : public engine::Component {
public:
    enum class AnimPhase { E_PHASE_1 = 0, E_PHASE_2 = 1, E_PHASE_3 = 2 };

    static constexpr int Travel = 4;
    static constexpr int UnlockStep = 4;
    static constexpr float BreathHalfSeconds = 4;

    engine::Handle<engine::SceneObject> m_circleOne;
    engine::Handle<engine::SceneObject> m_clickPanel;
    float m_accumSpeed = 1.2f;
    engine::Handle<engine::Button> m_button;
    engine::Handle<engine::Graphic> m_firstBtnGraphicTarget;
    engine::Handle<engine::Graphic> m_secondBtnGraphicTarget;
    std::string m_lungsEarthNotReadyPlayEvent;
    std::string m_lungsEarthNotReadyStopEvent;
    std::string m_lungsEarthReadyPlayEvent;
    std::string m_lungsEarthReadyStopEvent;
    std::string m_fractalUnlockPlayEvent;
    std::string m_fractalUnlockStopEvent;
    engine::Handle<engine::SceneObject> m_particlesFX;
    engine::Handle<engine::SceneObject> m_breatheCircle;

    void OnLungEarthClicked();
    void OnClickPanelClicked();
    void setAnimationPhase(AnimPhase phase);
    void BreatheAnimationUnlocked();
    void FractalUnlockPlayEventCallback();
    void EarthReadyPlayEventCallback();
    void EarthNoyReadyPlayEventCallback();
    void UpdateAnimPhase1();
    void UpdateAnimPhase2();
    void UpdateAnimPhase3();

    void update() override;

    AnimPhase phase() const { return m_animPhase; }
    bool unlockIsPlaying() const { return m_fractalUnlockIsPlaying; }
    bool readyVoiceIsPlaying() const { return m_earthReadyPlayEventIsPlaying; }
    bool notReadyVoiceIsPlaying() const { return m_earthNotReadyPlayEventIsPlaying; }
    bool breathingIn() const { return m_breathinIn; }

    static void reflect(engine::TypeBuilder<BreatheAnimation>& t) {
        t.field("m_circleOne", &BreatheAnimation::m_circleOne)
            .field("m_clickPanel", &BreatheAnimation::m_clickPanel)
            .field("m_accumSpeed", &BreatheAnimation::m_accumSpeed)
            .field("m_button", &BreatheAnimation::m_button)
            .field("m_firstBtnGraphicTarget", &BreatheAnimation::m_firstBtnGraphicTarget)
            .field("m_secondBtnGraphicTarget", &BreatheAnimation::m_secondBtnGraphicTarget)
            .field("m_lungsEarthNotReadyPlayEvent", &BreatheAnimation::m_lungsEarthNotReadyPlayEvent)
            .field("m_lungsEarthNotReadyStopEvent", &BreatheAnimation::m_lungsEarthNotReadyStopEvent)
            .field("m_lungsEarthReadyPlayEvent", &BreatheAnimation::m_lungsEarthReadyPlayEvent)
            .field("m_lungsEarthReadyStopEvent", &BreatheAnimation::m_lungsEarthReadyStopEvent)
            .field("m_fractalUnlockPlayEvent", &BreatheAnimation::m_fractalUnlockPlayEvent)
            .field("m_fractalUnlockStopEvent", &BreatheAnimation::m_fractalUnlockStopEvent)
            .field("m_particlesFX", &BreatheAnimation::m_particlesFX)
            .field("m_breatheCircle", &BreatheAnimation::m_breatheCircle)
            .operation("OnLungEarthClicked", &BreatheAnimation::OnLungEarthClicked)
            .operation("OnClickPanelClicked", &BreatheAnimation::OnClickPanelClicked);
    }

protected:
    void start() override;
    void onDestroy() override;

private:
    void closeExercise();
    void openExercise();
    void notReadyTouch();
    void breathCycle(float dt);
    void pulseCircleOne();

    float m_accum = 0;
    float m_breathAccum = 0;
    float breatheTimer = 0;
    AnimPhase m_animPhase = AnimPhase::E_PHASE_1;
    bool m_fractalUnlockIsPlaying = false;
    bool m_earthReadyPlayEventIsPlaying = false;
    bool m_earthNotReadyPlayEventIsPlaying = false;
    bool m_breathinIn = false;
    bool m_breathinOut = false;
    bool m_breathinInEvent = false;
    bool m_breathinOutEvent = false;
};

} // namespace mechanisms
