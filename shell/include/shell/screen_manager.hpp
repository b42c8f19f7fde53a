#pragma once
// The only way to change scene: a request names the target and its kind, and the loading scene
// then makes sure of the content the target needs before it opens it. One instance, made on first
// use, never destroyed.
//
// A target the scene loader refuses (empty or unknown name) never strands the user on the loading
// scene: the previous scene opens instead, or the home scene, or the last scene that was shown, with
// one log line. After such a fall-back both names name the scene actually shown.

#include "content/type_of_scene.hpp"

#include <string>
#include <string_view>

namespace shell {

using content::TypeOfScene;

inline constexpr std::string_view LoadingSceneName = "LoadingScene";
inline constexpr std::string_view MainSceneName = "MainScene";

class ScreenManager {
public:
    static ScreenManager& Instance();
    // Back to the state of a new process (tests).
    void ResetForTests();

    void RequestSceneLoading(const std::string& sceneName, TypeOfScene sceneType);
    void LoadImmediateRequestedScene();
    void LoadPreviousScene();

    // Request operations, bound to buttons in scene files.
    void LoadMapScene();
    void LoadMyMeditationScene();
    void LoadMyMeditationScene7_Hiver();
    void LoadMyMeditationScene7_Printemps();
    void LoadMyMeditationScene7_Ete();
    void LoadMyMeditationScene7_Automne();
    void LoadMyTravelMeditationScene();
    void LoadMyTravelMeditationScene7_Hiver();
    void LoadMyTravelMeditationScene7_Printemps();
    void LoadMyTravelMeditationScene7_Ete();
    void LoadMyTravelMeditationScene7_Automne();
    void LoadTravelJournalInGameScene();
    void LoadTravelJournalScene();
    void LoadActivityScene();
    void LoadDrawingsLibraryScene();
    void LoadMainScene();
    void LoadInformationScene();
    void LoadUloTimerScene();
    void LoadUloTimerMeditationScene();
    void LoadUloTimerMeditationScene_Sahara();
    void LoadUloTimerMeditationScene_Hawai();
    void LoadUloTimerMeditationScene_Broceliande();
    void LoadUloTimerMeditationScene_Amazonie();
    void LoadUloTimerMeditationScene_Cosmos();

    std::string m_sceneToLoad{MainSceneName};
    std::string m_previousScene{MainSceneName};
    TypeOfScene m_sceneType = TypeOfScene::E_MAP_SCENE;
    // The scene that stands for home in the fall-backs.
    std::string m_homeScene{MainSceneName};
    // The last scene other than the loading scene that was on screen when a request was made.
    std::string m_lastShownScene;

private:
    ScreenManager() = default;
    void requestFromCatalogue(TypeOfScene type);
    // Loads the scene, or the first loadable fall-back; the names then name what opens.
    void loadOrFallBack(const std::string& wanted);
};

} // namespace shell
