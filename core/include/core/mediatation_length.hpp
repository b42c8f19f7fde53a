#pragma once
// The length of a meditation and the state of the audio switch that selects the matching audio.

#include <cstdint>
#include <string_view>

namespace core {

enum class MediatationLength : std::int32_t {
    E_SIX_MINUTES = 0,
    E_TEN_MINUTES = 1,
    E_FIFTEEN_MINUTES = 2,
    E_TWENTY_MINUTES = 3,
    E_THIRTY_MINUTES = 4,
    E_FORTY_MINUTES = 5,
    E_FIFTY_MINUTES = 6,
    E_SIXTY_MINUTES = 7,
    E_MINUTES_COUNT = 8, // number of lengths, not a length
};

inline constexpr int MediatationLengthCount = static_cast<int>(MediatationLength::E_MINUTES_COUNT);

inline constexpr std::string_view MeditationLengthSwitchGroup = "Switch_Temps_Meditation";

// True for the eight real lengths (not E_MINUTES_COUNT, not values read from elsewhere).
inline constexpr bool IsMediatationLength(int value) {
    return value >= 0 && value < MediatationLengthCount;
}

// Minutes of a length; 0 for E_MINUTES_COUNT and anything outside.
int MediatationLengthMinutes(MediatationLength length);

// The state of "Switch_Temps_Meditation" for a length ("duree_06min" ... "duree_60min"); empty for
// E_MINUTES_COUNT and anything outside.
std::string_view MediatationLengthSwitchState(MediatationLength length);

} // namespace core
