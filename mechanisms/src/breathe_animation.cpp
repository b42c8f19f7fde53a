/*
 * Drives a touchable breathing exercise, unlocked by one played meditation step, as a machine of
 * three phases: locked, ready and open. start() picks locked or ready, touches move between ready
 * and open, and setAnimationPhase() arranges the button, the click panel and the breath counters.
 * update() advances one clock and runs the current phase's animation. Three sounds raise a flag
 * when posted and lower it in their end callback; meanwhile they are not posted again, and the
 * unlock sound also blocks touches on the button.
 */
#include "mechanisms/breathe_animation.hpp"

#include "core/game_manager.hpp"
#include "services/sound.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace mechanisms {

namespace {

constexpr std::string_view OpenSound = "Play_SFX_ULO_Respiration_Open_Fractal";
constexpr std::string_view CloseSound = "Play_SFX_ULO_Respiration_Close_Fractal";
constexpr std::string_view LockedTouchSound = "Play_SFX_1MM_Selection_Ma_Meditation_Amazon";
constexpr std::string_view BreathInPlay = "Play_Rnd_SFX_ULO_Respiration_Cycle_Breath_In";
constexpr std::string_view BreathInStop = "Stop_Rnd_SFX_ULO_Respiration_Cycle_Breath_In";
constexpr std::string_view BreathOutPlay = "Play_Rnd_SFX_ULO_Respiration_Cycle_Breath_Out";
constexpr std::string_view BreathOutStop = "Stop_Rnd_SFX_ULO_Respiration_Cycle_Breath_OUt";
constexpr std::string_view Situation = "Switch_Situation";

core::GameManager& game() {
    return core::GameManager::Instance();
}

// Asked anew at each use rather than remembered, so start() and onDestroy() both follow the
// progress as it stands when they run.
bool unlocked() {
    return game().IsPlayedMeditation(BreatheAnimation::Travel, BreatheAnimation::UnlockStep);
}

// An event the scene left empty is not posted (the engine would only complain of it).
services::PlayingId post(std::string_view event, engine::SceneObject& on) {
    return event.empty() ? 0 : services::Sound::postEvent(event, on);
}

void setActive(const engine::Handle<engine::SceneObject>& object, bool active) {
    if (object) {
        object->setActive(active);
    }
}

// 1 at rest, up to 1.15 and back over one turn of the clock.
float pulse(float accum) {
    // The sine is moved from -1..1 to 0..1 before scaling: accum 0 gives 1.075, a sine of 1 gives
    // 1.15 and a sine of -1 gives 1.
    return 1 + 0.15f * (std::sin(accum) + 1) / 2;
}

} // namespace

// --- life cycle --------------------------------------------------------------------------------------

void BreatheAnimation::start() {
    BreatheAnimationUnlocked();
    // No touch leads out of phase 1, so a locked component stays locked until start() runs again.
    if (!unlocked()) {
        setAnimationPhase(AnimPhase::E_PHASE_1);
        return;
    }
    setAnimationPhase(AnimPhase::E_PHASE_2);
    if (game().m_isLungsEarthUnlockPlayed()) {
        return;
    }
    // Recorded only once it really plays: an unlock that could not be posted stays due.
    const engine::Handle<BreatheAnimation> self(this);
    const services::PlayingId id =
        m_fractalUnlockPlayEvent.empty()
            ? 0
            : services::Sound::postEvent(m_fractalUnlockPlayEvent, object(), audio::kCallbackEndOfEvent,
                                         [self](const audio::CallbackInfo&) {
                                             // The sound may end after this component is gone; the
                                             // handle then tests false and nothing is touched.
                                             if (self) {
                                                 self->FractalUnlockPlayEventCallback();
                                             }
                                         });
    if (id != 0) {
        m_fractalUnlockIsPlaying = true;
        game().set_m_isLungsEarthUnlockPlayed(true);
    } else {
        engine::Log::warning("The lungs of the Earth's unlock sound could not be played");
    }
}

void BreatheAnimation::onDestroy() {
    // The same test that chose the phase in start() chooses which of the two stop events to post.
    post(unlocked() ? m_lungsEarthReadyStopEvent : m_lungsEarthNotReadyStopEvent, object());
    post(m_fractalUnlockStopEvent, object());
}

void BreatheAnimation::BreatheAnimationUnlocked() {
    if (unlocked()) {
        setActive(m_particlesFX, true);
    }
}

