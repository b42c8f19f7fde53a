/*
 * Guards and handles the map's play button. While the scene's travel path is animating, the button
 * refuses clicks; otherwise a click goes first to MapScene and then sends the click sound, unless
 * the device is offline and a step above 0 lacks its local data. GameManager holds a handle to the
 * button from awake to onDestroy.
 */
#include "map/map_scene_play_button.hpp"

#include "content/dlc_manager.hpp"
#include "core/game_manager.hpp"
#include "map/map_scene.hpp"
#include "map/travel_path.hpp"
#include "shell/sound_event_sender.hpp"

namespace map {

bool PathRevealRunning() {
    const MapScene* map = MapScene::Instance();
    const TravelPath* path = map ? map->m_travelPathPanel.get() : nullptr;
    return path && path->m_isAnimationPlaying;
}

void MapScenePlayButton::awake() {
    core::GameManager::Instance().m_mapScenePlayButton = engine::Handle<engine::Component>(this);
}

void MapScenePlayButton::onDestroy() {
    auto& game = core::GameManager::Instance();
    // Clears the shared handle only if it still names this button, so one destroyed after another
    // has registered does not wipe the newer registration.
    if (game.m_mapScenePlayButton.get() == this) {
        game.m_mapScenePlayButton = nullptr;
    }
}

bool MapScenePlayButton::IsClickValid() const {
    return !PathRevealRunning() && core::GameManager::Instance().m_canPlay;
}

void MapScenePlayButton::OnClickWithValidation() {
    if (PathRevealRunning()) {
        return;
    }
    if (MapScene* map = MapScene::Instance()) {
        map->OnPlayRequested();
    }
    auto& game = core::GameManager::Instance();
    const bool offline =
        engine::Platform::internetReachability() == engine::NetworkReachability::NotReachable;
    // Step 0 is exempt from the local data check, so it still clicks when offline.
    if (offline && game.m_currentSelectedStep > 0 &&
        !content::DLCManager::Instance().CheckLocalFullDlcData(game.m_currentSelectedTravelId)) {
        return; // the error panel speaks instead
    }
    if (auto* click = object().getComponent<shell::SoundEventSender>()) {
        click->SendSoundEvent();
    }
}

} // namespace map
