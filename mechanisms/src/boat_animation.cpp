/*
 * Keeps the boat whose index equals the selected step active and the others inactive, at start and
 * again each frame; a step beyond the array leaves none active.
 */
#include "mechanisms/boat_animation.hpp"

#include "core/game_manager.hpp"

namespace mechanisms {

void BoatAnimation::start() {
    showSelected();
}

void BoatAnimation::update() {
    showSelected();
}

void BoatAnimation::showSelected() {
    const int step = core::GameManager::Instance().m_currentSelectedStep;
    for (std::size_t i = 0; i < Boat.size(); ++i) {
        engine::SceneObject* boat = Boat[i].get();
        const bool wanted = static_cast<int>(i) == step;
        // Empty slots are skipped, and setActive is called only on a change.
        if (boat && boat->activeSelf() != wanted) {
            boat->setActive(wanted);
        }
    }
}

} // namespace mechanisms
