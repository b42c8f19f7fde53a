#pragma once
// Which travel the newest stored drawing belongs to: every completed step ends with a drawing, so
// it is the travel played last, across runs (the progress keeps no such field). Only the latest
// slot of each step is looked at, through the drawings folder layout's trusted paths.

#include <optional>

namespace journal {

// nullopt when no drawing is stored.
std::optional<int> travelOfLatestDrawing();

} // namespace journal
