#include "map/map_types.hpp"

#include "engine/reflection.hpp"
#include "map/next_travel_panel_available.hpp"
#include "map/play_btn_animation.hpp"
#include "map/title_animation.hpp"

namespace map {

void registerMapTypes() {
    auto& types = engine::TypeRegistry::global();
    types.add<NextTravelPanelAvailable>("NextTravelPanelAvailable");
    types.add<TitleAnimation>("TitleAnimation");
    types.add<PlayBtnAnimation>("PlayBtnAnimation");
}

} // namespace map
