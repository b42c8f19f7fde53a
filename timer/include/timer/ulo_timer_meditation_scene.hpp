#pragma once
// The timed meditation of a timer soundscape (one scene per travel, all driven by this class): the
// soundscape's play event shaped by the chosen length, bells at its start and end, the sand hill
// rising over the length. Its end marker, or a confirmed stop, counts one play of the timer (saved at
// once, so quitting the application never loses it) and returns to the timer selection.

#include "meditation/meditation_scene.hpp"

#include <string>
#include <vector>

namespace timer {

class UloTimerMeditationScene : public meditation::MeditationScene {
public:
    // The soundscape's name above the controls, from the names of this travel's six timers.
    engine::Handle<engine::Text> m_soundscapeName;
    std::vector<std::string> m_soundscapeNames;

    void StartMeditation();
    void EndMeditation() override;
    void StopMeditationNormalEnding();
    void StopMeditationBeforeNormalEnding();
    void OnUloTimerSceneBtn();
    void OnUloTimerSceneBtnSlowFade();
    void LoadUloTimerSceneBtn();

    static void reflect(engine::TypeBuilder<UloTimerMeditationScene>& t);

protected:
    void awake() override;
    void start() override;

private:
    // The count and the stop event, once per scene whichever way it ends.
    void countPlay();
    void endDebug() { EndMeditation(); }
};

} // namespace timer
