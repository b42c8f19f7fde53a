/*
 * Registers the map's component types with the global type registry, each under a string equal to
 * its class name. Those strings act as lookup keys: FindComponentNamed compares a component's
 * registered name with the requested one exactly, so a changed spelling breaks a search by the old
 * name.
 */
#include "map/map_types.hpp"

#include "engine/reflection.hpp"
#include "map/hour_glass_btn.hpp"
#include "map/map_ambience.hpp"
#include "map/map_scene.hpp"
#include "map/map_scene_play_button.hpp"
#include "map/meditation_on_condition.hpp"
#include "map/next_travel_panel_available.hpp"
#include "map/play_btn_animation.hpp"
#include "map/sound_scape_button.hpp"
#include "map/step_btn.hpp"
#include "map/title_animation.hpp"
#include "map/travel_path.hpp"

namespace map {

void registerMapTypes() {
    auto& types = engine::TypeRegistry::global();
    types.add<MapScene>("MapScene");
    types.add<StepBtn>("StepBtn");
    types.add<TravelPath>("TravelPath");
    types.add<MapScenePlayButton>("MapScenePlayButton");
    types.add<SoundScapeButton>("SoundScapeButton");
    types.add<HourGlassBtn>("HourGlassBtn");
    types.add<MapAmbience>("MapAmbience");
    // The two subclasses are registered rather than their shared base, since each hands its own
    // BonusCondition to the base constructor.
    types.add<MeditationOnConditionSahara>("MeditationOnConditionSahara");
    types.add<MeditationOnConditionGrandNord>("MeditationOnConditionGrandNord");
    // Presentation pieces the home scene borrows.
    types.add<NextTravelPanelAvailable>("NextTravelPanelAvailable");
    types.add<TitleAnimation>("TitleAnimation");
    types.add<PlayBtnAnimation>("PlayBtnAnimation");
}

} // namespace map
