/*
 * Shows a stone's particles on request, provided its travel still has a step with a play count of
 * zero; otherwise a request to show changes nothing. The start scale is saved in awake, before
 * start hides the object by zeroing it, and Show puts that saved value back.
 */
#include "mechanisms/zen_stone_particle_controller.hpp"

#include "core/game_manager.hpp"
#include "core/travels.hpp"
#include "engine/render/particles.hpp"

namespace mechanisms {

bool TravelHasUnplayedStep(int travelIndex) {
    const auto& game = core::GameManager::Instance();
    for (int step = 0; step < core::TravelStepCount; ++step) {
        if (game.GetTravelStepPlayCount(travelIndex, step) == 0) {
            return true;
        }
    }
    return false;
}

void ZenStoneParticleController::awake() {
    m_startScale = object().transform().localScale;
}

void ZenStoneParticleController::start() {
    Hide();
}

void ZenStoneParticleController::Show() {
    if (TravelHasUnplayedStep(m_travelIndex)) {
        object().transform().localScale = m_startScale;
        for (auto* particles : object().getComponentsInChildren<engine::ParticleSystem>(true)) {
            particles->Play();
        }
    }
}

void ZenStoneParticleController::Hide() {
    object().transform().localScale = {0, 0, 0};
    // Particles fly and are sized in world units: a zero scale alone would not hide them.
    for (auto* particles : object().getComponentsInChildren<engine::ParticleSystem>(true)) {
        // Stopping ends the emission; particles already in the air need the clear as well.
        particles->Stop();
        particles->Clear();
    }
}

} // namespace mechanisms
