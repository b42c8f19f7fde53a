/*
 * Maps a travel's index to its fixed identifier and back through one table, whose order defines
 * the indices.
 */
#include "core/travels.hpp"

#include <array>

namespace core {

namespace {

// Himalayas, Sahara, Hawaii, Broceliande forest, Amazon river, Cosmos, Deep North.
constexpr std::array<std::string_view, TravelCount> kTravelIdentifiers{
    "85d25149-3f62-4220-bade-3a985806ad36", "59cbb5c5-d53f-4a24-9730-56b290e80d52",
    "436e470e-3910-4537-9186-a27fab8847a9", "349bfa81-95e6-4d5d-9c25-4423aab31e29",
    "ffe22743-4a84-4d74-86d6-7fb7bc3047fb", "616a4e57-1212-4db9-ba97-5f1a163bd1ac",
    "1cfa6f4b-0406-480c-b68b-898050167f43",
};

} // namespace

std::string_view TravelIdentifier(int travelIndex) {
    if (travelIndex < 0 || travelIndex >= TravelCount) {
        // An index outside 0 to TravelCount - 1 gives an empty view instead of reading beyond the
        // table.
        return {};
    }
    return kTravelIdentifiers[static_cast<std::size_t>(travelIndex)];
}

int TravelIndexOfIdentifier(std::string_view identifier) {
    for (int i = 0; i < TravelCount; ++i) {
        if (kTravelIdentifiers[static_cast<std::size_t>(i)] == identifier) {
            return i;
        }
    }
    // Reached when no entry matches; passing this -1 to TravelIdentifier gives an empty view.
    return -1;
}

} // namespace core
