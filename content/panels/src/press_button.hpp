#pragma once
// Presses a play button that another scene registered: a plain button is clicked, another
// component gets its named operation. Nothing happens when it is gone.

#include "engine/engine.hpp"

#include <string_view>

namespace content::panels {

void pressButton(engine::Component* button, std::string_view operation);

} // namespace content::panels
