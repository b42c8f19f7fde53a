#pragma once
// FocusScope: marks a dialog shown over the rest of the interface. While one is active the keyboard
// stays inside the last one drawn: Tab moves only through its own fields and buttons, and Enter
// presses nothing outside it. (Its veil, an image that takes presses, keeps touches from what lies
// beneath.)

#include "engine/component.hpp"

namespace engine {

class FocusScope : public Component {};

} // namespace engine
