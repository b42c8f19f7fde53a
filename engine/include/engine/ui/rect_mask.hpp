#pragma once
// RectMask: clips the drawing and the pointer hits of its children to its rectangle.

#include "engine/component.hpp"
#include "engine/ui/event_system.hpp"

namespace engine {

class RectMask : public Component, public ClipsChildren {};

} // namespace engine
