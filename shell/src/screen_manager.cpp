/*
 * Changes scenes in two steps. A request records the wanted scene and its type, moves the earlier
 * target to m_previousScene and opens the loading scene; LoadImmediateRequestedScene later opens
 * the recorded one. If a scene cannot be opened, loadOrFallBack tries remembered ones instead. The
 * Load functions for particular scenes differ in where the name comes from: a fixed string, or the
 * catalogue's entry for the selected travel.
 */
#include "shell/screen_manager.hpp"

#include "content/dlc_manager.hpp"
#include "core/game_manager.hpp"
#include "engine/application.hpp"
#include "engine/log.hpp"

#include <vector>

namespace shell {

namespace {

engine::SceneManager* scenes() {
    auto* app = engine::Application::current();
    return app ? &app->scenes() : nullptr;
}

} // namespace

ScreenManager& ScreenManager::Instance() {
    static ScreenManager instance;
    return instance;
}

// The singleton lives for the whole process, so without this one test's scenes would carry over
// into the next.
void ScreenManager::ResetForTests() {
    m_sceneToLoad = std::string(MainSceneName);
    m_previousScene = std::string(MainSceneName);
    m_sceneType = TypeOfScene::E_MAP_SCENE;
    m_homeScene = std::string(MainSceneName);
    m_lastShownScene.clear();
}

void ScreenManager::RequestSceneLoading(const std::string& sceneName, TypeOfScene sceneType) {
    // The old target must be saved before it is overwritten. With Main as target, a request for A
    // gives previous Main and target A; a following request for B gives previous A and target B.
    // These fields are set even when there is no application to load a scene.
    m_previousScene = m_sceneToLoad;
    m_sceneToLoad = sceneName;
    m_sceneType = sceneType;
    auto* manager = scenes();
    if (!manager) {
        return;
    }
    // The loading scene and an empty name are not remembered, as m_lastShownScene serves as a
    // fallback and must name a scene to return to.
    if (manager->activeSceneName() != LoadingSceneName && !manager->activeSceneName().empty()) {
        m_lastShownScene = manager->activeSceneName();
    }
    manager->loadScene(std::string(LoadingSceneName));
}

void ScreenManager::LoadImmediateRequestedScene() {
    loadOrFallBack(m_sceneToLoad);
}

void ScreenManager::LoadPreviousScene() {
    loadOrFallBack(m_previousScene);
}

// Opens the wanted scene if it is known, otherwise the first usable fallback. The parameter refers
// to m_sceneToLoad or m_previousScene itself, not to a copy, so assigning those members can change
// it.
void ScreenManager::loadOrFallBack(const std::string& wanted) {
    auto* manager = scenes();
    if (!manager) {
        return;
    }
    if (!wanted.empty() && manager->hasScene(wanted)) {
        if (wanted == m_previousScene && wanted != m_sceneToLoad) {
            // Going back: the scene shown is the previous one, so both names say so.
            m_sceneToLoad = wanted;
        }
        manager->loadScene(wanted);
        return;
    }
    // Tried in order: the previous scene, home, main, then the last one shown. The names are
    // copied, so the members can be assigned inside the loop without changing the candidate.
    std::vector<std::string> candidates{m_previousScene, m_homeScene, std::string(MainSceneName),
                                        m_lastShownScene};
    for (const std::string& name : candidates) {
        if (name.empty() || name == wanted || name == LoadingSceneName || !manager->hasScene(name)) {
            continue;
        }
        // The warning comes before the assignments, which may overwrite the string that the
        // parameter refers to.
        engine::Log::warning("Scene \"" + wanted + "\" cannot be opened; back to \"" + name + "\"");
        // Both names take the fallback scene, so a later request does not keep the failed name as
        // its previous scene.
        m_sceneToLoad = name;
        m_previousScene = name;
        manager->loadScene(name);
        return;
    }
    engine::Log::error("Scene \"" + wanted + "\" cannot be opened, and no scene to go back to");
}

// When the catalogue has no name for this type, an empty one is requested. The loading scene still
// opens, and loadOrFallBack then treats the empty name as a scene that cannot be opened.
void ScreenManager::requestFromCatalogue(TypeOfScene type) {
    const auto name = content::DLCManager::Instance().getStringOfTheScene(
        core::GameManager::Instance().m_currentSelectedTravelId, type);
    RequestSceneLoading(name.value_or(std::string()), type);
}

void ScreenManager::LoadMapScene() {
    requestFromCatalogue(TypeOfScene::E_MAP_SCENE);
}
void ScreenManager::LoadMyMeditationScene() {
    requestFromCatalogue(TypeOfScene::E_MY_MEDITATION_SCENE);
}
// The season variants bypass the catalogue, and Hiver is the one whose scene name has no suffix.
void ScreenManager::LoadMyMeditationScene7_Hiver() {
    RequestSceneLoading("MyMeditationScene7", TypeOfScene::E_MY_MEDITATION_SCENE);
}
void ScreenManager::LoadMyMeditationScene7_Printemps() {
    RequestSceneLoading("MyMeditationScene7_Printemps", TypeOfScene::E_MY_MEDITATION_SCENE);
}
void ScreenManager::LoadMyMeditationScene7_Ete() {
    RequestSceneLoading("MyMeditationScene7_Ete", TypeOfScene::E_MY_MEDITATION_SCENE);
}
void ScreenManager::LoadMyMeditationScene7_Automne() {
    RequestSceneLoading("MyMeditationScene7_Automne", TypeOfScene::E_MY_MEDITATION_SCENE);
}
void ScreenManager::LoadMyTravelMeditationScene() {
    requestFromCatalogue(TypeOfScene::E_MY_TRAVEL_MEDITATION_SCENE);
}
void ScreenManager::LoadMyTravelMeditationScene7_Hiver() {
    RequestSceneLoading("MyTravelMeditationScene7", TypeOfScene::E_MY_TRAVEL_MEDITATION_SCENE);
}
void ScreenManager::LoadMyTravelMeditationScene7_Printemps() {
    RequestSceneLoading("MyTravelMeditationScene7_Printemps", TypeOfScene::E_MY_TRAVEL_MEDITATION_SCENE);
}
void ScreenManager::LoadMyTravelMeditationScene7_Ete() {
    RequestSceneLoading("MyTravelMeditationScene7_Ete", TypeOfScene::E_MY_TRAVEL_MEDITATION_SCENE);
}
void ScreenManager::LoadMyTravelMeditationScene7_Automne() {
    RequestSceneLoading("MyTravelMeditationScene7_Automne", TypeOfScene::E_MY_TRAVEL_MEDITATION_SCENE);
}
void ScreenManager::LoadTravelJournalInGameScene() {
    requestFromCatalogue(TypeOfScene::E_TRAVEL_JOURNAL_IN_GAME_SCENE);
}
void ScreenManager::LoadTravelJournalScene() {
    requestFromCatalogue(TypeOfScene::E_TRAVEL_JOURNAL_SCENE);
}
void ScreenManager::LoadActivityScene() {
    requestFromCatalogue(TypeOfScene::E_ACTIVITY_SCENE);
}
void ScreenManager::LoadDrawingsLibraryScene() {
    requestFromCatalogue(TypeOfScene::E_DRAWINGS_LIBRARY_SCENE);
}
void ScreenManager::LoadMainScene() {
    RequestSceneLoading(std::string(MainSceneName), TypeOfScene::E_MAIN_SCENE);
}
void ScreenManager::LoadInformationScene() {
    RequestSceneLoading("InformationScene", TypeOfScene::E_INFORMATION_SCENE);
}
void ScreenManager::LoadUloTimerScene() {
    RequestSceneLoading("UloTimerScene", TypeOfScene::E_ULO_TIMER_SCENE);
}
void ScreenManager::LoadUloTimerMeditationScene() {
    RequestSceneLoading("UloTimerMeditationScene", TypeOfScene::E_ULO_TIMER_MEDITATION_SCENE);
}
void ScreenManager::LoadUloTimerMeditationScene_Sahara() {
    RequestSceneLoading("UloTimerMeditationScene_Sahara", TypeOfScene::E_ULO_TIMER_MEDITATION_SCENE);
}
void ScreenManager::LoadUloTimerMeditationScene_Hawai() {
    RequestSceneLoading("UloTimerMeditationScene_Hawai", TypeOfScene::E_ULO_TIMER_MEDITATION_SCENE);
}
void ScreenManager::LoadUloTimerMeditationScene_Broceliande() {
    RequestSceneLoading("UloTimerMeditationScene_Broceliande", TypeOfScene::E_ULO_TIMER_MEDITATION_SCENE);
}
void ScreenManager::LoadUloTimerMeditationScene_Amazonie() {
    RequestSceneLoading("UloTimerMeditationScene_Amazonie", TypeOfScene::E_ULO_TIMER_MEDITATION_SCENE);
}
void ScreenManager::LoadUloTimerMeditationScene_Cosmos() {
    RequestSceneLoading("UloTimerMeditationScene_Cosmos", TypeOfScene::E_ULO_TIMER_MEDITATION_SCENE);
}

} // namespace shell
