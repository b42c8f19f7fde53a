#pragma once
// The soundscape meditation of a travel (one scene per travel, all driven by this class): music and
// ambience without guidance, linked to one step of the map. Its end records the soundscape and
// fades back to the map; its stop control records the early stop and leaves for the map.

#include "meditation/meditation_scene.hpp"

namespace meditation {

class MyMeditationScene : public MeditationScene {
public:
    static constexpr float ReplayAfterSeconds = 120;

    void StartMeditation();
    void EndMeditation() override;
    void StopMeditationNormalEnding();
    void OnMeditationEnd();
    void StopMeditationBeforeNormalEnding();
    void OnMapBtn();
    void OnMapBtnSlowFade();
    void LoadMapBtn();

    static void reflect(engine::TypeBuilder<MyMeditationScene>& t);

protected:
    void awake() override;
    void start() override;
    void onDestroy() override;

private:
    void endDebug() { EndMeditation(); }
};

} // namespace meditation
