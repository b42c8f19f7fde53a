/*
 * Tries a direct click first, then a call by name through the component's type information, and
 * warns when there is none.
 */
#include "press_button.hpp"

#include "engine/ui/button.hpp"

namespace content::panels {

void pressButton(engine::Component* button, std::string_view operation) {
    if (!button || button->isDestroyed()) {
        return;
    }
    // A plain button ignores the operation name.
    if (auto* plain = dynamic_cast<engine::Button*>(button)) {
        plain->Click();
        return;
    }
    if (const engine::TypeInfo* type = button->typeInfo()) {
        type->call(*button, operation);
        return;
    }
    engine::Log::warning("Cannot press " + button->objectName() + ": not a registered button");
}

} // namespace content::panels
