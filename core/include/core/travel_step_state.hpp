#pragma once
// Whether a step of a travel can be started. Stored in the save file as its integer.

#include <cstdint>

namespace core {

enum class TravelStepState : std::int32_t {
    E_LOCKED = 0,
    E_AVAILABLE = 1,
    // The state of the step button selected on the map; counts as open like E_AVAILABLE.
    E_SELECTED = 2,
};

inline constexpr bool IsOpenStepState(TravelStepState state) {
    return state == TravelStepState::E_AVAILABLE || state == TravelStepState::E_SELECTED;
}

} // namespace core
