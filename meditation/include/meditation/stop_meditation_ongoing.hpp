#pragma once
// The quit panel's confirm control in a guided travel meditation: the stop counts the step as
// played, opens the next one and returns to the map at once (no drawing, no played length).

#include "engine/engine.hpp"
#include "meditation/my_travel_meditation_scene.hpp"

namespace meditation {

class StopMeditationOngoing : public engine::Component {
public:
    engine::Handle<MyTravelMeditationScene> m_myTravelMeditationScene;

    void OnStopMeditationOngoingBtn();

    static void reflect(engine::TypeBuilder<StopMeditationOngoing>& t) {
        t.field("m_myTravelMeditationScene", &StopMeditationOngoing::m_myTravelMeditationScene)
            .operation("OnStopMeditationOngoingBtn", &StopMeditationOngoing::OnStopMeditationOngoingBtn);
    }
};

} // namespace meditation
