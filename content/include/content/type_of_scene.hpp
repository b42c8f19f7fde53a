#pragma once
// The kinds of scene a request names; travels keep one scene name per kind 0 to 6.

#include <cstdint>

namespace content {

enum class TypeOfScene : std::int32_t {
    E_MAP_SCENE = 0,
    E_MY_MEDITATION_SCENE = 1,
    E_MY_TRAVEL_MEDITATION_SCENE = 2,
    E_TRAVEL_JOURNAL_IN_GAME_SCENE = 3,
    E_TRAVEL_JOURNAL_SCENE = 4,
    E_ACTIVITY_SCENE = 5,
    E_DRAWINGS_LIBRARY_SCENE = 6,
    E_MAIN_SCENE = 7,
    E_INFORMATION_SCENE = 8,
    E_ULO_TIMER_SCENE = 9,
    E_ULO_TIMER_MEDITATION_SCENE = 10,
    E_MAX_SCENE_TYPE = 11,
};

inline constexpr int TypeOfSceneCount = static_cast<int>(TypeOfScene::E_MAX_SCENE_TYPE);

} // namespace content