// Leaving phase 3 hides the click panel but not the breathing circle, which closeExercise() hides
// itself. Entering phase 3 restarts the breath from zero, breathing in, with both event flags down
// so that the first frame posts the breath-in sound.
void BreatheAnimation::setAnimationPhase(AnimPhase phase) {
    m_animPhase = phase;
    if (phase != AnimPhase::E_PHASE_3) {
        setActive(m_clickPanel, false);
        if (m_button) {
            m_button->setTargetGraphic(m_firstBtnGraphicTarget.get());
        }
        return;
    }
    setActive(m_clickPanel, true);
    setActive(m_breatheCircle, true);
    if (m_button) {
        m_button->setTargetGraphic(m_secondBtnGraphicTarget.get());
    }
    m_breathAccum = 0;
    breatheTimer = 0;
    m_breathinIn = true;
    m_breathinOut = false;
    m_breathinInEvent = false;
    m_breathinOutEvent = false;
}

// --- touches -------------------------------------------------------------------------------------------

void BreatheAnimation::OnLungEarthClicked() {
    if (m_fractalUnlockIsPlaying) {
        return;
    }
    if (m_animPhase == AnimPhase::E_PHASE_3) {
        closeExercise();
    } else if (m_animPhase == AnimPhase::E_PHASE_2) {
        openExercise();
    } else {
        notReadyTouch();
    }
}

void BreatheAnimation::OnClickPanelClicked() {
    if (m_animPhase == AnimPhase::E_PHASE_3) {
        closeExercise();
    }
}

void BreatheAnimation::openExercise() {
    post(OpenSound, object());
    setAnimationPhase(AnimPhase::E_PHASE_3);
    // Closing and reopening before the end callback has come finds the flag still up, so the
    // exercise opens without posting the event a second time.
    if (m_earthReadyPlayEventIsPlaying) {
        return;
    }
    // A count of 0 or 1 selects its own switch state, which must be set before the event is
    // posted; from 2 on the event is left out. The count rises only after a successful post, so a
    // failed one is due again at the next opening.
    const int heard = game().m_lungOfEarthReadyCount();
    if (heard == 0) {
        services::Sound::setSwitch(Situation, "Etat_1er_fois", object());
    } else if (heard == 1) {
        services::Sound::setSwitch(Situation, "Etat_rejoue", object());
    }
    if (heard > 1 || m_lungsEarthReadyPlayEvent.empty()) {
        return; // the exercise goes on with the breath sounds alone
    }
    const engine::Handle<BreatheAnimation> self(this);
    const services::PlayingId id = services::Sound::postEvent(
        m_lungsEarthReadyPlayEvent, object(), audio::kCallbackEndOfEvent, [self](const audio::CallbackInfo&) {
            if (self) {
                self->EarthReadyPlayEventCallback();
            }
        });
    if (id != 0) {
        m_earthReadyPlayEventIsPlaying = true;
        game().set_m_lungOfEarthReadyCount(heard + 1);
    }
}

void BreatheAnimation::notReadyTouch() {
    post(LockedTouchSound, object());
    if (m_earthNotReadyPlayEventIsPlaying || m_lungsEarthNotReadyPlayEvent.empty()) {
        return;
    }
    const int heard = game().m_lungOfEarthNotReadyCount();
    static constexpr std::string_view States[] = {"Etat_1er_fois", "Etat_rejoue", "Etat_3iem_fois",
                                                  "Etat_4iem_fois"};
    // The fourth state serves each later touch too: a count of 5 is clamped to 3. The clamp also
    // keeps a negative count inside the table.
    services::Sound::setSwitch(Situation, States[std::clamp(heard, 0, 3)], object());
    const engine::Handle<BreatheAnimation> self(this);
    const services::PlayingId id =
        services::Sound::postEvent(m_lungsEarthNotReadyPlayEvent, object(), audio::kCallbackEndOfEvent,
                                   [self](const audio::CallbackInfo&) {
                                       if (self) {
                                           self->EarthNoyReadyPlayEventCallback();
                                       }
                                   });
    if (id != 0) {
        m_earthNotReadyPlayEventIsPlaying = true;
        game().set_m_lungOfEarthNotReadyCount(heard + 1);
    }
}

