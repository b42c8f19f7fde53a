#pragma once
// Parsing a file from outside with a cap on the length of chosen lists, so a hostile or damaged
// file cannot make the record, and every later save of it, as large as it likes.
//
// A bound names a list by its path of member names, "[]" standing for any element:
//   {"m_travelSaveDataArray[].m_travelStepSaveDataArray", 64}
// Elements beyond the bound are skipped while parsing (never held in memory).

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace core {

struct JsonListBound {
    std::string path;
    std::size_t maxElements = 0;
};

using JsonListBounds = std::vector<JsonListBound>;

// A list that held more than its bound: where it is in the file (with its indices), how many
// elements it held and how many were kept.
struct DroppedElements {
    std::string where;
    std::size_t had = 0;
    std::size_t kept = 0;
};

// The parsed JSON, or nullopt when the text is not JSON. Lists over their bound are cut.
std::optional<nlohmann::json> parseJsonWithBounds(std::string_view text, const JsonListBounds& bounds,
                                                  std::vector<DroppedElements>& dropped);

// "m_travelSaveDataArray: 100000 entries, 64 kept; ..." (the first few, then how many more).
std::string describeDropped(const std::vector<DroppedElements>& dropped);

} // namespace core
