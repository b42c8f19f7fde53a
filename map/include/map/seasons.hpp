#pragma once
// The four seasons of the seventh travel's map: which background shows, and the season's ambience
// and music on the map.

#include "engine/handle.hpp"
#include "engine/scene_object.hpp"

#include <string_view>

namespace map {

inline constexpr int GrandNordTravel = 6;
inline constexpr std::string_view SeasonSwitchGroup = "Switch_Saisonn";

enum class Season { Winter = 0, Spring = 1, Summer = 2, Autumn = 3 };

struct SeasonBackgrounds {
    engine::Handle<engine::SceneObject> winter, spring, summer, fall;
};

// The stored season count read back: 0 winter, 1 spring, 3 autumn, any other value summer.
Season SeasonOfStoredCount(int count);
// The season a step shows (steps 0-1 winter, 2-3 spring, 4 summer, 5-6 autumn); -1 for any other.
int SeasonOfStep(int step);
// The season a soundscape's linked step shows (1 winter, 2-3 spring, 4 summer, 5-6 autumn); -1 else.
int SeasonOfLinkedStep(int linkedStep);

std::string_view SeasonSwitchState(Season season);
std::string_view SeasonAmbienceEvent(Season season);
std::string_view SeasonMusicEvent(Season season);

// Exactly the season's background active; missing ones are skipped.
void ShowSeasonBackground(const SeasonBackgrounds& backgrounds, Season season);

// The shared steps of a selection that sets the season: store it, and when it differs from the
// previous one set the switch and post the ambience and music on `on`; the previous season is then
// the new one. A season of -1 changes nothing but the previous season's record.
void ApplySelectedSeason(int season, const SeasonBackgrounds& backgrounds, engine::SceneObject& on);

} // namespace map
