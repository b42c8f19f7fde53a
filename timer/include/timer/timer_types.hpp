#pragma once

namespace timer {

// Registers the timer scenes' components with the scene files' type registry.
void registerTimerTypes();

} // namespace timer
