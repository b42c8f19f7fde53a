/*
 * Brings up the shared services in start and then counts down to a regular line in the log. Travel
 * requests go through GameManager, which carries the selection, and ScreenManager, which is asked
 * for the map scene.
 */
#include "placeholder_scene.hpp"

#include "content/dlc_manager.hpp"
#include "core/game_manager.hpp"
#include "core/travels.hpp"
#include "shell/screen_manager.hpp"
#include "shell/sound_listener.hpp"

#include <cstdio>

namespace app {

void PlaceholderScene::awake() {
    SetupDarkScreen();
}

void PlaceholderScene::start() {
    engine::Log::info(m_greeting);
    untilReport_ = m_reportEverySeconds;
    // What the home scene will do at start-up: progress, the listener and the catalogue.
    core::GameManager::Instance().init();
    shell::SoundListener::Instance();
    content::DLCManager::Instance().init();
    if (auto* app = engine::Application::current()) {
        shell::ScreenManager::Instance().m_homeScene = app->scenes().activeSceneName(); // stands for home
    }
    auto& game = core::GameManager::Instance();
    if (m_networkMessage) {
        m_networkMessage->setActive(game.m_showNetworkErrorPanel);
    }
    // Cleared only after the message has taken its value, so one lost connection is shown once.
    game.m_showNetworkErrorPanel = false;
}

void PlaceholderScene::RequestTravelMap(int travelIndex) {
    const auto id = core::TravelIdentifier(travelIndex);
    if (id.empty()) {
        engine::Log::warning("No travel " + std::to_string(travelIndex));
        return;
    }
    auto& game = core::GameManager::Instance();
    // Index and identifier are stored together, before the map scene is requested, so they name
    // the same travel when it loads.
    game.m_currentSelectedTravel = travelIndex;
    game.m_currentSelectedTravelId = std::string(id);
    shell::ScreenManager::Instance().LoadMapScene();
}

void PlaceholderScene::update() {
    Update();
    untilReport_ -= engine::Time::deltaTime();
    if (untilReport_ <= 0) {
        // Restarts from the whole interval, so a frame's overshoot is dropped and not carried
        // over.
        untilReport_ = m_reportEverySeconds;
        char line[96];
        std::snprintf(line, sizeof line, "Running for %.0f s (%llu frames)", engine::Time::time(),
                      static_cast<unsigned long long>(engine::Time::frameCount()));
        engine::Log::info(line);
    }
}

} // namespace app
