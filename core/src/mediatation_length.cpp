/*
 * Looks up the minutes and the switch state name of a meditation length in one table; a value
 * outside the enum gives 0 minutes or an empty name.
 */
#include "core/mediatation_length.hpp"

#include <array>

namespace core {

namespace {

struct LengthInfo {
    int minutes;
    std::string_view switchState;
};

// Rows are found by the enum's numeric value, so their order must match it: value 0 is 6 minutes,
// value 3 is 20.
constexpr std::array<LengthInfo, MediatationLengthCount> kLengths{{
    {6, "duree_06min"},
    {10, "duree_10min"},
    {15, "duree_15min"},
    {20, "duree_20min"},
    {30, "duree_30min"},
    {40, "duree_40min"},
    {50, "duree_50min"},
    {60, "duree_60min"},
}};

} // namespace

int MediatationLengthMinutes(MediatationLength length) {
    const int index = static_cast<int>(length);
    return IsMediatationLength(index) ? kLengths[static_cast<std::size_t>(index)].minutes : 0;
}

std::string_view MediatationLengthSwitchState(MediatationLength length) {
    const int index = static_cast<int>(length);
    return IsMediatationLength(index) ? kLengths[static_cast<std::size_t>(index)].switchState
                                      : std::string_view{};
}

} // namespace core
