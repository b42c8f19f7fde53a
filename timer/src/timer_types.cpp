/*
 * Adds the timer's component classes to the engine's global type registry, each under a string
 * equal to its class name. The template argument alone does not supply that name, so a renamed
 * class needs its string checked here too.
 */
#include "timer/timer_types.hpp"

#include "engine/reflection.hpp"
#include "timer/carousel.hpp"
#include "timer/circle_script.hpp"
#include "timer/ulo_timer_animation.hpp"
#include "timer/ulo_timer_button.hpp"
#include "timer/ulo_timer_meditation_scene.hpp"
#include "timer/ulo_timer_scene.hpp"
#include "timer/ulo_timer_selection_btn.hpp"

namespace timer {

void registerTimerTypes() {
    auto& types = engine::TypeRegistry::global();
    types.add<UloTimerScene>("UloTimerScene");
    types.add<UloTimerSelectionBtn>("UloTimerSelectionBtn");
    types.add<UloTimerButton>("UloTimerButton");
    types.add<Carousel>("Carousel");
    types.add<Carouseltimer>("Carouseltimer");
    types.add<CircleScript>("CircleScript");
    types.add<UloTimerMeditationScene>("UloTimerMeditationScene");
    types.add<UloTimerAnimation>("UloTimerAnimation");
}

} // namespace timer
