#pragma once
// The guided meditation of one travel step (one scene per travel, all driven by this class): the
// audio switches of the user's situation, the play event and its markers, and at the end the step
// recorded and the fade to the travel's drawing activity. A confirmed stop goes through
// StopMeditationOngoing.

#include "meditation/meditation_scene.hpp"

namespace meditation {

class MyTravelMeditationScene : public MeditationScene {
public:
    static constexpr float ReplayAfterSeconds = 120;

    void StartMeditation();
    void EndMeditation() override;
    void StopMeditationNormalEnding();
    void OnMeditationEnd();
    // Records the early stop; false when the meditation had already ended (nothing is done).
    bool StopMeditationBeforeNormalEnding();
    void OnMapBtn();
    void OnLoadMainSceneRequest();
    void OnLoadMapSceneRequest();
    static void LoadActivityScene();
    static void LoadMapScene();
    void LogFirstMeditation_startedEvent(const std::string& travel_name);
    void LogFirstMeditation_completeEvent(const std::string& travel_name);
    void LogTravel_completeEvent(const std::string& travel_name);

    static void reflect(engine::TypeBuilder<MyTravelMeditationScene>& t);

protected:
    void awake() override;
    void start() override;
    void onDestroy() override;

private:
    void endDebug() { EndMeditation(); }
};

} // namespace meditation
