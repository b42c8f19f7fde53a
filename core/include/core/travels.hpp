#pragma once
// The fixed vocabulary of travels, steps and timer soundscapes shared by every scene.

#include <string_view>

namespace core {

inline constexpr int TravelCount = 7;           // travels 0 to 6
inline constexpr int TravelStepCount = 7;       // steps 0 to 6 of every travel
inline constexpr int TravelBonusStepIndex = 7;  // the bonus step of some maps; it has no record
inline constexpr int TimerSoundscapeCount = 36; // timer soundscapes 0 to 35

// The identifier of a travel, the key of its package; empty outside 0 to 6.
std::string_view TravelIdentifier(int travelIndex);

// The index of the travel with this identifier; -1 when there is none.
int TravelIndexOfIdentifier(std::string_view identifier);

} // namespace core