void BreatheAnimation::closeExercise() {
    post(m_lungsEarthReadyStopEvent, object());
    post(CloseSound, object());
    // Either half of the breath may be sounding at this moment, so both are stopped.
    post(BreathInStop, object());
    post(BreathOutStop, object());
    setActive(m_breatheCircle, false);
    setAnimationPhase(AnimPhase::E_PHASE_2);
}

void BreatheAnimation::FractalUnlockPlayEventCallback() {
    m_fractalUnlockIsPlaying = false;
}

void BreatheAnimation::EarthReadyPlayEventCallback() {
    m_earthReadyPlayEventIsPlaying = false;
}

void BreatheAnimation::EarthNoyReadyPlayEventCallback() {
    m_earthNotReadyPlayEventIsPlaying = false;
}

// --- every frame ----------------------------------------------------------------------------------------

void BreatheAnimation::update() {
    // This clock runs on through phase changes, so the first circle's pulse and turn do not jump
    // when the exercise opens or closes.
    m_accum += engine::Time::deltaTime() * m_accumSpeed;
    switch (m_animPhase) {
    case AnimPhase::E_PHASE_1:
        UpdateAnimPhase1();
        break;
    case AnimPhase::E_PHASE_2:
        UpdateAnimPhase2();
        break;
    case AnimPhase::E_PHASE_3:
        UpdateAnimPhase3();
        break;
    }
}

void BreatheAnimation::UpdateAnimPhase1() {
    const float s = pulse(m_accum);
    object().transform().localScale = {s, s, 1};
}

void BreatheAnimation::pulseCircleOne() {
    if (!m_circleOne) {
        return;
    }
    const float s = pulse(m_accum);
    m_circleOne->transform().localScale = {s, s, 1};
    // The angle is computed from the clock, not added up frame by frame: an m_accum of 3 gives -90
    // degrees.
    m_circleOne->transform().localEulerAngles = {0, 0, -30 * m_accum};
}

void BreatheAnimation::UpdateAnimPhase2() {
    pulseCircleOne();
}

void BreatheAnimation::UpdateAnimPhase3() {
    const float dt = engine::Time::deltaTime();
    breathCycle(dt);
    pulseCircleOne();
    if (m_breatheCircle) {
        // 1 at the opening, 4 after one half, 1 again after a whole breath.
        constexpr float pi = std::numbers::pi_v<float>;
        // A whole breath takes 8 seconds: at 0 the sine is -1 and b is 1, at 2 it is 0 and b is
        // 2.5, at 4 it is 1 and b is 4.
        const float b = 1 + 3 * (std::sin(m_breathAccum * pi / 4 - pi / 2) + 1) / 2;
        m_breatheCircle->transform().localScale = {b, b, 1};
    }
    // Advanced after the scale is set, so the first frame of an exercise draws the circle at
    // exactly 1.
    m_breathAccum += dt;
}

// The sounds follow the circle: in while it grows, out while it shrinks.
void BreatheAnimation::breathCycle(float dt) {
    // Exactly one of the two direction flags is up during an exercise. The event flags make each
    // sound start once per half breath, although this runs every frame.
    if (m_breathinIn) {
        breatheTimer += dt;
        if (!m_breathinInEvent) {
            post(BreathInPlay, object());
            post(BreathOutStop, object());
            m_breathinInEvent = true;
        }
        if (breatheTimer > BreathHalfSeconds) {
            // Subtracting the half instead of zeroing the timer carries the overshoot of a late
            // frame into the next half, so the sounds do not drift away from the circle.
            breatheTimer -= BreathHalfSeconds;
            m_breathinIn = false;
            m_breathinOut = true;
            m_breathinOutEvent = false;
        } else {
            // Still breathing in, so the breath-out posting below is skipped; on the turning frame
            // control falls through to it and the out sound starts at once.
            return;
        }
    } else if (m_breathinOut) {
        breatheTimer += dt;
        if (breatheTimer > BreathHalfSeconds) {
            breatheTimer -= BreathHalfSeconds;
            m_breathinOut = false;
            m_breathinIn = true;
            m_breathinInEvent = false;
            // The breath-in branch has already been passed in this frame, so its sound is posted
            // here; raising the flag keeps that branch from posting it again in the next frame.
            post(BreathInPlay, object());
            post(BreathOutStop, object());
            m_breathinInEvent = true;
            return;
        }
    }
    if (m_breathinOut && !m_breathinOutEvent) {
        post(BreathOutPlay, object());
        post(BreathInStop, object());
        m_breathinOutEvent = true;
    }
}

} // namespace mechanisms
