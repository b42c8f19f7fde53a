/*
 * Opens the map when the first finger lands on this object. update() looks for a new touch,
 * touchedAt() casts a ray from the main camera through it, and openMap() selects travel 0 and asks
 * for the scene.
 */
#include "mechanisms/object_touched_script.hpp"

#include "core/game_manager.hpp"
#include "core/travels.hpp"
#include "engine/physics.hpp"
#include "engine/render/camera.hpp"
#include "shell/screen_manager.hpp"

#include <string>

namespace mechanisms {

void ObjectTouchedScript::update() {
    // Once a load is requested, later touches are ignored, so the scene is not requested twice.
    if (requested_) {
        return;
    }
    for (const engine::Touch& touch : engine::Input::touches()) {
        if (touch.fingerId == 0 && touch.phase == engine::TouchPhase::Began && touchedAt(touch.position)) {
            openMap();
            return;
        }
    }
}

bool ObjectTouchedScript::touchedAt(engine::Vec2 screenPoint) const {
    const engine::Camera* camera = engine::Camera::main();
    if (!camera) {
        return false;
    }
    engine::RaycastHit hit;
    const engine::Ray ray = engine::Physics::screenPointToRay(*camera, screenPoint);
    // Comparing addresses accepts a hit on this very object only; a collider on another object,
    // even a child, does not count.
    return engine::Physics::raycast(ray, TouchDistance, hit) && &hit.collider->object() == &object();
}

void ObjectTouchedScript::openMap() {
    requested_ = true;
    // The map and the loading scene read the selected travel: make it the first one.
    auto& game = core::GameManager::Instance();
    game.m_currentSelectedTravel = 0;
    game.m_currentSelectedTravelId = std::string(core::TravelIdentifier(0));
    shell::ScreenManager::Instance().RequestSceneLoading("MapScene", shell::TypeOfScene::E_MAP_SCENE);
}

} // namespace mechanisms
