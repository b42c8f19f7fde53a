/*
 * Adds the two meditation scenes, the quit panel and its confirm control to the global type
 * registry, each under a string equal to its class name.
 */
#include "meditation/meditation_types.hpp"

#include "engine/reflection.hpp"
#include "meditation/my_meditation_scene.hpp"
#include "meditation/my_travel_meditation_scene.hpp"
#include "meditation/quit_meditation_panel.hpp"
#include "meditation/stop_meditation_ongoing.hpp"

namespace meditation {

void registerMeditationTypes() {
    auto& types = engine::TypeRegistry::global();
    types.add<MyTravelMeditationScene>("MyTravelMeditationScene");
    types.add<MyMeditationScene>("MyMeditationScene");
    types.add<QuitMeditationPanel>("QuitMeditationPanel");
    types.add<StopMeditationOngoing>("StopMeditationOngoing");
}

} // namespace meditation
